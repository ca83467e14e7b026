/*
 * Edits the date in the spreadsheet's active cell through a date field and a month calendar that
 * mirror each other. Construction builds and wires the widgets, then loads the cell's date, or
 * today when it has none. The change handlers copy a new date from one widget to the other, with
 * syncing_ cutting off the echo, and enable Apply. The enabled state of Apply thus doubles as the
 * mark of an unwritten change, while loaded_ keeps the serial last read or written. Apply and OK
 * share one write path; Close leaves the cell alone.
 */
#include "qelFMEA/frm_Calendar.h"

#include "qelFMEA/FormSheet.h"
#include "qelFMEA/State.h"

#include "forms_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/errorhandler.h"
#include "qel/gui/frame_control.h"
#include "qel/sheet/datetime.h"
#include "qel/variant.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelFMEA {

using forms::Named;

namespace {

// The spreadsheet's day 60, 29 February 1900, never was: it shows as the
// day before.
QDate ToDate(double serial) {
    // Serial 60 splits into 1900, 2, 29. QDate refuses that day because 1900 is no Gregorian leap
    // year, so the last line steps back to the 28th. A serial that cannot be split gives 1 January
    // 1900, the lowest date both widgets accept.
    const auto parts = qelxl::SplitSerial(serial);
    if (!parts) return QDate(1900, 1, 1);
    QDate d(parts->year, parts->month, parts->day);
    return d.isValid() ? d : QDate(parts->year, parts->month, parts->day - 1);
}

// A date without a serial gives 0. Day 60 does not survive the round trip: shown as 28 February,
// it comes back as 59.
double ToSerial(const QDate& d) {
    return qelxl::DateSerial(d.year(), d.month(), d.day()).value_or(0);
}

qelxl::Range ActiveCell() {
    return forms::App().ActiveCell();
}

} // namespace

// Form_Load sets widgets and counts on the signals Build connects, so Build has to run first.
frm_Calendar::frm_Calendar(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_Calendar::~frm_Calendar() = default;

void frm_Calendar::Build() {
    setObjectName("frm_Calendar");
    setWindowTitle("Calendar");
    setFont(forms::DialogFont());
    QelCaption = Named(new qel::gui::qelFrameControl(" Select Due Date ", this), "QelCaption");
    QFont bold = QelCaption->font();
    bold.setBold(true);
    QelCaption->setFont(bold);
    lblDueDate = Named(new QLabel("Due Date:"), "lblDueDate");
    DTPicker1 = Named(new QDateEdit, "DTPicker1");
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat("M/d/yyyy");
    // Both widgets get the same range. If one were narrower it would clamp a date copied from the
    // other, and the two would show different days.
    DTPicker1->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    MonthView1 = Named(new QCalendarWidget, "MonthView1");
    MonthView1->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    cb_ShowWeek = Named(new QCheckBox("Show Week Numbers"), "cb_ShowWeek");
    // Children inherit the font of the frame they are laid out in, and that one is bold for its
    // caption, so these get the dialog's own font.
    for (QWidget* w : std::initializer_list<QWidget*>{lblDueDate, DTPicker1, MonthView1, cb_ShowWeek})
        w->setFont(font());
    auto* grid = new QGridLayout(QelCaption);
    grid->addWidget(lblDueDate, 0, 0, Qt::AlignTop);
    grid->addWidget(DTPicker1, 0, 1, Qt::AlignTop);
    grid->addWidget(MonthView1, 0, 2);
    grid->addWidget(cb_ShowWeek, 1, 2);

    but_Apply = Named(new QPushButton("Apply"), "but_Apply");
    but_OK = Named(new QPushButton("OK"), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Close"), "but_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {but_Apply, but_OK, but_Cancel}) {
        // An auto-default button takes over Enter while it has the focus. With this off, Enter
        // stays with OK.
        b->setAutoDefault(false);
        b->setMinimumWidth(81);
        buttons->addWidget(b);
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(QelCaption);
    outer->addLayout(buttons);

    connect(cb_ShowWeek, &QCheckBox::stateChanged, this, [this] { cb_ShowWeek_Click(); });
    // A click on the day already selected changes no selection, so the signal below stays silent.
    // This one still lets such a click enable Apply.
    connect(MonthView1, &QCalendarWidget::clicked, this, [this] { MonthView1_DateClick(); });
    connect(MonthView1, &QCalendarWidget::selectionChanged, this, [this] { MonthView1_SelChange(); });
    // The calendar keeps Enter for itself: there it takes the day, as OK does.
    connect(MonthView1, &QCalendarWidget::activated, this, [this] {
        if (but_OK->isEnabled()) but_OK->click();
    });
    connect(DTPicker1, &QDateEdit::dateChanged, this, [this] { DTPicker1_Change(); });
    connect(but_Apply, &QPushButton::clicked, this, [this] { but_Apply_Click(); });
    connect(but_OK, &QPushButton::clicked, this, [this] { but_OK_Click(); });
    connect(but_Cancel, &QPushButton::clicked, this, [this] { but_Cancel_Click(); });
}

void frm_Calendar::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Calendar.Form_Load", [&] {
        cb_ShowWeek->setChecked(true);
        // The signal comes only when the box changes state. The direct call sets the week column
        // whatever the box held before.
        cb_ShowWeek_Click();
        const qelxl::Range cell = ActiveCell();
        // Stays empty when the cell holds no date, and that later makes OK write even if nothing
        // was touched.
        loaded_ = forms::CellDate(cell);
        const QDate d = ToDate(loaded_.value_or(qelxl::TodaySerial()));
        // Setting the date runs the change handlers, which enable Apply. That is why Apply is
        // switched off after these lines and not before.
        DTPicker1->setDate(d);
        MonthView1->setSelectedDate(d);
        // A cell that holds something other than a date (a failure mode, say)
        // is reported before OK can write over it: the dialog opens on today
        // with Apply enabled.
        const qel::Variant held = cell.Value();
        // An empty cell or an empty text has nothing to lose, so it passes without a message.
        if (!loaded_ && !held.IsEmpty() && !(held.IsString() && held.AsString().empty())) {
            but_Apply->setEnabled(true);
            // Raising leaves the block here, so the last line does not run and Apply stays
            // enabled.
            qel::Raise(
                qel::kErrorKindUserInput, "qelFMEA",
                "The active cell holds \"" + cell.Text() +
                    "\", which is not a date. Apply or OK writes the date picked over it; Close keeps it.");
        }
        but_Apply->setEnabled(false);
    });
}

