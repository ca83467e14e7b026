/*
 * Lets the user choose up to three sort keys, each with a direction, and sorts the sheet's rows by
 * them. Loading ungroups a grouped sheet, gives the three lists the same names and sets a starting
 * choice. After that a change in a list runs dd_Rows_Change, which decides what is enabled and
 * which arrows show; entry 0 stands for no key. Sort passes the three rows on and leaves the
 * dialog open, and closing groups the sheet again if loading had ungrouped it.
 */
#include "qelFMEA/frm_Sort.h"

#include "qelFMEA/FormSheet.h"
#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelFMEA {

using forms::Named;
using forms::Sheet;
namespace mi = m_Interface;

namespace {

// A 16 x 16 arrow: down for ascending, up for descending.
QPixmap Arrow(bool up) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    // The shaft runs one unit into the head, whose base lies at y 8 (7 to 14 for up, 2 to 9 for
    // down), so no gap shows between them.
    painter.drawRect(6, up ? 7 : 2, 4, 7);
    const QPolygon head = up ? QPolygon({QPoint(2, 8), QPoint(14, 8), QPoint(8, 1)})
                             : QPolygon({QPoint(2, 8), QPoint(14, 8), QPoint(8, 15)});
    painter.drawPolygon(head);
    return p;
}

QString Indexed(const char* name, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

template <class W> W* NamedAt(W* widget, const char* name, int i) {
    widget->setObjectName(Indexed(name, i));
    return widget;
}

// The frame shows itself active while a key control or Sort has the focus.
class FrameFocus : public QObject {
public:
    FrameFocus(qel::gui::qelFrameControl* frame, QWidget* close)
        : QObject(frame), frame_(frame), close_(close) {}

protected:
    // Returning false lets the watched widget still handle the event. FocusOut needs no case: the
    // next watched widget to get the focus sets the frame's state.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) frame_->Focus(watched != close_);
        return false;
    }

private:
    qel::gui::qelFrameControl* frame_;
    QWidget* close_;
};

} // namespace

