/*
 * Asks how many rows and columns to add to the matrix on the current worksheet, and shows the size
 * and evaluation count that would result. The controls are built and connected first, then the
 * worksheet is read for labels, limits and which controls to show. A number lives twice, in a text
 * box and in the spinner beside it, and the change handlers copy it both ways. The impact texts
 * read the spinners while the model reads the boxes, so a change to one must reach the other. OK
 * hands the two counts to ApplyExpand, then sets the boxes back to zero.
 */
#include "qelTavrin3/frm_Expand.h"

#include "qelTavrin3/QELCheck.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/up_down.h"
#include "qel/msgbox.h"
#include "qel/rounding.h"
#include "qel/trail.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_Selection::detail::Sheet;

namespace {

// A matrix growing to the right and down: the picture beside the columns.
QPixmap GrowPicture() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(64, 64, 64));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The 2 by 2 block at the top left stands for the old matrix; the five squares of the
            // last row and column are the added ones, in green.
            const bool added = r == 2 || c == 2;
            g.fillRect(QRect(2 + c * 9, 2 + r * 9, 8, 8),
                       added ? QColor(120, 200, 120) : QColor(200, 210, 230));
            g.drawRect(QRect(2 + c * 9, 2 + r * 9, 8, 8));
        }
    // The painter has to finish before the pixmap is returned, as it would otherwise still be
    // active on it when the result is made.
    g.end();
    return p;
}

// The text read as a number under the user's settings.
std::optional<double> Typed(const QLineEdit* box) {
    return m_Selection::detail::LocaleNumber(box->text().toStdString());
}

