#include "store/line_totals.h"

#include "qel/sheet/types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace qelxl::detail {

namespace {
// The lowest set bit: node j sums lines j - Low(j) + 1 .. j.
std::size_t Low(std::size_t j) {
    return j & (~j + 1);
}
constexpr int kUnitBits = 80;
} // namespace

double WidthPoints(double characters) {
    if (characters <= 0) return 0;
    // Seven pixels per character of the standard font plus five of padding, at 96
    // dpi.
    double px = std::floor(characters * 7 + 0.4921875) + 5;
    return px * 0.75;
}

LineTotals::Units LineTotals::ToUnits(double points) {
    return static_cast<Units>(std::nearbyint(std::ldexp(points, kUnitBits)));
}

double LineTotals::ToPoints(Units units) {
    return std::ldexp(static_cast<double>(units), -kUnitBits);
}

LineTotals::Sum LineTotals::Upto(long line) const {
    Sum s;
    if (line < 1) return s;
    for (std::size_t j = std::min(static_cast<std::size_t>(line), points_.size() - 1); j > 0; j -= Low(j)) {
        s.points += pointSums_[j];
        s.own += ownSums_[j];
    }
    return s;
}

void LineTotals::Set(long line, double points, bool own) {
    const auto i = static_cast<std::size_t>(line);
    if (i >= points_.size()) {
        if (!own) return; // past the table every line has the standard size
        const std::size_t had = points_.size();
        Reserve(i);
        pointSums_.resize(points_.size(), 0);
        ownSums_.resize(points_.size(), 0);
        // Nodes of the new lines hold the old ones below them.
        for (std::size_t j = had; j < points_.size(); ++j)
            Node(j);
    }
    if (!own) points = 0;
    if (points_[i] == points && own_[i] == own) return;
    points_[i] = points;
    own_[i] = own ? 1 : 0;
    for (std::size_t j = i; j < points_.size(); j += Low(j))
        Node(j);
}

void LineTotals::Insert(long first, long count, long end) {
    if (first <= end && count > 0) Move(first, end, count);
}

void LineTotals::Delete(long first, long last, long end) {
    last = std::min(last, end);
    if (first <= last) Move(last + 1, end, first - last - 1);
}

void LineTotals::Move(long from, long to, long by) {
    const long size = static_cast<long>(points_.size());
    const long lo = std::max(1L, std::min(from, from + by));
    to = std::min(to, size - 1); // past the table no line has a size
    const long hi = std::min(std::max(to, to + by), size - 1);
    if (lo > hi) return;
    const long own = Upto(hi).own - Upto(lo - 1).own;
    if (own == 0) return;
    // Few lines of their own among many: each taken out and put back in its
    // new place, a few steps each. Otherwise the tables move whole, and the
    // nodes from the first line touched on are summed again.
    const long steps = 2 * static_cast<long>(std::bit_width(static_cast<std::size_t>(size)));
    if (own * steps < size - lo) {
        std::vector<std::pair<long, double>> moved;
        for (long line = lo; line <= hi; ++line) {
            // The next line of its own: a walk down the tree, not along the lines.
            long k = Upto(line - 1).own + 1, at = 0;
            for (long step = static_cast<long>(std::bit_floor(static_cast<std::size_t>(size - 1))); step > 0;
                 step >>= 1)
                if (at + step < size && ownSums_[static_cast<std::size_t>(at + step)] < k) {
                    at += step;
                    k -= ownSums_[static_cast<std::size_t>(at)];
                }
            line = at + 1;
            if (line > hi) break;
            moved.emplace_back(line, points_[static_cast<std::size_t>(line)]);
        }
        for (const auto& [line, points] : moved)
            Set(line, 0, false);
        for (const auto& [line, points] : moved)
            if (line >= from && line <= to) Set(line + by, points, true);
        return;
    }
    if (by > 0) Reserve(static_cast<std::size_t>(to + by));
    const auto at = [](long line) { return static_cast<std::ptrdiff_t>(line); };
    if (from <= to) {
        if (by > 0) {
            std::move_backward(points_.begin() + at(from), points_.begin() + at(to + 1), points_.begin() + at(to + by + 1));
            std::move_backward(own_.begin() + at(from), own_.begin() + at(to + 1), own_.begin() + at(to + by + 1));
        } else {
            std::move(points_.begin() + at(from), points_.begin() + at(to + 1), points_.begin() + at(from + by));
            std::move(own_.begin() + at(from), own_.begin() + at(to + 1), own_.begin() + at(from + by));
        }
    }
    // The lines the move left: before the moved ones, or after them.
    const long clearFrom = by > 0 ? from : std::max(lo, std::max(to + by + 1, from + by));
    const long clearTo = by > 0 ? std::min(from + by - 1, to + by) : to;
    for (long line = clearFrom; line <= clearTo; ++line) {
        points_[static_cast<std::size_t>(line)] = 0;
        own_[static_cast<std::size_t>(line)] = 0;
    }
    pointSums_.resize(points_.size(), 0);
    ownSums_.resize(points_.size(), 0);
    for (std::size_t j = static_cast<std::size_t>(lo); j < points_.size(); ++j)
        Node(j);
}

void LineTotals::Reserve(std::size_t line) {
    if (line < points_.size()) return;
    // Doubling, so that lines set one after another down the sheet grow the
    // tables a few times only, and a line moved a little further down does
    // not grow them again; never past the sheet's last row.
    constexpr std::size_t kMost = static_cast<std::size_t>(kMaxRows) + 1;
    const std::size_t size = std::max(line + 1, std::min(std::max(2 * points_.size(), std::bit_ceil(line + 1)), kMost));
    points_.resize(size, 0.0);
    own_.resize(size, 0);
}

void LineTotals::Node(std::size_t j) {
    // The nodes below j cover lines j - Low(j) + 1 .. j - 1, largest first.
    Units points = ToUnits(points_[j]);
    int32_t own = own_[j];
    for (std::size_t k = Low(j) >> 1; k > 0; k >>= 1) {
        points += pointSums_[j - k];
        own += ownSums_[j - k];
    }
    pointSums_[j] = points;
    ownSums_[j] = own;
}

} // namespace qelxl::detail