frm_Calendar::Model frm_Calendar::model() const {
    return Model{Shown(), cb_ShowWeek->isChecked(), but_Apply->isEnabled()};
}

// The handler is called directly as well, since selecting the day already selected sends no signal
// and Apply would stay as it was.
void frm_Calendar::SetDate(double serial) {
    MonthView1->setSelectedDate(ToDate(serial));
    MonthView1_DateClick();
}

double frm_Calendar::Shown() const {
    return ToSerial(DTPicker1->date());
}

void frm_Calendar::cb_ShowWeek_Click() {
    qelcommon::Trapped(HandOver, "frm_Calendar.cb_ShowWeek_Click", [&] {
        const Qt::CheckState state = cb_ShowWeek->checkState();
        if (state == Qt::Checked) MonthView1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        if (state == Qt::Unchecked) MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    });
}

void frm_Calendar::MonthView1_DateClick() {
    qelcommon::Trapped(HandOver, "frm_Calendar.MonthView1_DateClick", [&] { MonthView1_SelChange(); });
}

// Setting the picker makes it signal back into DTPicker1_Change while this handler still runs.
// syncing_ makes that nested call return at once, and only the outer handler goes on to enable
// Apply.
void frm_Calendar::MonthView1_SelChange() {
    if (syncing_) return;
    syncing_ = true;
    DTPicker1->setDate(MonthView1->selectedDate());
    syncing_ = false;
    but_Apply->setEnabled(true);
}

// The same exchange the other way round, for a date typed or picked in the field. Both handlers
// must share the one flag, or each would answer the other.
void frm_Calendar::DTPicker1_Change() {
    if (syncing_) return;
    syncing_ = true;
    MonthView1->setSelectedDate(DTPicker1->date());
    syncing_ = false;
    but_Apply->setEnabled(true);
}

// Gives false when the write fails. loaded_ and the button change only after WriteDate has
// returned, so a failed write leaves Apply enabled and the date still counted as unwritten.
bool frm_Calendar::but_Apply_Click() {
    return qelcommon::Trapped(HandOver, "frm_Calendar.but_Apply_Click", false, [&] {
        forms::WriteDate(ActiveCell(), Shown());
        loaded_ = Shown();
        but_Apply->setEnabled(false);
        return true;
    });
}

void frm_Calendar::but_OK_Click() {
    // The date shown is written unless the cell holds it already untouched.
    if (!but_Apply->isEnabled() && loaded_ && *loaded_ == Shown()) {
        accept();
        return;
    }
    // A failed write keeps the dialog open with the picked date still in it.
    if (but_Apply_Click()) accept();
}

void frm_Calendar::but_Cancel_Click() {
    reject();
}

} // namespace qelFMEA
