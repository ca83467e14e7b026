/*
 * Exercises the box service by asking for boxes and reading back who answered and with what.
 * Scripts, a fake presenter and the unattended list are tried alone and against each other,
 * including scripts that end out of order. The service's state is shared by the whole process, so
 * tests that look at the unattended list clear it first, and the presenter test puts the former
 * one back. Answers are mostly chosen to differ from the default button, so that a wrong answerer
 * shows up.
 */
#include "qel/msgbox.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel;

TEST(MsgBox, DefaultButtonFollowsGroupAndFlag) {
    struct Case {
        int buttons;
        int expected;
    };
    // In the last case the flag gives index 2 but the box has two buttons, so the first one,
    // vbYes, is the default.
    const Case cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbOK},
        {vbOKCancel | vbDefaultButton2, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, vbIgnore},
        {vbYesNoCancel | vbQuestion, vbYes},
        {vbYesNoCancel | vbDefaultButton3 | vbExclamation, vbCancel},
        {vbYesNo | vbDefaultButton2 | vbCritical, vbNo},
        {vbRetryCancel | vbDefaultButton2, vbCancel},
        {vbOKOnly | vbDefaultButton2, vbOK}, // the flag names a button the box lacks
        {vbYesNo | vbDefaultButton3, vbYes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msgbox::DefaultAnswer(c.buttons), c.expected) << c.buttons;
}

TEST(MsgBox, StyleSplitsIntoGroupAndIcon) {
    // The style is 3 + 48 + 256 = 307. Its low three bits give 3 and the mask 0x70 gives 48, so
    // neither part is disturbed by the default-button flag.
    const int style = vbYesNoCancel | vbExclamation | vbDefaultButton2;
    EXPECT_EQ(msgbox::ButtonGroup(style), vbYesNoCancel);
    EXPECT_EQ(msgbox::Icon(style), vbExclamation);
    EXPECT_EQ(msgbox::Answers(vbAbortRetryIgnore), (std::vector<int>{vbAbort, vbRetry, vbIgnore}));
}

TEST(MsgBox, ScriptAnswersInOrderAndRecordsEveryBox) {
    msgbox::Script script;
    // Each queuing call returns the script itself, which allows the chain; answers are used in the
    // order they were queued.
    script.Answer(vbNo).Answer(vbCancel);
    EXPECT_EQ(MsgBox("Delete the rows?", vbYesNo | vbQuestion, "Tavrin Warning"), vbNo);
    EXPECT_EQ(MsgBox("Save?", vbYesNoCancel, "Shapeview"), vbCancel);
    // queue used up: the default button answers
    EXPECT_EQ(MsgBox("Done", vbOKCancel | vbDefaultButton2), vbCancel);

    ASSERT_EQ(script.Count(), 3u);
    // This reference points into the script's own vector, so no further box may be shown while it
    // is in use, as growing the vector could move the records.
    const auto& first = script.Shown()[0];
    EXPECT_EQ(first.request.kind, msgbox::Kind::Message);
    EXPECT_EQ(first.request.prompt, "Delete the rows?");
    EXPECT_EQ(first.request.buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(first.request.title, "Tavrin Warning");
    EXPECT_FALSE(first.byDefault);
    EXPECT_TRUE(script.Last().byDefault);
    EXPECT_EQ(script.Last().answer, vbCancel);
    EXPECT_EQ(script.Pending(), 0u);
}

TEST(MsgBox, ScriptAnswersInputBoxes) {
    msgbox::Script script;
    script.Input("12.5").CancelInput();
    EXPECT_EQ(InputBox("Value?", "Proofwell", "1"), "12.5");
    // Cancel gives the empty text and not the default "1". The record's answer, checked below, is
    // what tells it from an empty entry.
    EXPECT_EQ(InputBox("Again?", "Proofwell", "1"), "");
    EXPECT_EQ(InputBox("Third?", "Proofwell", "7"), "7"); // no text queued: OK on the default
    ASSERT_EQ(script.Count(), 3u);
    EXPECT_EQ(script.Shown()[0].answer, vbOK);
    EXPECT_EQ(script.Shown()[1].answer, vbCancel);
    EXPECT_EQ(script.Shown()[2].request.defaultText, "7");
    EXPECT_TRUE(script.Shown()[2].byDefault);
}

TEST(MsgBox, MessageAndInputQueuesAreSeparate) {
    msgbox::Script script;
    // The text is queued first but the message box is shown first, so a single common queue would
    // hand over the wrong item.
    script.Input("abc").Answer(vbRetry);
    EXPECT_EQ(MsgBox("Retry?", vbRetryCancel | vbDefaultButton2), vbRetry);
    EXPECT_EQ(InputBox("Name?"), "abc");
}

TEST(MsgBox, InnerScriptTakesOverAndHandsBack) {
    msgbox::Script outer;
    outer.Answer(vbNo);
    {
        msgbox::Script inner;
        inner.Answer(vbCancel);
        // vbCancel comes from the inner queue; the outer script still holds vbNo, which must
        // remain unused until the block ends.
        EXPECT_EQ(MsgBox("a", vbYesNoCancel), vbCancel);
        EXPECT_EQ(inner.Count(), 1u);
    }
    EXPECT_EQ(MsgBox("b", vbYesNoCancel), vbNo);
    EXPECT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Last().request.prompt, "b");
}

