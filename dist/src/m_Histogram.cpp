#include "qeldist/m_Histogram.h"

#include "family_support.h"

#include "qel/error.h"
#include "qel/index.h"
#include "qel/rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qeldist::m_Histogram {

using namespace detail;

namespace {

Table ZeroTable() {
    return Table{{0.0, 0.0}, {0.0, 0.0}};
}

// A cell holds data when it reads as a number; blanks and error values do not.
bool IsData(const qel::Variant& v) {
    return !v.IsEmpty() && !v.IsError() && qel::IsNumeric(v);
}

void Append(Table& t, double x, double y) {
    t[0].push_back(x);
    t[1].push_back(y);
}

// Adds a count to the running total; a total beyond 32 bits is an overflow.
void AddCount(std::int32_t& count, double c) {
    const double sum = static_cast<double>(count) + c;
    count = static_cast<std::int32_t>(qel::CheckedLong(sum));
}

// Rounds a count, telling the user once per cell that it is not whole.
double WholeCount(const CellRange& r, long row, int column, double c) {
    if (c != std::floor(c))
        ShowMessage("Non-integer count in cell " + r.CellAddress(1, row, column) + " is being rounded.");
    return qel::RoundHalfEven(c);
}

// Raw values (weight 1/N) or values with counts (weight c/T): point masses.
void BuildPointMasses(const Table& work, bool withCounts, std::int32_t count, Table& density,
                      Table& distribution) {
    const long n = static_cast<long>(work[0].size());
    auto weight = [&](long i) {
        return withCounts ? Div(qel::At(work[1], i), static_cast<double>(count))
                          : Div(1.0, static_cast<double>(n));
    };
    density = Table{{}, {}};
    Append(density, work[0][0], 0.0);
    Append(density, work[0][0], weight(0));
    for (long i = 1; i < n; ++i) {
        if (qel::At(work[0], i) == qel::At(work[0], i - 1)) {
            density[1].back() += weight(i);
        } else {
            Append(density, qel::At(work[0], i - 1), 0.0);
            Append(density, qel::At(work[0], i), 0.0);
            Append(density, qel::At(work[0], i), weight(i));
        }
    }
    Append(density, qel::At(work[0], n - 1), 0.0);

    // Opening and peak vertices of each mass give the step before and after it.
    distribution = Table{{}, {}};
    double sum = 0.0;
    for (std::size_t k = 0; k < density[0].size(); ++k) {
        if ((k + 1) % 3 == 0) continue;
        sum += density[1][k];
        Append(distribution, density[0][k], sum);
    }
}

} // namespace

void swap(Table& table, long i, long j) {
    for (auto& row : table)
        std::swap(qel::At(row, i), qel::At(row, j));
}

long MakePartition(Table& table, long lo, long hi, int keyRow) {
    const qel::Trail trail("qeldist.m_Histogram.MakePartition");
    try {
        const auto& key = qel::At(table, keyRow);
        const double pivot = qel::At(key, hi);
        long i = lo, j = hi;
        while (i < j) {
            while (qel::At(key, i) <= pivot && i < j)
                ++i;
            while (qel::At(key, j) >= pivot && i < j)
                --j;
            if (i < j) swap(table, i, j);
        }
        if (j < hi) swap(table, j, hi);
        return j;
    } catch (...) {
        trail.PassOn();
    }
}