// Kept within an int first: a pasted 1e19 is above the maximum, not a cast
// out of range.
long Whole(double v) {
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<long>(qel::RoundHalfEven(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

} // namespace

frm_Expand::frm_Expand(QWidget* parent) : QDialog(parent) {
    // Build comes first because the other two calls work on the controls it creates.
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Load();
}

frm_Expand::~frm_Expand() = default;

void frm_Expand::Build() {
    setObjectName("frm_Expand");
    setWindowTitle("Expand");
    qelFrameControl1 = Named(new qel::gui::qelFrameControl(" Number To Add ", this), "qelFrameControl1");
    lb_Rows = Named(new QLabel("Rows:"), "lb_Rows");
    tb_Rows = Named(new QLineEdit("0"), "tb_Rows");
    sp_Rows = Named(new qel::gui::UpDown, "sp_Rows");
    lb_Columns = Named(new QLabel("Columns:"), "lb_Columns");
    tb_Columns = Named(new QLineEdit("0"), "tb_Columns");
    sp_Columns = Named(new qel::gui::UpDown, "sp_Columns");
    for (QLineEdit* box : {tb_Rows, tb_Columns})
        box->setFixedWidth(48);
    sp_Rows->BuddyControl(tb_Rows);
    sp_Columns->BuddyControl(tb_Columns);
    auto* add = new QGridLayout(qelFrameControl1);
    add->addWidget(lb_Rows, 0, 0);
    add->addWidget(tb_Rows, 0, 1);
    add->addWidget(sp_Rows, 0, 2);
    add->addWidget(lb_Columns, 1, 0);
    add->addWidget(tb_Columns, 1, 1);
    add->addWidget(sp_Columns, 1, 2);
    add->setColumnStretch(3, 1);

    qelFrameControl2 = Named(new qel::gui::qelFrameControl(" Impact ", this), "qelFrameControl2");
    Label1 = Named(new QLabel("Matrix Size:"), "Label1");
    lb_Old = Named(new QLabel, "lb_Old");
    Label2 = Named(new QLabel("Evaluations:"), "Label2");
    lb_Evaluations = Named(new QLabel, "lb_Evaluations");
    auto* impact = new QGridLayout(qelFrameControl2);
    impact->addWidget(Label1, 0, 0);
    impact->addWidget(lb_Old, 0, 1);
    impact->addWidget(Label2, 1, 0);
    impact->addWidget(lb_Evaluations, 1, 1);
    impact->setColumnStretch(1, 1);

    Image2 = Named(new QLabel, "Image2");
    Image2->setPixmap(GrowPicture());
    but_Apply = Named(new QPushButton("OK"), "but_Apply");
    but_Apply->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    auto* frames = new QHBoxLayout;
    frames->addWidget(qelFrameControl1);
    frames->addWidget(qelFrameControl2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Image2);
    buttons->addStretch(1);
    buttons->addWidget(but_Apply);
    buttons->addWidget(but_Cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(frames);
    outer->addLayout(buttons);

    connect(sp_Rows, &qel::gui::UpDown::Change, this, &frm_Expand::sp_Rows_Change);
    connect(sp_Columns, &qel::gui::UpDown::Change, this, &frm_Expand::sp_Columns_Change);
    // textChanged also fires when code sets the text, so a spinner step comes back here: stepping
    // to 3 writes "3", and TextChanged sets the spinner to 3 again. It ends there, since setting
    // an unchanged text emits nothing.
    connect(tb_Rows, &QLineEdit::textChanged, this, &frm_Expand::tb_Rows_Change);
    connect(tb_Columns, &QLineEdit::textChanged, this, &frm_Expand::tb_Columns_Change);
    // editingFinished comes with Enter as well as with the loss of focus, so the limits are
    // applied before Enter presses the default button.
    connect(tb_Rows, &QLineEdit::editingFinished, this, &frm_Expand::tb_Rows_LostFocus);
    connect(tb_Columns, &QLineEdit::editingFinished, this, &frm_Expand::tb_Columns_LostFocus);
    connect(but_Apply, &QPushButton::clicked, this, &frm_Expand::but_Apply_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_Expand::but_Cancel_Click);
    auto* focus = new m_QFD::gui::FocusWatch(
        this, [this](QWidget* w) { qelFrameControl1->Focus(w != but_Apply && w != but_Cancel); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{tb_Rows, tb_Columns, sp_Rows, sp_Columns, but_Apply, but_Cancel})
        focus->Watch(w);
}

void frm_Expand::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Expand.Form_Load", [&] {
        // The later handlers work from this one reading of the worksheet; only ApplyExpand is
        // given the current sheet afresh.
        sheet_ = m_Selection::ReadExpand(Sheet());
        lb_Rows->setText(QString::fromStdString(sheet_.RowsLabel()));
        if (sheet_.ColumnsShown()) lb_Columns->setText(QString::fromStdString(sheet_.ColumnsLabel()));
        for (QWidget* w : std::initializer_list<QWidget*>{lb_Columns, tb_Columns, sp_Columns, Image2})
            w->setVisible(sheet_.ColumnsShown());
        ShowImpact(sheet_.Square());
        sp_Rows->Min(0);
        sp_Rows->Max(static_cast<int>(sheet_.MaxRows()));
        sp_Columns->Min(0);
        sp_Columns->Max(static_cast<int>(sheet_.MaxColumns()));
        // Disabled last, so that a change handler run by the steps above cannot leave OK enabled
        // before the user has entered anything.
        but_Apply->setEnabled(false);
    });
}

void frm_Expand::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    qel::ResumeNext([&] {
        // A context of 0 keeps the one stored earlier.
        if (long context = sheet_.HelpContext()) helpContext_ = context;
    });
}

void frm_Expand::ShowImpact(bool square) {
    // The counts go into a copy, so sheet_ stays as it was read and each call replaces the
    // previous counts.
    m_Selection::ExpandModel now = sheet_;
    now.rows = sp_Rows->Value();
    now.columns = sp_Columns->Value();
    lb_Old->setText(QString::fromStdString(now.SizeText(square)));
    lb_Evaluations->setText(QString::fromStdString(now.EvaluationsText(square)));
}

void frm_Expand::sp_Rows_Change() {
    qelcommon::Trapped(HandOver, "frm_Expand.sp_Rows_Change", [&] {
        tb_Rows->setText(QString::number(sp_Rows->Value()));
        ShowImpact(sheet_.Square());
        qelFrameControl1->Focus(true);
        but_Apply->setEnabled(true);
    });
}

void frm_Expand::sp_Columns_Change() {
    qelcommon::Trapped(HandOver, "frm_Expand.sp_Columns_Change", [&] {
        tb_Columns->setText(QString::number(sp_Columns->Value()));
        // Its controls show only where the matrix is not square.
        ShowImpact(false);
        qelFrameControl1->Focus(true);
        but_Apply->setEnabled(true);
    });
}