frm_Sort::frm_Sort(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_Sort::~frm_Sort() = default;

void frm_Sort::Build() {
    setObjectName("frm_Sort");
    setWindowTitle("Sorting");
    setFont(forms::DialogFont());
    fr_Row = Named(new qel::gui::qelFrameControl(" Sort Key(s) and Direction ", this), "fr_Row");
    auto* grid = new QGridLayout(fr_Row);
    const char* labels[3] = {"Sort By:", "Then By:", "Then By:"};
    for (int i = 0; i < 3; ++i) {
        lb_Row[i] = NamedAt(new QLabel(labels[i]), "lb_Row", i);
        dd_Rows[i] = NamedAt(new QComboBox, "dd_Rows", i);
        dd_Rows[i]->setEditable(false);
        dd_Rows[i]->setMinimumWidth(200);
        // Radio buttons exclude each other among siblings of one parent. Without a holder per row
        // all six would form a single group and only one row could keep a direction.
        Picture1[i] = NamedAt(new QWidget, "Picture1", i);
        ob_Row_Ascending[i] = NamedAt(new QRadioButton("Ascending", Picture1[i]), "ob_Row_Ascending", i);
        ob_Row_Descending[i] = NamedAt(new QRadioButton("Descending", Picture1[i]), "ob_Row_Descending", i);
        auto* pair = new QVBoxLayout(Picture1[i]);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(0);
        pair->addWidget(ob_Row_Ascending[i]);
        pair->addWidget(ob_Row_Descending[i]);
        im_DownArrow[i] = NamedAt(new QLabel, "im_DownArrow", i);
        im_DownArrow[i]->setPixmap(Arrow(false));
        im_UpArrow[i] = NamedAt(new QLabel, "im_UpArrow", i);
        im_UpArrow[i]->setPixmap(Arrow(true));
        for (QLabel* a : {im_DownArrow[i], im_UpArrow[i]}) {
            a->setFixedSize(16, 16);
            a->hide();
        }
        auto* arrows = new QHBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(im_DownArrow[i]);
        arrows->addWidget(im_UpArrow[i]);
        grid->addWidget(lb_Row[i], i, 0);
        grid->addWidget(dd_Rows[i], i, 1);
        grid->addWidget(Picture1[i], i, 2);
        grid->addLayout(arrows, i, 3);
        // Hidden arrows take no room, so without this width the column would close up when a row
        // shows none.
        grid->setColumnMinimumWidth(3, 16);
        connect(dd_Rows[i], &QComboBox::currentIndexChanged, this, [this, i] { dd_Rows_Click(i); });
        // toggled is raised by setChecked too, so Form_Load and setModel move the arrows as a
        // click does. It also fires for the button going off, hence the test.
        connect(ob_Row_Ascending[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ob_Row_Ascending_Click(i);
        });
        connect(ob_Row_Descending[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ob_Row_Descending_Click(i);
        });
    }
    but_Row_Sort = Named(new QPushButton("Sort"), "but_Row_Sort");
    but_Row_Sort->setDefault(true); // Enter presses it
    but_Close = Named(new QPushButton("Close"), "but_Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {but_Row_Sort, but_Close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(81);
        buttons->addWidget(b);
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fr_Row);
    outer->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* focus = new FrameFocus(fr_Row, but_Close);
    for (int i = 0; i < 3; ++i)
        for (QWidget* w :
             std::initializer_list<QWidget*>{dd_Rows[i], ob_Row_Ascending[i], ob_Row_Descending[i]})
            w->installEventFilter(focus);
    but_Row_Sort->installEventFilter(focus);
    but_Close->installEventFilter(focus);
    connect(but_Row_Sort, &QPushButton::clicked, this, &frm_Sort::but_Row_Sort_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_Sort::but_Close_Click);
}

void frm_Sort::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Sort.Form_Load", [&] {
        qelxl::Worksheet& ws = Sheet();
        const long grouped = mi::GetIsGrouped(ws);
        if (grouped == 1) {
            // Noted before the ungrouping, so even if that fails half way the sheet is grouped
            // again on closing.
            WasGrouped_ = true;
            mi::UnGroupFMEAonWorksheet(ws);
        } else if (grouped == 0) {
            WasGrouped_ = false;
        }
        for (QComboBox* list : dd_Rows)
            list->clear();
        if (mi::GetWorksheetType(&ws) != mi::qelFMEAWS) return;
        fr_Row->Caption(" FMEA Sort Key(s) and Direction:");
        QStringList names;
        for (const std::string& name : forms::SortKeyNames(ws))
            names << QString::fromStdString(name);
        for (QComboBox* list : dd_Rows)
            list->addItems(names);
        ob_Row_Descending[0]->setChecked(true);
        ob_Row_Ascending[1]->setChecked(true);
        ob_Row_Ascending[2]->setChecked(true);
        // With all lists at entry 0 this leaves the second and third row and Sort disabled.
        // Setting index 12 below then raises dd_Rows_Click(0), which enables the second list and,
        // with only two empty keys left, Sort.
        for (int i : {2, 1, 0}) {
            dd_Rows[i]->setCurrentIndex(0);
            dd_Rows_Click(i); // a list that already shows the entry raises nothing
        }
        // Entry 12 needs at least 13 items. QComboBox would take an index out of range without
        // complaint and select nothing, so the error is raised here.
        if (dd_Rows[0]->count() <= 12) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        dd_Rows[0]->setCurrentIndex(12);
    });
}

frm_Sort::Model frm_Sort::model() const {
    Model m;
    for (size_t i = 0; i < 3; ++i) {
        m.entry[i] = dd_Rows[i]->currentIndex();
        m.descending[i] = ob_Row_Descending[i]->isChecked();
    }
    return m;
}