// A test that swaps in a fresh script makes the new one first, then ends the
// old: nothing of either may answer once both have ended.
TEST(MsgBox, ReplacedScriptsLeaveNobodyAnsweringOnceEnded) {
    msgbox::ClearUnattended();
    auto boxes = std::make_unique<msgbox::Script>();
    for (int answer : {vbYes, vbNo, vbCancel}) {
        // The new script is constructed before the assignment destroys the old one, so the old
        // script is unhooked from behind the newer one and not from the head of the chain.
        boxes = std::make_unique<msgbox::Script>();
        boxes->Answer(answer);
        EXPECT_EQ(MsgBox("Again?", vbYesNoCancel), answer);
        EXPECT_EQ(boxes->Count(), 1u);
    }
    boxes.reset();
    // With the chain empty the box falls to the default, the second button vbNo, and lands in the
    // unattended list.
    EXPECT_EQ(MsgBox("After", vbYesNo | vbDefaultButton2), vbNo);
    ASSERT_EQ(msgbox::Unattended().size(), 1u);
    EXPECT_EQ(msgbox::Unattended().front().request.prompt, "After");
    msgbox::ClearUnattended();
}

// Scripts may end in any order: the newest still alive answers, and nobody
// once all have ended.
TEST(MsgBox, ScriptsEndingInAnyOrderHandBackToTheNewestAlive) {
    // Must start sorted, because next_permutation stops once it wraps round to the sorted order;
    // this way all six orders are tried.
    std::array<std::size_t, 3> order = {0, 1, 2};
    do {
        const std::string orderText =
            std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        msgbox::ClearUnattended();
        std::array<std::unique_ptr<msgbox::Script>, 3> scripts;
        std::array<std::size_t, 3> answered = {};
        // Scripts are made in index order, so the highest index still alive is the newest and the
        // one expected to answer.
        for (auto& s : scripts)
            s = std::make_unique<msgbox::Script>();
        for (std::size_t ending : order) {
            scripts[ending].reset();
            MsgBox("Who?");
            const auto newest =
                std::find_if(scripts.rbegin(), scripts.rend(), [](const auto& s) { return s != nullptr; });
            // Turns the reverse iterator into an index. If script 2 has ended and script 1 is
            // alive, rend minus newest is 2, and subtracting 1 gives index 1. When none is left,
            // nothing is counted.
            if (newest != scripts.rend()) ++answered[static_cast<std::size_t>(scripts.rend() - newest) - 1];
            for (std::size_t i = 0; i < 3; ++i) {
                if (scripts[i]) {
                    EXPECT_EQ(scripts[i]->Count(), answered[i]) << orderText << ", script " << i;
                }
            }
        }
        // Of the three boxes in a round, only the one shown after the last script ended has nobody
        // to answer it.
        EXPECT_EQ(msgbox::Unattended().size(), 1u) << orderText;
    } while (std::next_permutation(order.begin(), order.end()));
    msgbox::ClearUnattended();
}

TEST(MsgBox, LastOfEmptyScriptRaises) {
    msgbox::Script script;
    try {
        (void)script.Last();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), vb::SubscriptOutOfRange);
    }
}

// Gives fixed answers and keeps the requests it saw. vbRetry is not the default of the abort,
// retry, ignore box used below, so getting it back proves that the presenter was asked.
class FakePresenter : public msgbox::Presenter {
public:
    int ShowMessage(const msgbox::Request& box) override {
        seen.push_back(box);
        return vbRetry;
    }
    std::optional<std::string> ShowInput(const msgbox::Request& box) override {
        seen.push_back(box);
        return std::nullopt;
    }
    std::vector<msgbox::Request> seen;
};

TEST(MsgBox, PresenterShowsWhenNoScriptAndScriptTakesPrecedence) {
    FakePresenter presenter;
    // The former presenter is kept so that it can be put back at the end; the fake is a local
    // object and must not stay installed after the test.
    msgbox::Presenter* before = msgbox::SetPresenter(&presenter);
    EXPECT_EQ(MsgBox("Disk?", vbAbortRetryIgnore, "T"), vbRetry);
    EXPECT_EQ(InputBox("Name?", "T", "x"), ""); // cancelled
    ASSERT_EQ(presenter.seen.size(), 2u);
    EXPECT_EQ(presenter.seen[1].kind, msgbox::Kind::Input);
    EXPECT_EQ(presenter.seen[1].defaultText, "x");
    {
        msgbox::Script script;
        script.Answer(vbIgnore);
        EXPECT_EQ(MsgBox("Disk?", vbAbortRetryIgnore, "T"), vbIgnore);
    }
    // Still two requests: the scripted box never reached the presenter.
    EXPECT_EQ(presenter.seen.size(), 2u);
    EXPECT_EQ(msgbox::SetPresenter(before), &presenter);
}

TEST(MsgBox, UnattendedBoxesTakeTheDefaultAndAreKept) {
    // Boxes left by earlier tests would otherwise upset the counts below.
    msgbox::ClearUnattended();
    EXPECT_EQ(MsgBox("Overwrite?", vbYesNo | vbDefaultButton2, "Warn"), vbNo);
    EXPECT_EQ(InputBox("Count?", "Warn", "3"), "3");
    // This is a snapshot, so the boxes shown further down do not change it.
    const auto kept = msgbox::Unattended();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].request.prompt, "Overwrite?");
    EXPECT_EQ(kept[0].answer, vbNo);
    EXPECT_TRUE(kept[0].byDefault);
    EXPECT_EQ(kept[1].text, "3");

    // Together with the two boxes above, 252 are recorded. The oldest 52 drop out, which leaves
    // n50 to n249.
    for (int i = 0; i < 250; ++i)
        MsgBox("n" + std::to_string(i));
    const auto capped = msgbox::Unattended();
    ASSERT_EQ(capped.size(), 200u);
    EXPECT_EQ(capped.back().request.prompt, "n249");
    msgbox::ClearUnattended();
    EXPECT_TRUE(msgbox::Unattended().empty());
}

} // namespace
