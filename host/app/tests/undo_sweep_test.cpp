// Every command kind of the window, in random sequences over workbooks of
// other programs, undone and redone: each save equals, part by part, the save
// at that point. A few fixed sequences run here; the sweep beside the
// benchmarks (bench/workbench/undo-sweep) runs a thousand and more through
// the same test, chosen by its environment:
//   QEL_UNDO_SWEEP=N [QEL_UNDO_SWEEP_FIRST=S]  sequences S to S+N-1, the fixtures in turn
//   QEL_UNDO_SWEEP_REPORT=FILE                   what each sequence gave, a line each
//   QEL_UNDO_SWEEP_TRIALS=T                      replays to shorten each fault (24)
//   QEL_UNDO_REPLAY=FILE                         gives a sequence a fault printed again
#include "undo_sweep.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace windowtest::sweep {
namespace {

struct Sequence {
    Fixture fixture{};
    unsigned seed = 0;
    std::string replay{}; // a file of steps to give again instead
};

void PrintTo(const Sequence& s, std::ostream* out) {
    *out << (s.replay.empty() ? Name(s.fixture) + " seed " + std::to_string(s.seed) : s.replay);
}

long FromEnvironment(const char* name, long otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : otherwise;
}

std::vector<Sequence> Sequences() {
    if (const char* file = std::getenv("QEL_UNDO_REPLAY"); file && *file) return {{{}, 0, file}};
    const std::vector<Fixture>& fixtures = Fixtures();
    std::vector<Sequence> list;
    if (const long count = FromEnvironment("QEL_UNDO_SWEEP", 0); count > 0) {
        const long first = FromEnvironment("QEL_UNDO_SWEEP_FIRST", 1);
        for (long i = first; i < first + count; ++i)
            list.push_back({fixtures[static_cast<size_t>(i) % fixtures.size()], static_cast<unsigned>(i)});
        return list;
    }
    // A colleague's workbook of each writer and the one whose rules read
    // other sheets, with the method worksheets.
    for (const auto& [file, methods, seed] :
         {std::tuple{"lo_colleague.xlsx", false, 1u}, {"openpyxl_colleague.xlsx", false, 2u},
          {"xlsxwriter_colleague.xlsx", false, 3u}, {"host/app/tests/data/cross_sheet_rules.xlsx", true, 4u}})
        list.push_back({{file, methods}, seed});
    return list;
}

// The steps as QEL_UNDO_REPLAY reads them: the fixture, then an action a line.
std::string Steps(const Fixture& fixture, const std::vector<Action>& actions) {
    std::string out = "fixture: " + Name(fixture) + "\n";
    for (const Action& a : actions)
        out += Show(a) + "\n";
    return out;
}

std::optional<std::pair<Fixture, std::vector<Action>>> ReadSteps(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line.rfind("fixture: ", 0) != 0) return std::nullopt;
    std::optional<Fixture> fixture;
    for (const Fixture& f : Fixtures())
        if (Name(f) == line.substr(9)) fixture = f;
    if (!fixture) return std::nullopt;
    std::vector<Action> actions;
    while (std::getline(in, line))
        if (!line.empty()) {
            std::optional<Action> a = ParseAction(line);
            if (!a) return std::nullopt;
            actions.push_back(*a);
        }
    return std::pair{*fixture, actions};
}

std::string Describe(const Divergence& d) {
    std::string out = std::string(Text(d.fault)) + ": " + d.kind;
    if (!d.message.empty()) out += "\n  the message: " + d.message;
    if (!d.part.empty()) out += "\n  the first part that differs: " + d.part;
    for (size_t i = 0; i < d.lines.size() && i < 16; ++i)
        out += "\n    " + d.lines[i];
    if (d.lines.size() > 16) out += "\n    (" + std::to_string(d.lines.size() - 16) + " lines more)";
    return out;
}