// Sets the direction before the entry, so that dd_Rows_Change, if the new index raises it, finds
// the right button checked and shows its arrow.
void frm_Sort::setModel(const Model& m) {
    for (size_t i = 0; i < 3; ++i) {
        (m.descending[i] ? ob_Row_Descending[i] : ob_Row_Ascending[i])->setChecked(true);
        dd_Rows[i]->setCurrentIndex(m.entry[i]);
    }
}

void frm_Sort::dd_Rows_Click(int Index) {
    qelcommon::Trapped(HandOver, "frm_Sort.dd_Rows_Click", [&] { dd_Rows_Change(Index); });
}

// An empty row disables the rows after it and hides their arrows, but their entries stay as they
// were and still count for Sort. A chosen key opens just the next list; that row's direction
// buttons follow once it has a key of its own.
void frm_Sort::dd_Rows_Change(int Index) {
    qelcommon::Trapped(HandOver, "frm_Sort.dd_Rows_Change", [&] {
        if (dd_Rows[Index]->currentIndex() == 0) {
            for (int j = Index + 1; j <= 2; ++j) {
                for (QWidget* w :
                     std::initializer_list<QWidget*>{ob_Row_Ascending[j], ob_Row_Descending[j], dd_Rows[j]})
                    w->setEnabled(false);
                im_DownArrow[j]->hide();
                im_UpArrow[j]->hide();
            }
        } else {
            if (Index < 2) dd_Rows[Index + 1]->setEnabled(true);
            ob_Row_Ascending[Index]->setEnabled(true);
            ob_Row_Descending[Index]->setEnabled(true);
            // The arrow may have been hidden by an earlier row without the buttons changing, so it
            // is shown again from their state.
            if (ob_Row_Ascending[Index]->isChecked())
                im_DownArrow[Index]->show();
            else if (ob_Row_Descending[Index]->isChecked())
                im_UpArrow[Index]->show();
        }
        int none = 0;
        for (QComboBox* list : dd_Rows)
            none += list->currentIndex() == 0 ? 1 : 0;
        // One key in any row is enough: Sort goes off only when all three lists stand at entry 0.
        but_Row_Sort->setEnabled(none < 3);
    });
}

void frm_Sort::ob_Row_Ascending_Click(int Index) {
    qelcommon::Trapped(HandOver, "frm_Sort.ob_Row_Ascending_Click", [&] {
        im_DownArrow[Index]->show();
        im_UpArrow[Index]->hide();
    });
}

void frm_Sort::ob_Row_Descending_Click(int Index) {
    qelcommon::Trapped(HandOver, "frm_Sort.ob_Row_Descending_Click", [&] {
        im_DownArrow[Index]->hide();
        im_UpArrow[Index]->show();
    });
}

// Order is 1 for ascending and 2 for descending. Disabled rows are passed on as well, with index
// and text as they stand.
void frm_Sort::but_Row_Sort_Click() {
    qelcommon::Trapped(HandOver, "frm_Sort.but_Row_Sort_Click", [&] {
        forms::SortKeys keys;
        for (size_t i = 0; i < 3; ++i) {
            keys.order[i] = ob_Row_Descending[i]->isChecked() ? 2 : 1;
            keys.entry[i] = dd_Rows[i]->currentIndex();
            keys.text[i] = dd_Rows[i]->currentText().toStdString();
        }
        forms::SortFMEARows(Sheet(), keys);
    });
}

void frm_Sort::but_Close_Click() {
    reject();
}

// QDialog calls this virtual method for Esc and the title bar, so the regrouping sits here and not
// in but_Close_Click, where those two ways out would miss it.
void frm_Sort::reject() {
    // A sheet that cannot be grouped again keeps the dialog open, with the error told.
    qelcommon::Trapped(HandOver, "frm_Sort.but_Close_Click", [&] {
        if (WasGrouped_) mi::GroupFMEAonWorksheet(Sheet());
        QDialog::reject();
    });
}

} // namespace qelFMEA
