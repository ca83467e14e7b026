#include "store/line_totals.h"

#include <algorithm>
#include <cmath>

namespace qelxl::detail {

namespace {
// The lowest set bit: node j sums lines j - Low(j) + 1 .. j.
std::size_t Low(std::size_t j) {
    return j & (~j + 1);
}
} // namespace

double WidthPoints(double characters) {
    if (characters <= 0) return 0;
    // Seven pixels per character of the standard font plus five of padding, at 96
    // dpi.
    double px = std::floor(characters * 7 + 0.4921875) + 5;
    return px * 0.75;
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
        pointSums_.resize(points_.size(), 0.0);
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

void LineTotals::Reserve(std::size_t line) {
    if (line < points_.size()) return;
    // Doubling, so that lines set one after another down the sheet grow the
    // tables a few times only.
    const std::size_t size = std::max(line + 1, 2 * points_.size());
    points_.resize(size, 0.0);
    own_.resize(size, 0);
}

void LineTotals::Node(std::size_t j) {
    // The nodes below j cover lines j - Low(j) + 1 .. j - 1, largest first.
    double points = points_[j];
    int32_t own = own_[j];
    for (std::size_t k = Low(j) >> 1; k > 0; k >>= 1) {
        points += pointSums_[j - k];
        own += ownSums_[j - k];
    }
    pointSums_[j] = points;
    ownSums_[j] = own;
}

} // namespace qelxl::detail
