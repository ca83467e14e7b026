// The dialog "Sorting" on real worksheets: what it offers by kind, how its
// keys hold together, and the sort command showing it again after an item sort.
#include "sort_fixture.h"

#include "qelTavrin3/WorksheetDialogs.h"
#include "qelTavrin3/frm_MultiSort.h"
#include "qelTavrin3/m_Importance.h"

#include "qel/gui/frame_control.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using namespace qelTavrin3;
using Entries = std::vector<std::string>;

class SortDialogTest : public sorttest::SortFixture {
protected:
    void AddServices() override {
        SortFixture::AddServices();
        RegisterWorksheetDialogs(Services());
    }
    qelxl::Worksheet& Make(WorksheetType kind) {
        if (kind == qelQFD) return NewQFD(2, 2);
        if (kind == qelAHP) {
            tavrin->CreateWorksheet(qelAHP, "AHP", false, false, "Title", "Project", "Owner", 2, 0);
            user->ActivateSheet(Sheet());
            return Sheet();
        }
        return NewMatrix(kind, 2, 2);
    }
};

template <class W> W* Find(QWidget& dialog, const QString& name) {
    W* w = dialog.findChild<W*>(name);
    if (!w) ADD_FAILURE() << "no control " << name.toStdString();
    return w;
}

struct KindCase {
    const char* name;
    WorksheetType kind;
    const char* rowCaption;
    Entries rows;
    const char* columnCaption; // nullptr: the column frame is hidden
    Entries columns;
    long help;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

const Entries kMatrixRows{"(none)", "Number", "Description", "Importance"};

class SortDialogKinds : public SortDialogTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SortDialogKinds, OpenOnTheThirdEntryAscending) {
    const KindCase& c = GetParam();
    Make(c.kind);
    frm_MultiSort f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Sorting");
    EXPECT_EQ(Find<qel::gui::qelFrameControl>(f, "fr_Row")->Caption().toStdString(), c.rowCaption);
    EXPECT_EQ(f.RowEntries(), c.rows);
    auto* columnFrame = Find<qel::gui::qelFrameControl>(f, "fr_Column");
    auto* close = Find<QPushButton>(f, "but_Close");
    EXPECT_EQ(columnFrame->isVisible(), c.columnCaption != nullptr);
    if (c.columnCaption) {
        EXPECT_EQ(columnFrame->Caption().toStdString(), c.columnCaption);
        EXPECT_EQ(f.ColumnEntries(), c.columns);
        EXPECT_EQ(f.model().columns[0].text, c.columns[2]);
        EXPECT_GT(close->y(), columnFrame->geometry().bottom());
    } else {
        // Close moves up to where the column frame would begin.
        EXPECT_EQ(close->y(), 3360 / 15);
        EXPECT_LT(f.height(), 7080 / 15);
    }
    const frm_MultiSort::Model m = f.model();
    EXPECT_EQ(m.rows[0].text, c.rows[2]);
    EXPECT_EQ(m.rows[1].text, "(none)");
    EXPECT_EQ(m.rows[2].text, "(none)");
    for (const auto& k : m.rows)
        EXPECT_FALSE(k.descending);
    EXPECT_TRUE(Find<QComboBox>(f, "dd_Rows(1)")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(f, "ob_Row_Ascending(1)")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(f, "dd_Rows(2)")->isEnabled());
    EXPECT_TRUE(Find<QLabel>(f, "im_DownArrow(0)")->isVisible());
    EXPECT_FALSE(Find<QLabel>(f, "im_DownArrow(1)")->isVisible());
    EXPECT_TRUE(Find<QPushButton>(f, "but_Row_Sort")->isEnabled());
    EXPECT_EQ(f.HelpContextID(), c.help);
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SortDialogKinds,
    ::testing::Values(KindCase{"Pugh",
                               qelPugh,
                               " Criteria Sort Key(s) and Direction:",
                               kMatrixRows,
                               "Options Sort Key and Direction:",
                               {"(none)", "Number", "Description", "Score (Sum of Better)",
                                "Score (Sum of Same)", "Score (Sum of Worse)"},
                               241},
                      KindCase{"TOPSIS",
                               qelTOPSIS,
                               " Criteria Sort Key(s) and Direction:",
                               kMatrixRows,
                               "Options Sort Key and Direction:",
                               {"(none)", "Number", "Description", "Score"},
                               241},
                      KindCase{"Qel",
                               qelQELMatrix,
                               " Criteria Sort Key(s) and Direction:",
                               {"(none)", "Number", "Description", "Importance", "LSL", "Target", "USL"},
                               "Options Sort Key and Direction:",
                               {"(none)", "Number", "Description", "Score"},
                               241},
                      KindCase{
                          "AHP",
                          qelAHP,
                          " Item Sort Key(s) and Direction:",
                          {"(none)", "Description", "Row Total", "Relative Importance", "Scaled Importance"},
                          nullptr,
                          {},
                          240}),
    ::testing::PrintToStringParamName());

