// The sort dialog offscreen on a real FMEA worksheet of six rows: the state
// it opens in, the key rules, whole rows moved with their formulas, and the
// grouping it undoes and redoes.
#include "fmea_fixture.h"

#include "qelFMEA/FormSheet.h"
#include "qelFMEA/frm_Sort.h"

#include "qel/gui/frame_control.h"
#include "qel/variant.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace fmeatest {
namespace {

using qelFMEA::frm_Sort;

// Entries are the sheet column's distance from the Item column plus one, because entry 0 is
// "(none)": Item is entry 1, and RPN in column N gives 14 - 3 + 1 = 12.
constexpr long kRPNEntry = 12, kItemEntry = 1;

// One FMEA row as the user sees it: item, cause, the ratings of set 1, the
// RPN shown and the set-2 severity.
struct Row {
    // The default comparison covers all seven fields, so a row counts as moved correctly only when
    // its texts, ratings, RPN and set-2 severity travelled together. Exact comparison of the
    // doubles works because the fixture holds small whole numbers.
    std::string item, cause;
    double s, o, d, rpn, s2;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Row& r) {
        return os << r.item << "/" << r.cause << " " << r.s << "x" << r.o << "x" << r.d << "=" << r.rpn;
    }
};

// Puts the same six rows in sheet rows 12 to 17 for each test built on it, and reads them back by
// position. Tests compare two readings, before and after the dialog acted.
class SortTest : public FmeaTest {
protected:
    // The base set-up and NewFMEA(6) must come first, since the typing below needs the six FMEA
    // rows to exist.
    void SetUp() override {
        FmeaTest::SetUp();
        NewFMEA(6);
        const char* items[] = {"Valve", "Pump", "Pump", "Motor", "Seal", "Motor"};
        const char* causes[] = {"Wear", "Dirt", "Heat", "Age", "Cut", "Load"};
        // The products are 24, 125, 24, 24, 1000 and 24. The four-way tie at 24 is what lets a
        // second sort key show an effect, and changing a rating here can remove it.
        const int ratings[][3] = {{2, 3, 4}, {5, 5, 5}, {4, 6, 1}, {3, 2, 4}, {10, 10, 10}, {6, 4, 1}};
        for (long i = 0; i < 6; ++i) {
            Type(12 + i, col::Item, items[i]);
            Type(12 + i, col::Cause, causes[i]);
            const long ratingColumns[] = {col::S1, col::O1, col::D1};
            for (long k = 0; k < 3; ++k)
                Type(12 + i, ratingColumns[k], std::to_string(ratings[i][k]));
            // The set-2 severity is 1 to 6 in typing order, a different number for each row, so it
            // reveals a sort that moves the left columns but leaves the right ones behind.
            Type(12 + i, col::S2, std::to_string(i + 1));
        }
    }
    // Reads rows 12 to 17 directly and not through qelNumberofRows, so it still works in the tests
    // that damage or delete that name.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (long r = 12; r < 18; ++r) {
            auto num = [&](long c) { return qel::CDbl(Sheet().Cells(r, c).Value()); };
            rows.push_back({Sheet().Cells(r, col::Item).Text(), Sheet().Cells(r, col::Cause).Text(),
                            num(col::S1), num(col::O1), num(col::D1), num(col::RPN1), num(col::S2)});
        }
        return rows;
    }
};