// One line a fact, tab-separated, for the sweep's counts.
void Report(const Sequence& s, const Outcome& out, const std::vector<std::pair<Divergence, std::string>>& shortest) {
    const char* file = std::getenv("QEL_UNDO_SWEEP_REPORT");
    if (!file || !*file) return;
    std::ofstream report(file, std::ios::app);
    const std::string where = Name(s.fixture) + "\t" + std::to_string(s.seed);
    report << "sequence\t" << where << "\t" << out.actions.size() << "\t" << out.divergences.size() << "\t"
           << out.unaccounted << "\t" << out.dismissed.size() << "\n";
    for (const std::string& dialog : out.dismissed)
        report << "dismissed\t" << where << "\t" << dialog << "\n";
    for (const auto& [kind, c] : out.kinds)
        report << "kind\t" << where << "\t" << kind << "\t" << c.given << "\t" << c.changed << "\t" << c.undone
               << "\t" << c.redone << "\n";
    for (const auto& [d, steps] : shortest) {
        std::string oneLine = steps;
        for (size_t at = 0; (at = oneLine.find('\n', at)) != std::string::npos;)
            oneLine.replace(at, 1, " ;; ");
        report << "fault\t" << where << "\t" << d.kind << "\t" << Text(d.fault) << "\t" << d.part << "\t"
               << oneLine << "\t" << (d.lines.empty() ? d.message : d.lines.front()) << "\n";
    }
}

class UndoEveryCommand : public SweepTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(UndoEveryCommand, EachSaveUndoneAndRedoneIsTheSaveAtThatPoint) {
    const Sequence& s = GetParam();
    if (!s.replay.empty()) {
        const auto steps = ReadSteps(s.replay);
        ASSERT_TRUE(steps) << "cannot read " << s.replay;
        const Outcome out = Replay(steps->first, steps->second);
        for (const Divergence& d : out.divergences)
            ADD_FAILURE() << Describe(d) << "\n  at step " << d.action + 1;
        return;
    }
    OpenFixture(s.fixture);
    const Outcome out = RunRandom(s.seed);
    EXPECT_FALSE(out.actions.empty());
    // Each fault once, told by the fewest steps found that still show it.
    std::vector<std::pair<Divergence, std::string>> shortest;
    const int trials = static_cast<int>(FromEnvironment("QEL_UNDO_SWEEP_TRIALS", 24));
    for (const Divergence& d : out.divergences) {
        if (std::any_of(shortest.begin(), shortest.end(), [&](const auto& seen) { return seen.first.SameAs(d); }))
            continue;
        const std::string steps = Steps(s.fixture, Minimise(s.fixture, out, d, trials));
        shortest.emplace_back(d, steps);
        ADD_FAILURE() << Describe(d) << "\nin " << Name(s.fixture) << ", seed " << s.seed
                      << "; the steps (QEL_UNDO_REPLAY=FILE gives them again):\n"
                      << steps;
    }
    Report(s, out, shortest);
}

// A refusal is no step, told by a box (a method worksheet's protection
// refusing a row height) or by nothing (the height's box left empty). Each
// follows a command of its kind, which leaves Undo's name as it was; Undo
// takes back the two heights set, and then nothing is left.
class UndoSweepRefusals : public SweepTest {};

TEST_F(UndoSweepRefusals, AreNoStepsToUndo) {
    std::vector<Action> actions;
    for (const char* line : {"row-height | Limits | A2 |  | 40", "row-height | House | D9 |  | 22.5",
                             "row-height | Limits | A3 |  | 30", "row-height | Limits | A3 |  | ", "undo", "undo",
                             "undo"}) {
        const std::optional<Action> action = ParseAction(line);
        ASSERT_TRUE(action) << line;
        actions.push_back(*action);
    }
    const Outcome out = Replay({"host/app/tests/data/cross_sheet_rules.xlsx", true}, actions);
    for (const Divergence& d : out.divergences)
        ADD_FAILURE() << Describe(d) << "\n  at step " << d.action + 1;
    const KindCount& heights = out.kinds.at("row-height");
    EXPECT_EQ(heights.given, 4);
    EXPECT_EQ(heights.changed, 2);
    EXPECT_EQ(heights.undone, 2);
    EXPECT_FALSE(Undo()->isEnabled()) << "a step left that the sweep did not count";
}

INSTANTIATE_TEST_SUITE_P(Sequences, UndoEveryCommand, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& p) {
                             if (!p.param.replay.empty()) return std::string("replay");
                             std::string name = std::filesystem::path(p.param.fixture.file).stem().string() +
                                                (p.param.fixture.methods ? "_methods" : "") + "_" +
                                                std::to_string(p.param.seed);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace windowtest::sweep