TEST_F(SortDialogTest, QfdListsTheVisibleHeadingsAndHowRows) {
    qelxl::Worksheet& ws = Make(qelQFD);
    frm_MultiSort f;
    f.show();
    const Entries rows = f.RowEntries();
    ASSERT_GE(rows.size(), 4U);
    EXPECT_EQ(Entries(rows.begin(), rows.begin() + 3), (Entries{"(none)", "Number", "Description"}));
    // Headings as the worksheet displays them, in their order.
    EXPECT_EQ(rows[3], ws.Cells(8, 9).Text());
    const Entries columns = f.ColumnEntries();
    EXPECT_EQ(columns, (Entries{"(none)", "Number", "Description", "Absolute Technical Weight",
                                "Relative Technical Weight", "Technical Importance", "USL", "Target", "LSL",
                                "Units", "Direction"}));
    EXPECT_EQ(Find<qel::gui::qelFrameControl>(f, "fr_Column")->Caption(), "How Sort Key and Direction:");
    EXPECT_EQ(f.HelpContextID(), 243);
}

TEST_F(SortDialogTest, KeysOfAFrameHoldTogether) {
    Make(qelTOPSIS);
    frm_MultiSort f;
    f.show();
    auto* key1 = Find<QComboBox>(f, "dd_Rows(0)");
    auto* key2 = Find<QComboBox>(f, "dd_Rows(1)");
    auto* key3 = Find<QComboBox>(f, "dd_Rows(2)");
    key2->setCurrentIndex(1);
    key3->setCurrentIndex(3);
    // "(none)" on key 1 greys the later keys but keeps their choices; Sort stays on.
    key1->setCurrentIndex(0);
    EXPECT_FALSE(key2->isEnabled());
    EXPECT_FALSE(key3->isEnabled());
    EXPECT_EQ(key2->currentText(), "Number");
    EXPECT_EQ(key3->currentText(), "Importance");
    EXPECT_TRUE(Find<QPushButton>(f, "but_Row_Sort")->isEnabled());
    // Key 2 chosen again opens key 3's list only.
    key1->setCurrentIndex(2);
    key2->setCurrentIndex(2);
    EXPECT_TRUE(key3->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(f, "ob_Row_Ascending(2)")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(f, "im_DownArrow(2)")->isVisible());
    // All three on "(none)": this frame's Sort goes off, the other's stays.
    key3->setCurrentIndex(0);
    key2->setCurrentIndex(0);
    key1->setCurrentIndex(0);
    EXPECT_FALSE(Find<QPushButton>(f, "but_Row_Sort")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(f, "but_Col_Sort")->isEnabled());
    // A typed text counts as a chosen key.
    key1->setEditText("Whatever");
    EXPECT_TRUE(Find<QPushButton>(f, "but_Row_Sort")->isEnabled());
    EXPECT_TRUE(key2->isEnabled());
    // Descending shows the left arrow in place of the right one.
    Find<QRadioButton>(f, "ob_Col_Descending(0)")->click();
    EXPECT_TRUE(Find<QLabel>(f, "im_LeftArrow(0)")->isVisible());
    EXPECT_FALSE(Find<QLabel>(f, "im_RightArrow(0)")->isVisible());
    EXPECT_EQ(LastProcedure(), "");
}

TEST_F(SortDialogTest, FocusMarksTheFrameThatHoldsIt) {
    Make(qelPugh);
    frm_MultiSort f;
    f.show();
    QApplication::setActiveWindow(&f);
    auto* rows = Find<qel::gui::qelFrameControl>(f, "fr_Row");
    auto* columns = Find<qel::gui::qelFrameControl>(f, "fr_Column");
    Find<QComboBox>(f, "dd_Rows(0)")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(rows->Focus());
    EXPECT_FALSE(columns->Focus());
    Find<QRadioButton>(f, "ob_Col_Ascending(0)")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(rows->Focus());
    EXPECT_TRUE(columns->Focus());
    Find<QPushButton>(f, "but_Close")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(rows->Focus());
    EXPECT_FALSE(columns->Focus());
}

// The command shows the dialog; an item sort hides it and shows it again from
// inside the click; closing that showing ends the dialog and gives the
// worksheet back protected.
TEST_F(SortDialogTest, TheItemSortShowsTheDialogAgainUntilTheUserClosesIt) {
    qelxl::Worksheet& ws = Make(qelAHP);
    for (long i = 1; i <= 3; ++i)
        Type(8 + i, 4, std::string(1, static_cast<char>('a' + 3 - i)));
    int level = 0;
    bool openWhileShownAgain = false;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<frm_MultiSort*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible()) return;
        if (level == 0) {
            shown = true;
            level = 1;
            modal->setModel(
                {{m_Sort::KeyChoice{"Description", false}, {"(none)", false}, {"(none)", false}}, {}});
            // Clicked from the dialog's own loop: this timer does not fire while its handler runs.
            QMetaObject::invokeMethod(modal->findChild<QPushButton*>("but_Row_Sort"), "click",
                                      Qt::QueuedConnection);
        } else if (modal->ShownAgain() == 1 && level == 1) {
            level = 2;
            openWhileShownAgain = !ws.ProtectContents();
            QMetaObject::invokeMethod(modal->findChild<QPushButton*>("but_Close"), "click",
                                      Qt::QueuedConnection);
        }
    });
    watch.start(5);
    tavrin->Sort();
    watch.stop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(openWhileShownAgain);
    EXPECT_EQ(ws.Cells(9, 4).Text(), "a");
    EXPECT_EQ(ws.Cells(11, 4).Text(), "c");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(LastProcedure(), "");
}

} // namespace