TEST_F(SortTest, OpensOnRPNDescendingWithTheSecondKeyOffered) {
    frm_Sort dialog;
    EXPECT_EQ(dialog.dd_Rows[0]->itemText(kRPNEntry), "RPN");
    // A model holds the three chosen entries and then one descending flag per key, so this is RPN
    // descending with the other two keys at "(none)".
    EXPECT_EQ(dialog.model(), (frm_Sort::Model{{12, 0, 0}, {true, false, false}}));
    // The dialog is never shown in this test, so isVisible() would be false for every child.
    // isHidden() still tells which arrow was explicitly hidden.
    EXPECT_FALSE(dialog.im_UpArrow[0]->isHidden());
    EXPECT_TRUE(dialog.im_DownArrow[0]->isHidden());
    EXPECT_TRUE(dialog.dd_Rows[1]->isEnabled());
    EXPECT_FALSE(dialog.ob_Row_Ascending[1]->isEnabled());
    EXPECT_FALSE(dialog.dd_Rows[2]->isEnabled());
    EXPECT_FALSE(dialog.ob_Row_Descending[2]->isEnabled());
    for (int i : {1, 2})
        EXPECT_TRUE(dialog.im_UpArrow[i]->isHidden() && dialog.im_DownArrow[i]->isHidden());
    EXPECT_TRUE(dialog.but_Row_Sort->isEnabled());
    EXPECT_EQ(dialog.fr_Row->title(), " FMEA Sort Key(s) and Direction:");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SortTest, RPNDescendingThenItemMovesWholeRowsWithTheirFormulas) {
    // The expected order is computed from the sheet before the dialog touches it. A stable sort
    // keeps Motor/Age ahead of Motor/Load, which tie on both keys.
    std::vector<Row> expected = Rows();
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
        // Negating the RPN turns the ascending tuple comparison into a descending one for the
        // first key, while the item stays ascending. The result is Seal 1000, Pump 125, then
        // Motor, Motor, Pump and Valve at 24.
        return std::tuple(-a.rpn, a.item) < std::tuple(-b.rpn, b.item);
    });
    ASSERT_EQ(expected[3].rpn, expected[4].rpn) << "the fixture needs a tie for the second key";
    frm_Sort dialog;
    // The direction button is still disabled here because its list has no key yet. Setting it from
    // code works all the same, and the choice must survive picking the key on the next line.
    dialog.ob_Row_Ascending[1]->setChecked(true);
    dialog.dd_Rows[1]->setCurrentIndex(kItemEntry);
    dialog.but_Row_Sort->click();
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(FormulasNotOnTheirRow(Sheet(), 6), std::vector<std::string>{});
    // Recomputing the product from the ratings on the same row catches an RPN formula that still
    // points at the row it came from.
    for (const Row& r : Rows())
        EXPECT_EQ(r.rpn, r.s * r.o * r.d) << r;
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(Reports().empty());
}

