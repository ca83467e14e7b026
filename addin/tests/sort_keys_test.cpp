#include "fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/SortKeys.h"

#include <functional>

namespace {

using namespace qelTavrin3;
using addintest::AddinTest;
using Keys = std::vector<std::string>;

// A worksheet of one kind with its counts, prepared as the user left it.
struct KeyCase {
    const char* name;
    WorksheetType kind;
    long rows, columns;
    std::function<void(qelxl::Worksheet&)> prepare;
    m_Sort::KeyLists expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kCriteria = " Criteria Sort Key(s) and Direction:";
const char* const kOptions = "Options Sort Key and Direction:";
const Keys kMatrixRows{"(none)", "Number", "Description", "Importance"};

// A QFD of four Hows and ten Whats: headings in their rows; What column 9 and
// column 16 hidden, How rows 23 (USL) and 27 (Direction) hidden.
void QfdWithHiddenColumnsAndRows(qelxl::Worksheet& ws) {
    ws.Cells(8, 9).SetValue(std::string("Importance"));
    for (long c = 14; c <= 19; ++c)
        ws.Cells(7, c).SetValue("Heading " + std::to_string(c));
    for (long c = 25; c <= 29; ++c)
        ws.Cells(8, c).SetValue("Heading " + std::to_string(c));
    ws.Cells(8, 25).SetValue(2.5); // a number shows as the worksheet displays it
    ws.Columns(9).SetHidden(true);
    ws.Columns(16).SetHidden(true);
    ws.Rows(23).SetHidden(true);
    ws.Rows(27).SetHidden(true);
}

class SortKeyLists : public AddinTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SortKeyLists, FollowTheKindAndWhatTheWorksheetShows) {
    const KeyCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(c.kind, "Sheet");
    if (c.prepare) c.prepare(ws);
    EXPECT_EQ(m_Sort::ReadKeyLists(ws, c.kind, c.rows, c.columns), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SortKeyLists,
    ::testing::Values(
        KeyCase{
            "TOPSIS",
            qelTOPSIS,
            3,
            2,
            {},
            {kCriteria, kMatrixRows, true, kOptions, Keys{"(none)", "Number", "Description", "Score"}, 241}},
        KeyCase{"Pugh",
                qelPugh,
                3,
                2,
                {},
                {kCriteria, kMatrixRows, true, kOptions,
                 Keys{"(none)", "Number", "Description", "Score (Sum of Better)", "Score (Sum of Same)",
                      "Score (Sum of Worse)"},
                 241}},
        KeyCase{"Qel",
                qelQELMatrix,
                3,
                2,
                {},
                {kCriteria, Keys{"(none)", "Number", "Description", "Importance", "LSL", "Target", "USL"},
                 true, kOptions, Keys{"(none)", "Number", "Description", "Score"}, 241}},
        KeyCase{
            "QFDHiddenColumnsAndRows",
            qelQFD,
            10,
            4,
            QfdWithHiddenColumnsAndRows,
            {" What Sort Key(s) and Direction:",
             Keys{"(none)", "Number", "Description", "Heading 14", "Heading 15", "Heading 17", "Heading 18",
                  "Heading 19", "2.5", "Heading 26", "Heading 27", "Heading 28", "Heading 29"},
             true, "How Sort Key and Direction:",
             Keys{"(none)", "Number", "Description", "Absolute Technical Weight", "Relative Technical Weight",
                  "Technical Importance", "Target", "LSL", "Units"},
             243}},
        KeyCase{"AHP",
                qelAHP,
                3,
                3,
                {},
                {" Item Sort Key(s) and Direction:",
                 Keys{"(none)", "Description", "Row Total", "Relative Importance", "Scaled Importance"},
                 false, "", Keys{}, 240}},
        KeyCase{"WhatImportanceRelativeHidden",
                qelWhatImportance,
                4,
                4,
                [](qelxl::Worksheet& ws) { ws.Columns(4 + 11).SetHidden(true); },
                {" What Sort Key(s) and Direction:",
                 Keys{"(none)", "Description", "Row Total", "QFD Importance"}, false, "", Keys{}, 242}},
        KeyCase{"CriterionImportanceScaledByColumnCPlus13",
                qelCriterionImportance,
                2,
                2,
                [](qelxl::Worksheet& ws) { ws.Columns(2 + 10).SetHidden(true); },
                {kCriteria, Keys{"(none)", "Description", "Relative Importance", "Scaled Importance"}, false,
                 "", Keys{}, 240}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace

namespace {

using qelTavrin3::m_Sort::FrameState;
using qelTavrin3::m_Sort::KeyState;

// Key: position, list enabled, direction enabled, ascending set, arrows.
constexpr KeyState Key(int position, bool list, bool direction, bool ascending, bool up, bool down) {
    return {position, list, direction, ascending, up, down};
}

TEST(SortKeyRule, TheDialogOpensOnTheThirdEntryAscendingWithTheLaterKeysWaiting) {
    FrameState frame;
    ASSERT_TRUE(qelTavrin3::m_Sort::OpeningState(frame, 4));
    EXPECT_EQ(frame.keys[0], Key(2, true, true, true, true, false));
    EXPECT_EQ(frame.keys[1], Key(0, true, false, true, false, false));
    EXPECT_EQ(frame.keys[2], Key(0, false, false, true, false, false));
    EXPECT_TRUE(frame.sortEnabled);

    FrameState shortList;
    EXPECT_FALSE(qelTavrin3::m_Sort::OpeningState(shortList, 2));
    EXPECT_EQ(shortList.keys[0].position, 0);
    EXPECT_FALSE(shortList.keys[1].listEnabled);
    EXPECT_FALSE(shortList.sortEnabled);
}

// A change of one key on a frame in a given state.
struct RuleCase {
    const char* name;
    FrameState before;
    int key;
    int position; // the key's new position
    FrameState after;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class SortKeyRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SortKeyRules, TieTheThreeKeysOfAFrame) {
    const RuleCase& c = GetParam();
    FrameState frame = c.before;
    frame.keys[c.key].position = c.position;
    qelTavrin3::m_Sort::KeyRule(frame, c.key);
    EXPECT_EQ(frame, c.after);
}

const KeyState kChosenUp = Key(1, true, true, true, true, false);
const KeyState kChosenDown = Key(3, true, true, false, false, true);

INSTANTIATE_TEST_SUITE_P(
    Changes, SortKeyRules,
    ::testing::Values(
        // Later keys are disabled but keep their entries and directions; Sort stays on.
        RuleCase{"FirstToNoneKeepsTheLaterEntries",
                 {{Key(2, true, true, true, true, false), kChosenUp, kChosenDown}, true},
                 0,
                 0,
                 {{Key(0, true, true, true, true, false), Key(1, false, false, true, false, false),
                   Key(3, false, false, false, false, false)},
                  true}},
        // The next list opens; its direction waits for its own choice.
        RuleCase{
            "SecondChosenOpensOnlyTheThirdList",
            {{kChosenUp, Key(0, true, false, true, false, false), Key(1, false, false, true, false, false)},
             true},
            1,
            2,
            {{kChosenUp, Key(2, true, true, true, true, false), Key(1, true, false, true, false, false)},
             true}},
        RuleCase{"AllNoneDisablesSort",
                 {{Key(1, true, true, true, true, false), Key(0, true, false, true, false, false),
                   Key(0, false, false, true, false, false)},
                  true},
                 0,
                 0,
                 {{Key(0, true, true, true, true, false), Key(0, false, false, true, false, false),
                   Key(0, false, false, true, false, false)},
                  false}},
        // Typed text selects no entry yet counts as a key.
        RuleCase{"TypedTextCountsAsAKey",
                 {{Key(0, true, true, true, false, false), Key(0, false, false, true, false, false),
                   Key(0, false, false, true, false, false)},
                  false},
                 0,
                 -1,
                 {{Key(-1, true, true, true, true, false), Key(0, true, false, true, false, false),
                   Key(0, false, false, true, false, false)},
                  true}},
        // Descending shows its own arrow and leaves the other as it was.
        RuleCase{
            "DescendingShowsTheUpArrow",
            {{kChosenUp, Key(0, true, false, false, false, false), Key(0, false, false, true, false, false)},
             true},
            1,
            4,
            {{kChosenUp, Key(4, true, true, false, false, true), Key(0, true, false, true, false, false)},
             true}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