void QuickSortAscending(Table& table, long lo, long hi, int keyRow) {
    const qel::Trail trail("qeldist.m_Histogram.QuickSortAscending");
    try {
        // The two sides of a partition are sorted independently; the shorter one by
        // recursion and the longer by this loop, so long runs of equal keys (where the
        // partition returns its last position) cannot exhaust the stack.
        while (lo < hi) {
            if (lo == hi - 1) {
                const auto& key = qel::At(table, keyRow);
                if (qel::At(key, lo) > qel::At(key, hi)) swap(table, lo, hi);
                return;
            }
            const long q = MakePartition(table, lo, hi, keyRow);
            if (q - lo < hi - q) {
                QuickSortAscending(table, lo, q - 1, keyRow);
                lo = q + 1;
            } else {
                QuickSortAscending(table, q + 1, hi, keyRow);
                hi = q - 1;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

void CreateHistogramArrays(const CellRange& r, const std::string& layout, Table& density, Table& distribution,
                           std::int32_t& count, std::string& problem) {
    qel::Trail trail("qeldist.m_Histogram.CreateHistogramArrays");
    trail.Step(1);
    try {
        density = ZeroTable();
        distribution = ZeroTable();
        problem.clear();
        Table work;
        bool bins = false;

        if (layout == kRawData) {
            trail.Step(2);
            work = Table(1);
            for (int a = 1; a <= r.AreaCount(); ++a)
                for (long i = 1; i <= r.Rows(a); ++i)
                    for (long j = 1; j <= r.Columns(a); ++j) {
                        const qel::Variant v = r.CellValue(a, i, j);
                        if (IsData(v)) work[0].push_back(qel::CDbl(v));
                    }
            count = static_cast<std::int32_t>(work[0].size());
        } else if (layout == kDataAndCounts || layout == kBinsAndCounts) {
            trail.Step(3);
            bins = layout == kBinsAndCounts;
            const int cols = bins ? 3 : 2;
            if (r.AreaCount() != 1 || r.Columns(1) != cols) {
                problem = bins ? "Data range is not a contiguous region with three columns."
                               : "Data range is not a contiguous region with two columns.";
                return;
            }
            count = 0;
            work = Table(qel::ToSize(cols));
            for (long i = 1; i <= r.Rows(1); ++i) {
                qel::Variant cell[3];
                bool taken = true;
                for (int j = 0; j < cols; ++j) {
                    cell[j] = r.CellValue(1, i, j + 1);
                    taken = taken && IsData(cell[j]);
                }
                if (!taken) continue;
                const double lower = qel::CDbl(cell[0]);
                const double upper = bins ? qel::CDbl(cell[1]) : 0.0;
                double c = qel::CDbl(cell[cols - 1]);
                if (bins && lower > upper) {
                    problem = "Lower bin value is greater than upper bin value in cell " +
                              r.CellAddress(1, i, 2) + ".  Please correct.";
                    return;
                }
                if (c < 0.0) {
                    problem = "Negative count value found in cell " + r.CellAddress(1, i, cols) +
                              ".  Please correct.";
                    return;
                }
                c = WholeCount(r, i, cols, c);
                work[0].push_back(lower);
                if (bins) work[1].push_back(upper);
                qel::At(work, cols - 1).push_back(c);
                AddCount(count, c);
            }
        } else {
            problem = "Unrecognized data configuration type";
            return;
        }

        const long n = static_cast<long>(work[0].size());
        if (n == 0) {
            problem = "No data";
            return;
        }
        trail.Step(4);
        if (n == 1) {
            const double v = work[0][0];
            if (bins) {
                // One bin is a flat bar over it, as two or more bins are.
                const double u = work[1][0];
                density = Table{{v, v, u, u}, {0.0, 1.0, 1.0, 0.0}};
                distribution = Table{{v, u}, {0.0, 1.0}};
            } else {
                density = Table{{v, v, v}, {0.0, 1.0, 0.0}};
                distribution = Table{{v, v}, {0.0, 1.0}};
            }
            return;
        }
        trail.Step(5);
        QuickSortAscending(work, 0, n - 1, 0);
        trail.Step(6);
        if (!bins) {
            BuildPointMasses(work, layout == kDataAndCounts, count, density, distribution);
            return;
        }
        trail.Step(7);
        for (long i = 1; i < n; ++i) {
            if (qel::At(work[0], i) < qel::At(work[1], i - 1)) {
                problem = "Overlap in histogram bins.";
                return;
            }
        }
        Table d{{}, {}}, f{{}, {}};
        double F = 0.0;
        for (long i = 0; i < n; ++i) {
            const double L = qel::At(work[0], i), U = qel::At(work[1], i);
            const double p = Div(qel::At(work[2], i), static_cast<double>(count));
            Append(d, L, 0.0);
            Append(d, L, p);
            Append(d, U, p);
            Append(d, U, 0.0);
            Append(f, L, F);
            Append(f, U, F + p);
            F += p;
        }
        density = std::move(d);
        distribution = std::move(f);
    } catch (...) {
        trail.PassOn();
    }
}

namespace {

// The table search: the column i (0-based) whose pair i, i+1 of the searched row
// brackets v, starting near the middle for longer tables. -1 or m-1 when the walk
// leaves the table (v outside the row's range).
long Bracket(const std::vector<double>& e, double v) {
    const long m = static_cast<long>(e.size());
    long i = 0, step = 1;
    if (m >= 5) {
        i = m / 2 - 1; // the middle column, counted from 1 as m \ 2
        while (i > 1 && qel::At(e, i - 1) == qel::At(e, i))
            --i;
        step = v >= qel::At(e, i) ? 1 : -1;
    }
    while (i >= 0 && i + 1 < m && !(qel::At(e, i) <= v && v <= qel::At(e, i + 1)))
        i += step;
    return i;
}

// The other row's value at the bracket found for v.
double Interpolate(const std::vector<double>& e, const std::vector<double>& o, long i, double v) {
    return qel::At(o, i) +
           Div((qel::At(o, i + 1) - qel::At(o, i)) * (v - qel::At(e, i)), qel::At(e, i + 1) - qel::At(e, i));
}

bool NumberIn(const qel::Variant& v, double& out) {
    return truncation::LimitValue(v, out);
}

} // namespace

double FindInPDF(double x, const Table& T) {
    const qel::Trail trail("qeldist.m_Histogram.FindInPDF");
    try {
        const auto& e = T[0];
        const long m = static_cast<long>(e.size());
        if (x < e[0] || x > qel::At(e, m - 1)) return 0.0;
        const long i = Bracket(e, x);
        if (i < 0 || i + 1 >= m) return qel::At(T[1], std::clamp(i, 0L, m - 1));
        if (x == qel::At(e, i)) return std::max(qel::At(T[1], i), qel::At(T[1], i + 1));
        return Interpolate(e, T[1], i, x);
    } catch (...) {
        trail.PassOn();
    }
}

double HistMaxPDF(double a, double b, const Table& T) {
    const qel::Trail trail("qeldist.m_Histogram.HistMaxPDF");
    try {
        const auto& e = T[0];
        const long m = static_cast<long>(e.size());
        if (!(b >= e[0] && a <= qel::At(e, m - 1))) return 0.0;
        long i = 0;
        while (i + 1 < m && qel::At(e, i + 1) < a)
            ++i;
        long j = m - 1;
        while (j - 1 >= 0 && qel::At(e, j - 1) > b)
            --j;
        double best = 0.0;
        for (long k = i; k <= j; ++k)
            best = std::max(best, qel::At(T[1], k));
        return best;
    } catch (...) {
        trail.PassOn();
    }
}

double HistogramPDF(double x, const Table& T, const qel::Variant& ltl, const qel::Variant& utl,
                    const qel::Variant& priorX) {
    const qel::Trail trail("qeldist.m_Histogram.HistogramPDF");
    try {
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        double prior = 0.0;
        if (NumberIn(priorX, prior)) return HistMaxPDF(prior, x, T);
        return FindInPDF(x, T);
    } catch (...) {
        trail.PassOn();
    }
}

double FindInCDF(double v, const Table& T, int searchRow) {
    const qel::Trail trail("qeldist.m_Histogram.FindInCDF");
    try {
        const auto& e = T[searchRow == 2 ? 1 : 0];
        const auto& o = T[searchRow == 2 ? 0 : 1];
        const long m = static_cast<long>(e.size());
        const long i = Bracket(e, v);
        // No bracketing pair (a last probability short of 1 by rounding): the walk's end.
        if (i < 0) return o[0];
        if (i + 1 >= m) return qel::At(o, m - 1);
        if (v == qel::At(e, i)) return qel::At(o, i);
        return Interpolate(e, o, i, v);
    } catch (...) {
        trail.PassOn();
    }
}

double HistogramCDF(double x, const Table& T) {
    const qel::Trail trail("qeldist.m_Histogram.HistogramCDF");
    try {
        if (x < T[0].front()) return 0.0;
        if (x > T[0].back()) return 1.0;
        return FindInCDF(x, T, 1);
    } catch (...) {
        trail.PassOn();
    }
}

double HistogramINV(double p, const Table& T) {
    const qel::Trail trail("qeldist.m_Histogram.HistogramINV");
    try {
        if (p <= 0.0) return T[0].front();
        if (p >= 1.0) return T[0].back();
        return FindInCDF(p, T, 2);
    } catch (...) {
        trail.PassOn();
    }
}

double HistogramVAL(double u, const Table& T, const qel::Variant& ltl, const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Histogram.HistogramVAL");
    trail.Step(1);
    try {
        const double p = MapThroughLimits(u, ltl, utl, [&](double x) { return HistogramCDF(x, T); });
        trail.Step(2);
        return HistogramINV(p, T);
    } catch (...) {
        trail.PassOn();
    }
}

namespace {
// Walks the density table: point(x, height) for each point mass, bin(L, U, p) for each bin.
template <class Point, class Bin> void WalkMasses(const Table& T, Point point, Bin bin) {
    const std::size_t m = T[0].size();
    for (std::size_t i = 0; i < m; ++i) {
        const double h = T[1][i];
        if (h == 0.0) continue;
        if (i + 1 >= m || T[1][i + 1] == 0.0) {
            point(T[0][i], h);
        } else {
            bin(T[0][i], T[0][i + 1], h);
            ++i;
        }
    }
}
} // namespace

double HistogramMean(const Table& T) {
    const qel::Trail trail("qeldist.m_Histogram.HistogramMean");
    try {
        double sum = 0.0;
        WalkMasses(
            T, [&](double x, double h) { sum += x * h; },
            [&](double L, double U, double p) { sum += (L + U) / 2.0 * p; });
        return sum;
    } catch (...) {
        trail.PassOn();
    }
}

double HistogramStDev(const Table& T, std::int32_t n, qel::Variant& mean) {
    qel::Trail trail("qeldist.m_Histogram.HistogramStDev");
    trail.Step(1);
    try {
        if (mean.IsEmpty() || (mean.IsString() && mean.AsString().empty())) mean = HistogramMean(T);
        trail.Step(2);
        const double mu = qel::CDbl(mean);
        const double factor = n == 0 ? 1.0 : static_cast<double>(n);
        // G(t) integrates (t - mu)^2, so (G(U) - G(L)) / (U - L) is its mean over the bin.
        const auto G = [mu](double t) { return t * t * t / 3.0 - mu * t * t + mu * mu * t; };
        double S = 0.0;
        trail.Step(3);
        WalkMasses(
            T, [&](double x, double h) { S += factor * h * (x - mu) * (x - mu); },
            [&](double L, double U, double p) {
                if (L == U)
                    S += factor * p * (L - mu) * (L - mu);
                else
                    S += factor * p * Div(G(U) - G(L), U - L);
            });
        const double dof = n <= 1 ? 1.0 : static_cast<double>(n) - 1.0;
        return Sqrt(S / dof);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Histogram