// The second list is filled only to open the third, then set back to "(none)". That leaves RPN,
// nothing, Item: a gap that the dialog allows but the sort must not act on.
TEST_F(SortTest, AGapBetweenKeysSortsNothingAndRestoresTheApplication) {
    const std::vector<Row> before = Rows();
    frm_Sort dialog;
    dialog.dd_Rows[1]->setCurrentIndex(kItemEntry);
    dialog.dd_Rows[2]->setCurrentIndex(kItemEntry);
    dialog.dd_Rows[1]->setCurrentIndex(0);
    EXPECT_FALSE(dialog.dd_Rows[2]->isEnabled());
    EXPECT_EQ(dialog.dd_Rows[2]->currentIndex(), kItemEntry) << "a later row keeps its key";
    // Manual calculation is set just before the click, so finding automatic afterwards proves that
    // the click set it, even though no row moved.
    app.SetCalculation(qelxl::xlCalculationManual);
    dialog.but_Row_Sort->click();
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

// A row count the sort cannot trust is refused, as the row commands refuse
// it: the captions above the block never sort into it.
struct BrokenCountCase {
    const char* name;
    // The formula is assigned to qelNumberofRows. "=0" lies just below and "=10000" just above the
    // accepted range of 1 to 9,999.
    const char* count; // the name's formula; nullptr: the name is gone
};

void PrintTo(const BrokenCountCase& c, std::ostream* os) {
    *os << c.name;
}

class SortBrokenCount : public SortTest, public ::testing::WithParamInterface<BrokenCountCase> {};

TEST_P(SortBrokenCount, IsRefusedAndSortsNothing) {
    // The dialog is opened while the count is still valid, and the name is broken only afterwards.
    // The refusal is therefore tested at the Sort click and not at opening.
    frm_Sort dialog;
    if (const char* count = GetParam().count)
        Sheet().Names().Item("qelNumberofRows").SetRefersTo(count);
    else
        Sheet().Names().Item("qelNumberofRows").Delete();
    const std::vector<Row> before = Rows();
    // Formulas of rows 1 to 11 are compared, not shown texts, so a caption cell that was moved or
    // overwritten is noticed even if it displays the same.
    std::vector<std::string> captions;
    for (long r = 1; r <= 11; ++r)
        for (long c = col::Item; c <= col::RRL2; ++c)
            captions.push_back(Sheet().Cells(r, c).Formula());
    dialog.but_Row_Sort->click();
    // The whole list is compared, so one click must give exactly one report, under the name of the
    // click procedure.
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.frm_Sort.but_Row_Sort_Click"});
    EXPECT_EQ(Rows(), before);
    std::vector<std::string> after;
    for (long r = 1; r <= 11; ++r)
        for (long c = col::Item; c <= col::RRL2; ++c)
            after.push_back(Sheet().Cells(r, c).Formula());
    EXPECT_EQ(after, captions);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

INSTANTIATE_TEST_SUITE_P(Counts, SortBrokenCount,
                         ::testing::Values(BrokenCountCase{"NameMissing", nullptr},
                                           BrokenCountCase{"Zero", "=0"},
                                           BrokenCountCase{"PastTheLimit", "=10000"}),
                         [](const ::testing::TestParamInfo<BrokenCountCase>& i) {
                             return std::string(i.param.name);
                         });

// Lists chosen in order (row, entry) and what the dialog then offers.
struct KeyRuleCase {
    const char* name;
    // Each pair is a list index from 0 and an entry in it. The picks start from the opening state,
    // where list 0 already holds RPN, so {1, 3} alone makes two keys.
    std::vector<std::pair<int, int>> picks;
    std::array<bool, 3> listEnabled;
    bool sortEnabled;
};

void PrintTo(const KeyRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class SortKeyRules : public SortTest, public ::testing::WithParamInterface<KeyRuleCase> {};

TEST_P(SortKeyRules, OfferOnlyTheNextKey) {
    frm_Sort dialog;
    // Picks are applied one by one because every change re-evaluates which lists are enabled. A
    // pick may also go to a disabled list, which a user could not do but code can.
    for (auto [row, entry] : GetParam().picks)
        dialog.dd_Rows[row]->setCurrentIndex(entry);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.dd_Rows[i]->isEnabled(), GetParam().listEnabled[i]) << "list " << i;
    EXPECT_EQ(dialog.but_Row_Sort->isEnabled(), GetParam().sortEnabled);
}

// In the third case the later keys stay chosen, so Sort remains enabled although only the first
// list is. In the fourth, the second key is cleared while the first is "(none)", so bringing the
// first back opens just the second list.
const KeyRuleCase kKeyRules[] = {
    {"AllNoneDisablesSort", {{0, 0}}, {true, false, false}, false},
    {"TwoKeysOfferTheThird", {{1, 3}}, {true, true, true}, true},
    {"FirstNoneKeepsLaterKeysButDisablesThem", {{1, 3}, {2, 4}, {0, 0}}, {true, false, false}, true},
    {"FirstKeyBackEnablesTheSecondOnly", {{1, 3}, {0, 0}, {1, 0}, {0, 5}}, {true, true, false}, true},
};

INSTANTIATE_TEST_SUITE_P(Rules, SortKeyRules, ::testing::ValuesIn(kKeyRules),
                         [](const ::testing::TestParamInfo<KeyRuleCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(SortTest, AGroupedSheetIsUngroupedWhileOpenAndGroupedAgainByClose) {
    fmea->GroupFMEA();
    ASSERT_FALSE(Merged(Sheet()).empty());
    {
        // The inner block destroys the dialog before the final checks, so they see the sheet as it
        // is left once the dialog is gone.
        frm_Sort dialog;
        EXPECT_TRUE(dialog.WasGrouped());
        EXPECT_EQ(Merged(Sheet()), std::vector<std::string>{});
        EXPECT_EQ(qelFMEA::m_Interface::GetIsGrouped(Sheet()), 0);
        // All three flags are false, which means ascending, so Item alone orders the rows.
        dialog.setModel({{kItemEntry, 0, 0}, {false, false, false}});
        dialog.but_Row_Sort->click();
        dialog.but_Close->click();
    }
    // Valve, Pump, Pump, Motor, Seal, Motor becomes two Motors, two Pumps, Seal and Valve. Merging
    // leaves the second cell of each pair empty. The two Motors were apart before, so C12:C13
    // shows that grouping was worked out afresh after the sort.
    EXPECT_EQ(Column(Sheet(), 12, 17, col::Item),
              (std::vector<std::string>{"Motor", "", "Pump", "", "Seal", "Valve"}));
    EXPECT_EQ(Merged(Sheet()), (std::vector<std::string>{"C12:C13", "C14:C15"}));
    EXPECT_EQ(qelFMEA::m_Interface::GetIsGrouped(Sheet()), 1);
}

// Esc and the window's close button ask what Close does: a sheet grouped
// when the dialog opened is grouped again.
struct ClosingCase {
    const char* name;
    std::function<void(frm_Sort&)> close;
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class SortClosing : public SortTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(SortClosing, RegroupsASheetGroupedAtOpening) {
    fmea->GroupFMEA();
    const std::vector<std::string> grouped = Merged(Sheet());
    ASSERT_FALSE(grouped.empty());
    {
        frm_Sort dialog;
        // The dialog must really be shown, or the later check that it is no longer visible would
        // pass without any closing.
        dialog.show();
        ASSERT_EQ(Merged(Sheet()), std::vector<std::string>{});
        GetParam().close(dialog);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Merged(Sheet()), grouped);
    EXPECT_EQ(qelFMEA::m_Interface::GetIsGrouped(Sheet()), 1);
    EXPECT_TRUE(Reports().empty());
}

// The counterpart of the test above: closing must restore the state found at opening, not group in
// every case.
TEST_P(SortClosing, LeavesAnUngroupedSheetUngrouped) {
    {
        frm_Sort dialog;
        dialog.show();
        GetParam().close(dialog);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Merged(Sheet()), std::vector<std::string>{});
    EXPECT_EQ(qelFMEA::m_Interface::GetIsGrouped(Sheet()), 0);
}

// Escape is sent to the first list and not to the dialog, so it also checks that the key passes
// from the focused child up to the window.
INSTANTIATE_TEST_SUITE_P(
    Ways, SortClosing,
    ::testing::Values(ClosingCase{"CloseButton", [](frm_Sort& d) { d.but_Close->click(); }},
                      ClosingCase{"Escape", [](frm_Sort& d) { QTest::keyClick(d.dd_Rows[0], Qt::Key_Escape); }},
                      ClosingCase{"WindowCloseButton", [](frm_Sort& d) { d.close(); }}),
    [](const ::testing::TestParamInfo<ClosingCase>& i) { return std::string(i.param.name); });

TEST_F(SortTest, HeadersAreListedOnOneLine) {
    // The caption is changed before the names are read and the dialog is built. Its line break
    // must come out as a single space, both in the name list and in the list the user sees.
    Sheet().Cells(11, col::Cause).SetValue(qel::Variant(std::string("Cause of\nFailure")));
    const std::vector<std::string> names = qelFMEA::forms::SortKeyNames(Sheet());
    ASSERT_GT(names.size(), 7u);
    EXPECT_EQ(names[0], "(none)");
    EXPECT_EQ(names[col::Cause - col::Item + 1], "Cause of Failure");
    frm_Sort dialog;
    EXPECT_EQ(dialog.dd_Rows[2]->itemText(col::Cause - col::Item + 1), "Cause of Failure");
}

} // namespace
} // namespace fmeatest
