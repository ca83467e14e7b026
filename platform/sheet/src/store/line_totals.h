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
// size leaves it as it is. Points are summed as whole multiples of 2^-80 of a
// point, which hold every size a line takes (to 1E-8 of a point) and whose
// sums are exact in any order: a hidden stretch's sum is 0 however long, its
// lines share one start, and a height set and set back leaves the sums as
// they were.
class LineTotals {
public:
    __extension__ typedef __int128 Units;
    static Units ToUnits(double points);
    static double ToPoints(Units units);
    struct Sum {
        Units points = 0; // of the shown lines with a size of their own
        long own = 0;     // lines with a size of their own, or hidden
    };
    // Lines 1..line.
    Sum Upto(long line) const;
    // A line's own points (none when hidden) and whether it is off the
    // standard size (a size of its own, or hidden).
    void Set(long line, double points, bool own);
    // Lines inserted before `first`, or first..last deleted; the lines after
    // them up to `end` move (lines past `end` hold nothing). Costs what the
    // lines with a size of their own that move cost, or at most what the lines
    // from `first` on do.
    void Insert(long first, long count, long end);
    void Delete(long first, long last, long end);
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
        pointSums_.assign(points_.size(), 0);
        ownSums_.assign(points_.size(), 0);
        for (std::size_t j = 1; j < points_.size(); ++j)
            Node(j);
    }

private:
    // Lines from..to move by `by`; lines from + by .. from - 1 (those an
    // upward move passes over) are left without a size.
    void Move(long from, long to, long by);
    void Reserve(std::size_t line); // the value tables reach `line`
    void Node(std::size_t j);       // node j summed again
    // By line; index 0 is unused.
    std::vector<double> points_{0.0};
    std::vector<Units> pointSums_{0};
    std::vector<uint8_t> own_{0};
    std::vector<int32_t> ownSums_{0};
};

} // namespace qelxl::detail
