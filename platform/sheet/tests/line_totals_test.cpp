// The sums of line sizes that place rows and columns: lines set, hidden,
// inserted and deleted in any order leave them as a plain list of the lines
// would give them, exactly, with few lines of their own far apart and with
// many close together.
#include "store/line_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace linetotals {
namespace {

using qelxl::detail::LineTotals;

// A plain list of the lines with a size of their own: by line, their points.
struct Plain {
    std::map<long, double> lines;
    void Set(long line, double p, bool own) {
        if (own)
            lines[line] = p;
        else
            lines.erase(line);
    }
    long Last() const { return lines.empty() ? 0 : lines.rbegin()->first; }
    // Lines from `first` on move by `by`; those from..from - by - 1 go first when by < 0.
    void Move(long first, long by) {
        std::map<long, double> moved;
        for (const auto& [line, p] : lines)
            if (line < first + std::min(by, 0L))
                moved[line] = p;
            else if (line >= first)
                moved[line + by] = p;
        lines = std::move(moved);
    }
    LineTotals::Sum Upto(long line) const {
        LineTotals::Sum s;
        for (const auto& [l, p] : lines)
            if (l <= line) {
                s.points += LineTotals::ToUnits(p);
                ++s.own;
            }
        return s;
    }
};

struct Layout {
    const char* name;
    long reach;  // lines are set within 1..reach
    int lines;   // how many are set at first
    int edits;
};

class LineTotalsAgree : public ::testing::TestWithParam<Layout> {};

TEST_P(LineTotalsAgree, WithAPlainListAfterEveryEdit) {
    const Layout& c = GetParam();
    std::mt19937 rng(2026);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    const double sizes[] = {14.3, 0.1, 409, 12.75, 1.0 / 3};
    LineTotals totals;
    Plain plain;
    auto set = [&] {
        const long line = pick(1, c.reach);
        const bool hidden = pick(0, 3) == 0;
        const double p = hidden ? 0 : sizes[pick(0, 4)];
        totals.Set(line, p, true);
        plain.Set(line, p, true);
    };
    for (int i = 0; i < c.lines; ++i)
        set();
    for (int e = 0; e < c.edits; ++e) {
        const long end = plain.Last() + pick(0, 3);
        std::string what;
        switch (pick(0, 3)) {
        case 0: {
            const long first = pick(1, c.reach), count = pick(1, 40);
            totals.Insert(first, count, end);
            if (first <= end) plain.Move(first, count);
            what = "insert " + std::to_string(count) + " at " + std::to_string(first);
            break;
        }
        case 1: {
            const long first = pick(1, c.reach), last = first + pick(0, 40);
            totals.Delete(first, last, end);
            if (first <= end) plain.Move(std::min(last, end) + 1, first - std::min(last, end) - 1);
            what = "delete " + std::to_string(first) + ".." + std::to_string(last);
            break;
        }
        case 2: {
            const long line = pick(1, c.reach);
            totals.Set(line, 0, false);
            plain.Set(line, 0, false);
            what = "clear " + std::to_string(line);
            break;
        }
        default:
            set();
            what = "set";
        }
        // Every line that has a size of its own and its neighbours, and a few others.
        std::vector<long> probes = {0, 1, c.reach, plain.Last() + 50};
        for (const auto& [line, p] : plain.lines)
            probes.insert(probes.end(), {line - 1, line, line + 1});
        for (long line : probes) {
            const LineTotals::Sum want = plain.Upto(line), got = totals.Upto(line);
            ASSERT_EQ(got.own, want.own) << "line " << line << " after edit " << e << ": " << what;
            ASSERT_TRUE(got.points == want.points) << "line " << line << " after edit " << e << ": " << what;
        }
    }
}

const Layout kLayouts[] = {
    {"FewLinesFarApart", 1000000, 12, 150},
    {"ManyLinesCloseTogether", 400, 300, 150},
    {"SomeOfEach", 5000, 60, 150},
};

INSTANTIATE_TEST_SUITE_P(Layouts, LineTotalsAgree, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

} // namespace
} // namespace linetotals
