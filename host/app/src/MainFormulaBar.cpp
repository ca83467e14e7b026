// The formula bar: the name box and the bar that shows, and takes, the
// active cell's content.
#include "qelWorkbench/app/MainWindow.h"

#include "LastResort.h"
#include "QtStrings.h"
#include "qelWorkbench/Addin.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/reserve.h"
#include "qel/sheet/shapes.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <limits>

namespace qelWorkbench::app {

void MainWindow::BuildFormulaBar() {
    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName("nameBox");
    nameBox_->setFixedWidth(110);
    formula_ = new QLineEdit(this);
    formula_->setObjectName("formulaBar");
    // The engine says a cell's limit; the bar cuts nothing short.
    formula_->setMaxLength(std::numeric_limits<int>::max());
    // The name box takes an address to go to; the sheet scrolls to it.
    // Clicked, it offers its whole text to be typed over.
    // The box alone is captured: focus moves while the window is taken down.
    QLineEdit* box = nameBox_;
    connect(qApp, &QApplication::focusChanged, box, [box](QWidget*, QWidget* now) {
        if (now == box)
            Trapped(Entry::Quiet, [box] { QTimer::singleShot(0, box, [box] { box->selectAll(); }); });
    });
    connect(nameBox_, &QLineEdit::returnPressed, this, [this] {
        Command([this] {
            GoTo(nameBox_->text().toStdString());
            area_->setFocus();
        });
    });
    connect(formula_, &QLineEdit::returnPressed, this, [this] { Command([this] { CommitFormulaBar(); }); });
    // Escape in the formula bar gives the cell's content back.
    auto* cancel =
        new QShortcut(QKeySequence(Qt::Key_Escape), formula_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(cancel, &QShortcut::activated, this, [this] {
        Command([this] {
            formula_->setModified(false);
            RefreshFormulaBar();
            area_->setFocus();
        });
    });
    // Alt+Enter starts a new line in the entry, as in the cell's own editor.
    auto* newLine = new QShortcut(formula_);
    newLine->setKeys({QKeySequence(Qt::AltModifier | Qt::Key_Return),
                      QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter)});
    newLine->setContext(Qt::WidgetShortcut);
    connect(newLine, &QShortcut::activated, formula_, [this] { formula_->insert(QStringLiteral("\n")); });
}

void MainWindow::CommitFormulaBar() {
    if (addin_->Busy() || !area_->Sheet()) return;
    if (area_->Editing()) area_->CancelEdit();
    qelxl::EntryResult result = area_->TypeIntoActiveCell(formula_->text());
    if (result == qelxl::EntryResult::Retry) {
        // The text stays, selected, so that typing replaces it.
        formula_->setModified(true);
        formula_->setFocus();
        formula_->selectAll();
        return;
    }
    formula_->setModified(false);
    if (result == qelxl::EntryResult::Accepted) area_->MoveActive(1, 0);
    area_->setFocus();
    Follow(false);
}

bool MainWindow::EnterFormulaBar() {
    if (!formula_->isModified() || area_->Editing() || addin_->Busy() || !area_->Sheet()) return true;
    // The bar keeps counting as typed in while the entry is tried, so that
    // the window following a message box leaves the text where it is.
    const qelxl::EntryResult result = area_->TypeIntoActiveCell(formula_->text());
    if (result == qelxl::EntryResult::Retry) {
        formula_->setFocus();
        formula_->selectAll();
        return false;
    }
    // The entry ended, as on Enter: the next keys start another in the cell,
    // not in front of this one's text (also where a message box has the
    // keyboard meanwhile). One the cell refused leaves the cell as it was,
    // and what was to follow waits, as for an entry in the cell.
    formula_->setModified(false);
    RefreshFormulaBar();
    if (focusWidget() == formula_) area_->setFocus();
    return result == qelxl::EntryResult::Accepted;
}

void MainWindow::RefreshFormulaBar() {
    if (area_->Editing()) return;
    // setText, not clear(): the bar counts as typed in (isModified) only
    // after the person typed there, and a click on the sheet enters it then.
    // The texts are worked out first; Qt's boxes cannot unwind, so one whose
    // text failed to go in halfway would crash later: they are set on the
    // memory kept back, and a failure even so ends the program with its copies.
    const qel::Reserve::Use showing;
    auto show = [this](const QString& name, const QString& formula) {
        WithinQt([&] {
            nameBox_->setText(name);
            formula_->setText(formula);
            // A long text shows from its start, as it reads.
            formula_->setCursorPosition(0);
        });
    };
    qelxl::Worksheet* sheet = area_->Sheet();
    if (!sheet || sheet != &app_->ActiveSheet()) {
        barCell_ = {};
        show({}, {});
        return;
    }
    QString name, formula;
    try {
        if (const qelxl::Shape* shape = app_->SelectedShape()) {
            name = Q(shape->Name());
            barCell_ = {};
        } else {
            qelxl::Range sel = app_->Selection();
            qelxl::Range cell = app_->ActiveCell();
            name = Q(sel.AreaList().size() == 1 ? sel.Address(false, false) : cell.Address(false, false));
            // What the person typed for this cell stays (a formula that cannot be
            // read waits there to be mended, while the window follows a box closing).
            const BarCell shown{sheet, cell.Row(), cell.Column()};
            if (formula_->isModified() && shown == barCell_) {
                WithinQt([&] { nameBox_->setText(name); });
                return;
            }
            formula = area_->CellContent();
            barCell_ = shown;
        }
    } catch (const qel::Error&) {
        barCell_ = {};
        name.clear();
        formula.clear();
    }
    show(name, formula);
}

} // namespace qelWorkbench::app