// Runs at every change of the text, so it corrects only what cannot wait: text that is no number,
// and a value above the maximum. One below the minimum is left to LeftBox.
void frm_Expand::TextChanged(QLineEdit* box, qel::gui::UpDown* spin) {
    std::optional<double> v = Typed(box);
    if (!v) {
        qel::MsgBox("Please enter a number.", qel::vbOKOnly | qel::vbExclamation, "Tavrin Warning");
        // This calls TextChanged again with "0", which sets the spinner, so the two agree when the
        // outer call returns. Selecting the zero lets the next key replace it.
        box->setText("0");
        box->setSelection(0, static_cast<int>(box->text().size()));
        return;
    }
    // With a maximum of 20, a typed 45 turns the box into "20" and the spinner follows.
    if (Whole(*v) > spin->Max()) {
        box->setText(QString::number(spin->Max()));
        v = spin->Max();
    }
    spin->Value(static_cast<int>(Whole(*v)));
    but_Apply->setEnabled(true);
}

void frm_Expand::tb_Rows_Change() {
    qelcommon::Trapped(HandOver, "frm_Expand.tb_Rows_Change", [&] { TextChanged(tb_Rows, sp_Rows); });
}

void frm_Expand::tb_Columns_Change() {
    qelcommon::Trapped(HandOver, "frm_Expand.tb_Columns_Change",
                       [&] { TextChanged(tb_Columns, sp_Columns); });
}

// Applies both limits once the entry is finished, and leaves text that is no number alone. It
// compares the value before rounding: with a maximum of 20, 20.4 passes TextChanged, which rounds
// it to 20 first, but here the box is rewritten as "20".
void frm_Expand::LeftBox(QLineEdit* box, qel::gui::UpDown* spin) {
    const std::optional<double> v = Typed(box);
    if (!v) return;
    if (*v < spin->Min()) {
        box->setText(QString::number(spin->Min()));
        spin->Value(spin->Min());
    } else if (*v > spin->Max()) {
        box->setText(QString::number(spin->Max()));
        spin->Value(spin->Max());
    } else {
        spin->Value(static_cast<int>(Whole(*v)));
        but_Apply->setEnabled(true);
    }
}

void frm_Expand::tb_Rows_LostFocus() {
    qelcommon::Trapped(HandOver, "frm_Expand.tb_Rows_LostFocus", [&] { LeftBox(tb_Rows, sp_Rows); });
}

void frm_Expand::tb_Columns_LostFocus() {
    qelcommon::Trapped(HandOver, "frm_Expand.tb_Columns_LostFocus", [&] { LeftBox(tb_Columns, sp_Columns); });
}

// Reads the boxes, rounded as for the spinners, so "2.5" counts as 2. Text that is no number
// counts as 0; no limits are applied here.
frm_Expand::Model frm_Expand::model() const {
    auto whole = [](const QLineEdit* box) {
        const std::optional<double> v = Typed(box);
        return v ? Whole(*v) : 0L;
    };
    return {whole(tb_Rows), whole(tb_Columns)};
}

void frm_Expand::setModel(const Model& m) {
    tb_Rows->setText(QString::number(m.rows));
    // Treats the value as a finished entry, so the minimum holds too: with a minimum of 0, -3
    // becomes 0. Where the columns are hidden, m.columns is ignored and their box keeps its text.
    tb_Rows_LostFocus();
    if (sheet_.ColumnsShown()) {
        tb_Columns->setText(QString::number(m.columns));
        tb_Columns_LostFocus();
    }
}

void frm_Expand::but_Apply_Click() {
    qelcommon::Trapped(HandOver, "frm_Expand.but_Apply_Click", [&] {
        hide();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The counts must be taken before the boxes are reset below.
        const Model m = model();
        // Override cursors stack, so the one set above needs exactly one restore; the destructor
        // gives it even when ApplyExpand throws.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        // For qelAHP the column count passed is 0, whatever the box holds.
        m_Selection::ApplyExpand(Sheet(), m.rows, sheet_.kind == qelAHP ? 0 : m.columns);
        tb_Rows->setText("0");
        if (sheet_.kind != qelWhatImportance && sheet_.kind != qelCriterionImportance)
            tb_Columns->setText("0");
        // Must follow the resets: a box going back to "0" runs TextChanged, which enables OK.
        but_Apply->setEnabled(false);
    });
}

void frm_Expand::but_Cancel_Click() {
    // Closes without calling ApplyExpand; the boxes keep what was typed, unlike after OK.
    reject();
}

} // namespace qelTavrin3
