// The due-date calendar offscreen: which date it opens on, what Apply and OK
// write into the active cell, what Close and a protected cell leave, and the
// report on a cell that holds no date.
#include "fmea_fixture.h"

#include "qelFMEA/Forms.h"
#include "qelFMEA/frm_Calendar.h"

#include "qel/errorhandler.h"
#include "qel/sheet/datetime.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace fmeatest {
namespace {

using qelFMEA::frm_Calendar;

// Counted in the 1900 date system; a workbook counting from 1904 has the same day as 45658 - 1462
// = 44196.
constexpr double kToday = 45658; // 1 January 2025

// Base of the calendar tests. A fresh FMEA with two rows gives the cells in rows 12 and 13 to work
// on, and the clock stands still so that "today" can be compared with a fixed date.
class CalendarTest : public FmeaTest {
protected:
    void SetUp() override {
        FmeaTest::SetUp();
        NewFMEA(2);
    }
    qelxl::Range Cell(long row, long column) { return Sheet().Cells(row, column); }
    void Activate(long row, long column) { Select(row, column, row, column); }
    // Being a member, the clock is set before SetUp runs and holds until the test object is
    // destroyed, so a dialog built in a test body reads this day as today.
    qelxl::ScopedClock clock{kToday};
};

TEST_F(CalendarTest, EmptyCellOpensOnTodayWithWeekNumbersAndApplyDisabled) {
    // The cell must be active before the dialog is built: the dialog takes its date from the
    // active cell while it is being constructed, and it is not shown at all here.
    Activate(12, col::TargetDate);
    frm_Calendar dialog;
    EXPECT_EQ(dialog.DTPicker1->date(), QDate(2025, 1, 1));
    EXPECT_EQ(dialog.MonthView1->selectedDate(), QDate(2025, 1, 1));
    EXPECT_TRUE(dialog.cb_ShowWeek->isChecked());
    EXPECT_EQ(dialog.MonthView1->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    // Today is a proposal for the empty cell, not a change by the user, so there is nothing to
    // apply yet.
    EXPECT_FALSE(dialog.but_Apply->isEnabled());
    dialog.cb_ShowWeek->setChecked(false);
    EXPECT_EQ(dialog.MonthView1->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    dialog.cb_ShowWeek->setChecked(true);
    EXPECT_EQ(dialog.MonthView1->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    EXPECT_TRUE(Reports().empty());
}

// A cell's content and the day both controls show for it.
struct DateCase {
    const char* name;
    qel::Variant content; // a number is written, a text typed
    // Expected in the date box and in the calendar alike.
    QDate shown;
    // Defaults to the 1900 system, so rows of the table name it only when they need 1904.
    bool date1904 = false; // the workbook's date system
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class CalendarDates : public CalendarTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(CalendarDates, OpensOnTheCellsDate) {
    const DateCase& c = GetParam();
    // Set before the cell is filled, because typed text becomes a serial of the date system in
    // force at entry. Changing the system afterwards would give the same serial another day.
    Sheet().Parent().SetDate1904(c.date1904);
    // Text goes through Type so that it is parsed as a user's entry would be; numbers and the
    // empty value are stored directly.
    if (c.content.IsString())
        Type(12, col::Actions, c.content.AsString());
    else
        Cell(12, col::Actions).SetValue(c.content);
    Activate(12, col::Actions);
    frm_Calendar dialog;
    EXPECT_EQ(dialog.DTPicker1->date(), c.shown);
    EXPECT_EQ(dialog.MonthView1->selectedDate(), c.shown);
    // Opening on a date the cell already holds is no change, so Apply waits for one.
    EXPECT_FALSE(dialog.but_Apply->isEnabled());
    EXPECT_TRUE(Reports().empty());
}

// Numbers run through the conversion: 45658.75 is 18:00 on 1 January 2025 and shows just its day;
// 44196 + 1462 = 45658 is that same day in a 1904 workbook, where serial 0 is a valid first day.
// Typed dates read month first, so 3/4/2024 is 4 March. The last row has no content and falls back
// to the pinned today.
const DateCase kDates[] = {
    {"FirstDay", qel::Variant(1.0), QDate(1900, 1, 1)},
    {"LastFebruaryDay", qel::Variant(59.0), QDate(1900, 2, 28)},
    // The spreadsheet's 29 February 1900 never was: the day before shows.
    {"SpreadsheetLeapDay", qel::Variant(60.0), QDate(1900, 2, 28)},
    {"FirstMarchDay", qel::Variant(61.0), QDate(1900, 3, 1)},
    {"NewYear2025", qel::Variant(45658.0), QDate(2025, 1, 1)},
    {"DateAndTime", qel::Variant(45658.75), QDate(2025, 1, 1)},
    {"TypedShortDate", qel::Variant(std::string("3/4/2024")), QDate(2024, 3, 4)},
    {"NewYear2025In1904Book", qel::Variant(44196.0), QDate(2025, 1, 1), true},
    {"FirstDayIn1904Book", qel::Variant(0.0), QDate(1904, 1, 1), true},
    {"TypedShortDateIn1904Book", qel::Variant(std::string("3/4/2024")), QDate(2024, 3, 4), true},
    {"EmptyCellIn1904BookIsToday", qel::Variant(), QDate(2025, 1, 1), true},
};

// The case name becomes the end of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cells, CalendarDates, ::testing::ValuesIn(kDates),
                         [](const ::testing::TestParamInfo<DateCase>& i) {
                             return std::string(i.param.name);
                         });

// A cell that holds something other than a date: reported as the dialog
// opens (the dialog still opens, on today, Apply enabled), so that OK does
// not write over a failure mode unannounced; Close keeps the cell.
struct NoDateCase {
    const char* name;
    qel::Variant content; // a text is typed, anything else written
    const char* shown;    // what the report quotes
};

void PrintTo(const NoDateCase& c, std::ostream* os) {
    *os << c.name;
}

class CalendarNoDate : public CalendarTest, public ::testing::WithParamInterface<NoDateCase> {};

TEST_P(CalendarNoDate, IsReportedAndKeptUnlessTheUserWritesOverIt) {
    const NoDateCase& c = GetParam();
    if (c.content.IsString())
        Type(12, col::FailureMode, c.content.AsString());
    else
        Cell(12, col::FailureMode).SetValue(c.content);
    // Taken from the cell rather than from the case, so the comparison after Close is with what
    // the entry really stored, error values included.
    const qel::Variant before = Cell(12, col::FailureMode).Value();
    Activate(12, col::FailureMode);
    {
        // The inner block destroys this dialog before the second one opens on the same cell.
        frm_Calendar dialog;
        // An ASSERT, as the lines below call back() on lists that must not be empty. The exact
        // match also proves that loading reported once and nothing else did.
        ASSERT_EQ(Reports(), std::vector<std::string>{"qelFMEA.frm_Calendar.Form_Load"});
        EXPECT_EQ(handler->errors.back(), qel::kErrorKindUserInput);
        ASSERT_EQ(Boxes().size(), 1u);
        // Looked up as a part of the message, so the text around it is free to differ. For the
        // number -3 the part reads: holds "-3", which is not a date.
        EXPECT_NE(Boxes().back().find("User input error: The active cell holds \"" + std::string(c.shown) +
                                      "\", which is not a date."),
                  std::string::npos)
            << Boxes().back();
        EXPECT_EQ(dialog.DTPicker1->date(), QDate(2025, 1, 1));
        EXPECT_EQ(dialog.MonthView1->selectedDate(), QDate(2025, 1, 1));
        EXPECT_TRUE(dialog.but_Apply->isEnabled());
        dialog.but_Cancel->click();
    }
    // Read after the dialog is gone, so neither Close nor the destructor has written.
    EXPECT_EQ(Cell(12, col::FailureMode).Value(), before);
    // A new dialog on the same cell, where no date is picked: OK alone takes the proposed today
    // and replaces the content.
    frm_Calendar dialog;
    dialog.but_OK->click();
    EXPECT_EQ(Cell(12, col::FailureMode).Value(), qel::Variant(kToday));
}

// One case for each way a cell can miss being a date: ordinary text, text that sounds like a day
// but does not parse as one, a number below the first serial, and an error value, which is quoted
// as the cell displays it.
const NoDateCase kNoDates[] = {
    {"FailureModeText", qel::Variant(std::string("Seal leaks")), "Seal leaks"},
    {"TextThatReadsLikeADay", qel::Variant(std::string("next week")), "next week"},
    {"NumberBeforeTheFirstDay", qel::Variant(-3.0), "-3"},
    {"ErrorValue", qel::Variant(qel::CellError{qelxl::xlErrNA}), "#N/A"},
};

INSTANTIATE_TEST_SUITE_P(Cells, CalendarNoDate, ::testing::ValuesIn(kNoDates),
                         [](const ::testing::TestParamInfo<NoDateCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(CalendarTest, ApplyWritesTheSerialAndGivesAGeneralCellTheShortDate) {
    Activate(12, col::Actions);
    frm_Calendar dialog;
    // Setting the calendar must carry over to the date box and enable Apply; the second half of
    // the test goes the other way, from the date box.
    dialog.MonthView1->setSelectedDate(QDate(2025, 2, 12));
    EXPECT_EQ(dialog.DTPicker1->date(), QDate(2025, 2, 12));
    ASSERT_TRUE(dialog.but_Apply->isEnabled());
    dialog.but_Apply->click();
    // Once written, the date counts as applied, and Apply is disabled again until the next change.
    EXPECT_FALSE(dialog.but_Apply->isEnabled());
    const qel::Variant written = Cell(12, col::Actions).Value();
    // The cell must hold a plain number, not a text that looks like a date; otherwise formulas
    // could not count with it.
    ASSERT_TRUE(written.IsDouble());
    // 12 February is 42 days after 1 January: 45658 + 42 = 45700.
    EXPECT_EQ(written.AsDouble(), 45700);
    EXPECT_EQ(Cell(12, col::Actions).Text(), "2/12/2025");

    // A cell with a date format of its own keeps it.
    Cell(13, col::TargetDate).SetNumberFormat("d-mmm-yy");
    Activate(13, col::TargetDate);
    frm_Calendar target;
    target.DTPicker1->setDate(QDate(2025, 3, 1));
    // OK without a click on Apply writes too. 1 March is 31 + 28 = 59 days after 1 January: 45658
    // + 59 = 45717.
    target.but_OK->click();
    EXPECT_EQ(qel::CDbl(Cell(13, col::TargetDate).Value()), 45717);
    EXPECT_EQ(Cell(13, col::TargetDate).Text(), "1-Mar-25");
    EXPECT_TRUE(Reports().empty());
}

// The date written shows whole, as a typed one does: a column of the
// standard width widens as far as typing the date would widen it; a column
// the worksheet sized keeps its width.
TEST_F(CalendarTest, TheDateWidensAStandardColumnAsATypedDateDoes) {
    // Two columns to the right of the form, expected at standard width, and one whose width the
    // worksheet sets itself. The test types into one standard column and uses the dialog on the
    // other, so neither affects the other's width.
    constexpr long picked = 26, typed = 27, sized = col::TargetDate;
    const double standard = Sheet().StandardWidth();
    ASSERT_EQ(Sheet().Columns(picked).ColumnWidth(), standard);
    ASSERT_EQ(Type(12, typed, "12/28/2027"), qelxl::EntryResult::Accepted);
    const double widened = Sheet().Columns(typed).ColumnWidth();
    // Has to hold before the comparison means anything: if typing did not widen the column, a
    // dialog that leaves the width alone would pass as well.
    ASSERT_GT(widened, standard) << "typing the date widens its column";
    // The trailing underscore is there because template is a keyword.
    const double template_ = Sheet().Columns(sized).ColumnWidth();
    for (long column : {picked, sized}) {
        Activate(12, column);
        frm_Calendar dialog;
        dialog.DTPicker1->setDate(QDate(2027, 12, 28));
        dialog.but_OK->click();
        EXPECT_EQ(Cell(12, column).Text(), "12/28/2027");
    }
    // Compared with the width typing produced, not with a fixed number, so the test holds for
    // whatever font measure the sheet uses.
    EXPECT_EQ(Sheet().Columns(picked).ColumnWidth(), widened);
    EXPECT_EQ(Sheet().Columns(sized).ColumnWidth(), template_);
    EXPECT_TRUE(Reports().empty());
}

// The same day is another serial in a workbook counting from 1904.
TEST_F(CalendarTest, ApplyWritesTheSerialOfTheWorkbooksDateSystem) {
    Sheet().Parent().SetDate1904(true);
    Activate(12, col::Actions);
    frm_Calendar dialog;
    dialog.MonthView1->setSelectedDate(QDate(2025, 2, 12));
    dialog.but_Apply->click();
    // 45700 - 1462 = 44238. The 1462 are the 1460 days of 1900 to 1903, the 29 February 1900 that
    // the other system counts, and one more because 1904 starts at 0 and not at 1.
    EXPECT_EQ(qel::CDbl(Cell(12, col::Actions).Value()), 45700 - 1462);
    EXPECT_EQ(Cell(12, col::Actions).Text(), "2/12/2025");
    EXPECT_TRUE(Reports().empty());

    // A day before its first has no serial there.
    dialog.MonthView1->setSelectedDate(QDate(1903, 12, 31));
    dialog.but_Apply->click();
    EXPECT_EQ(qel::CDbl(Cell(12, col::Actions).Value()), 45700 - 1462);
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.frm_Calendar.but_Apply_Click"});
}

// From the keyboard alone, as the dialog is shown: Alt+D reaches the date by
// its caption, Enter there or in the calendar presses OK, Esc closes.
TEST_F(CalendarTest, KeysAloneTakeTheDate) {
    const struct {
        const char* name;
        bool inCalendar;
        Qt::Key key;
        int result;
    } rows[] = {{"Enter in the date box", false, Qt::Key_Return, QDialog::Accepted},
                {"Enter in the calendar", true, Qt::Key_Enter, QDialog::Accepted},
                {"Esc", false, Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before may have written today's date, so the cell is emptied for each run;
        // otherwise Esc could not be told from Enter.
        Cell(12, col::TargetDate).ClearContents();
        Activate(12, col::TargetDate);
        frm_Calendar dialog;
        // Queued before ShowModal, which blocks in its own event loop; the keys are sent from
        // inside that loop, with the dialog already shown.
        QTimer::singleShot(0, [&] {
            // Focus and shortcuts work only in the active window, and offscreen there is no window
            // manager to activate it.
            QApplication::setActiveWindow(&dialog);
            // Focus starts away from the date box, so that reaching it is the work of Alt+D.
            dialog.but_Cancel->setFocus();
            QTest::keyClick(dialog.but_Cancel, Qt::Key_D, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), dialog.DTPicker1) << "Alt+D: the caption Due Date";
            QWidget* at = dialog.DTPicker1;
            if (row.inCalendar) {
                // QCalendarWidget passes its focus to an inner view, and a key must be sent to the
                // widget that holds the focus.
                at = dialog.MonthView1->focusProxy() ? dialog.MonthView1->focusProxy() : dialog.MonthView1;
                at->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClick(at, row.key);
            // Ends the modal loop so that the test fails instead of hanging; -1 is neither
            // Accepted nor Rejected and so matches no row.
            if (dialog.isVisible()) dialog.done(-1); // the key did nothing
        });
        EXPECT_EQ(qelFMEA::ShowModal(dialog), row.result);
        const qel::Variant v = Cell(12, col::TargetDate).Value();
        if (row.result == QDialog::Accepted)
            EXPECT_EQ(v.IsEmpty() ? -1.0 : qel::CDbl(v), kToday);
        else
            EXPECT_TRUE(v.IsEmpty());
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CalendarTest, CloseAfterAChangeWritesNothing) {
    Activate(12, col::TargetDate);
    frm_Calendar dialog;
    bool closed = false;
    // The finished signal tells of closing even though the dialog was not shown, where isVisible
    // would say nothing.
    QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
    dialog.MonthView1->setSelectedDate(QDate(2025, 5, 5));
    dialog.but_Cancel->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Cell(12, col::TargetDate).Value().IsEmpty());
}

TEST_F(CalendarTest, OkWithoutAChangeLeavesADateCellAsItIsAndFillsAnEmptyOne) {
    // The half day and the General format are the tell-tales: had OK written the date shown, the
    // cell would hold 45000 and a date format.
    Cell(12, col::Actions).SetValue(qel::Variant(45000.5));
    Activate(12, col::Actions);
    {
        frm_Calendar dialog;
        dialog.but_OK->click();
    }
    EXPECT_EQ(qel::CDbl(Cell(12, col::Actions).Value()), 45000.5);
    EXPECT_EQ(Cell(12, col::Actions).NumberFormat().value_or("?"), "General");

    Activate(13, col::Actions);
    frm_Calendar dialog;
    // OK fills the empty cell with the proposed today although no date was picked and Apply is
    // disabled at this point.
    dialog.but_OK->click();
    EXPECT_EQ(qel::CDbl(Cell(13, col::Actions).Value()), kToday);
}

TEST_F(CalendarTest, ALockedCellIsReportedAndTheDialogStaysOpen) {
    Activate(12, col::TargetDate);
    // Protection comes after the selection and before the dialog, so the refusal meets the write
    // and not the loading.
    Sheet().Protect();
    frm_Calendar dialog;
    bool closed = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
    dialog.MonthView1->setSelectedDate(QDate(2025, 5, 5));
    dialog.but_OK->click();
    EXPECT_FALSE(closed);
    // The picked date is still pending after the refused write, so it can be applied again.
    EXPECT_TRUE(dialog.but_Apply->isEnabled());
    // OK writes through the same handler as Apply, which is why the report bears the name of
    // Apply.
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.frm_Calendar.but_Apply_Click"});
    EXPECT_TRUE(Cell(12, col::TargetDate).Value().IsEmpty());
}

} // namespace
} // namespace fmeatest
