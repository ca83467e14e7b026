// Sums over a sheet's rows (or columns) for where a line starts: far down a
// sheet whose rows all carry a height, a row's top costs a few steps, not a
// walk over every row above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelxl::detail {

// Points of a column width given in characters of the standard font.
double WidthPoints(double characters);

// A Fenwick tree over logical lines of the points each line has of its own
// and of how many lines have a size of their own or are hidden. Lines without
// one take the standard size, which the tree does not hold, so a new standard
// size leaves it as it is. A node is summed again from its line and the nodes
// below it rather than adjusted by the difference, so the sums depend only on
// the sizes held now: a height set and set back leaves them bit for bit.
class LineTotals {
public:
    struct Sum {
        double points = 0; // of the shown lines with a size of their own
        long own = 0;      // lines with a size of their own, or hidden
    };
    // Lines 1..line.
    Sum Upto(long line) const;
    // A line's own points (none when hidden) and whether it is off the
    // standard size (a size of its own, or hidden).
    void Set(long line, double points, bool own);
    // Starts again from the lines each(put) puts, in any order:
    // put(line, points, own).
    template <class F> void Rebuild(F&& each) {
        points_.assign(1, 0.0);
        own_.assign(1, 0);
        each([this](long line, double points, bool own) {
            if (!own) return;
            Reserve(static_cast<std::size_t>(line));
            points_[static_cast<std::size_t>(line)] = points;
            own_[static_cast<std::size_t>(line)] = 1;
        });
        pointSums_.assign(points_.size(), 0.0);
        ownSums_.assign(points_.size(), 0);
        for (std::size_t j = 1; j < points_.size(); ++j)
            Node(j);
    }

private:
    void Reserve(std::size_t line); // the value tables reach `line`
    void Node(std::size_t j);       // node j summed again
    // By line; index 0 is unused.
    std::vector<double> points_{0.0}, pointSums_{0.0};
    std::vector<uint8_t> own_{0};
    std::vector<int32_t> ownSums_{0};
};

} // namespace qelxl::detail
