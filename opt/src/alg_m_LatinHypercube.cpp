/*
 * Fills a matrix with probabilities, one row per trial, and reorders the values within columns so
 * that the columns follow a correlation matrix. CreateInputMatrix is the sampling path: it draws,
 * factors the matrix with Cholesky and hands X and the factor to the rank step. The other half
 * prepares such a matrix: AddImpliedCorrelations completes a list of named pairs, MakeCorrMatrix
 * turns a list into a symmetric matrix, and FixCorrelations uses Jacobi to clip negative
 * eigenvalues. Random numbers come from the one shared stream of alg_m_MersenneTwister, so the
 * order of the draws is part of the result.
 */
#include "qelopt3/alg_m_LatinHypercube.h"

#include "qelopt3/alg_m_MersenneTwister.h"
#include "qelopt3/alg_m_Util.h"
#include "rank_order.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <cmath>

namespace qelopt3::alg_m_LatinHypercube {

namespace {

constexpr std::string_view MODULE = "qelopt3.alg_m_LatinHypercube.";
// Keeps a pair just short of perfect correlation. With r = 1 the second pivot in Cholesky is 1 - 1
// = 0 and the matrix is refused; with this cap it stays slightly above zero.
constexpr double MAX_COEFF = 0.999999999999999;

// Turns the pair (g, h) into (c*g - s*h, s*g + c*h), written with tau = s / (1 + c) as corrections
// to the old values. Both are read first because each result needs the two old values.
void Rotate(Matrix& a, double s, double tau, long i, long j, long k, long l) {
    double g = a(i, j);
    double h = a(k, l);
    a(i, j) = g - s * (h + g * tau);
    a(k, l) = h + s * (g - h * tau);
}

// Row 3 of the list holds the coefficient as text, below the two names in rows 1 and 2.
double Coefficient(const StringMatrix& list, long p) {
    return qel::CDbl(qel::Variant(list(3, p)));
}

void AppendPair(StringMatrix& list, const std::string& x, const std::string& y, double r) {
    long p = list.Cols() + 1;
    list.Resize(3, p);
    list(1, p) = x;
    list(2, p) = y;
    list(3, p) = qel::NumberToString(r);
}

// The other name of pair p when one of its names is `name`; empty otherwise.
std::string Partner(const StringMatrix& list, long p, const std::string& name) {
    std::string c;
    if (list(1, p) == name) c = list(2, p);
    // A pair of one name with itself passes both tests and yields that name;
    // AddImpliedCorrelations then appends nothing, because pair i already links it.
    if (list(2, p) == name) c = list(1, p);
    return c;
}

} // namespace

// Scales a draw from [0, 1] to lo..hi, both ends included, before CheckedLong makes it a long:
// with lo = 1, hi = 5 and a draw of 0.5 the value is 4 * 0.5 + 1 = 3.
long RandomInteger(long lo, long hi) {
    return qel::CheckedLong(static_cast<double>(hi - lo) * alg_m_MersenneTwister::NextUniform() +
                            static_cast<double>(lo));
}

// X must arrive with its final size, and C needs a row and a column for each column of X. C is
// read only when useCorrelations is set.
void CreateInputMatrix(Matrix& X, const Matrix& C, bool useLHS, bool useCorrelations) {
    qel::Trail trail(MODULE, "CreateInputMatrix");
    trail.Step(1);
    try {
        const long n = alg_m_Util::ArraySize(X, 1);
        const long k = alg_m_Util::ArraySize(X, 2);
        trail.Step(2);
        if (!useLHS) {
            for (long i = 1; i <= n; ++i)
                for (long j = 1; j <= k; ++j)
                    X(i, j) = alg_m_MersenneTwister::NextUniform();
        } else {
            trail.Step(3);
            for (long i = 1; i <= n; ++i)
                for (long j = 1; j <= k; ++j)
                    X(i, j) = static_cast<double>(i);
            trail.Step(4);
            for (long j = 1; j <= k; ++j) {
                // Shuffles the column from the bottom up: row m swaps with a row from 1 to m and
                // is then left alone. Columns are shuffled separately, which pairs their strata at
                // random.
                for (long m = n; m >= 2; --m) {
                    long r = RandomInteger(1, m);
                    std::swap(X(r, j), X(m, j));
                }
            }
            trail.Step(5);
            for (long i = 1; i <= n; ++i) {
                for (long j = 1; j <= k; ++j) {
                    double u = alg_m_MersenneTwister::NextUniform();
                    // Places the value inside its stratum: with n = 4, stratum 3 and u = 0.5 the
                    // result is (3 - 1 + 0.5) / 4 = 0.625, between 0.5 and 0.75.
                    X(i, j) = (X(i, j) - 1.0 + u) / static_cast<double>(n);
                }
            }
        }
        if (!useCorrelations) return;
        trail.Step(7);
        Matrix U;
        // Factoring comes before the reordering, so a refused matrix leaves the finished
        // uncorrelated sample in X.
        if (Cholesky(C, U) != CHOL_OK) {
            qel::MsgBox("Correlation matrix is inconsistent.  Correlation not applied.", qel::vbOKOnly,
                        "qelopt3");
            return;
        }
        // Steps 8 and 9: S = X, X = S * U, then each column of X takes S's values
        // of that column in the rank order of the mixed column.
        trail.Step(8);
        // The mixed numbers serve only to rank the rows. Each column keeps its own set of values,
        // so a stratified column still has one value per stratum.
        MixAndInduceRankOrder(X, U);
    } catch (...) {
        trail.PassOn();
    }
}

// Finds the upper triangular U with transpose(U) * U = C, reading only the diagonal of C and what
// lies above it. For two inputs with correlation 0.5 the rows of U are (1, 0.5) and (0, 0.866),
// the last being sqrt(1 - 0.25). Failures come back as codes, and U may then be partly filled.
long Cholesky(const Matrix& C, Matrix& U) {
    try {
        const long n = alg_m_Util::ArraySize(C, 1);
        if (n != alg_m_Util::ArraySize(C, 2) || n < 1) return CHOL_NOT_SQUARE;
        U.Resize(n, n);
        for (long i = 1; i <= n; ++i) {
            for (long j = i; j <= n; ++j) {
                double sum = C(i, j);
                // Needs the rows above i complete, which is why U is built from the top row down.
                for (long k = i - 1; k >= 1; --k)
                    sum -= U(k, i) * U(k, j);
                if (j == i) {
                    if (!(sum > 0)) return CHOL_NOT_POSDEF; // zero, negative or not a number
                    U(i, i) = std::sqrt(sum);
                } else {
                    U(i, j) = qel::CheckedDivide(sum, U(i, i));
                }
            }
        }
        return CHOL_OK;
    } catch (...) {
        return CHOL_ERROR;
    }
}

// Finds the eigenvalues d and the eigenvectors, as columns of V, of a symmetric A by rotating away
// one off-diagonal entry at a time. The entries of A above the diagonal are destroyed; the
// diagonal and the entries below it stay as they were. A matrix that is not square returns with d
// and V untouched.
void Jacobi(Matrix& A, Array1<double>& d, Matrix& V) {
    qel::Trail trail(MODULE, "Jacobi");
    trail.Step(1);
    try {
        const long n = alg_m_Util::ArraySize(A, 1);
        if (n != alg_m_Util::ArraySize(A, 2)) return;
        V.Resize(n, n);
        d.Clear();
        d.Resize(n);
        // b holds the diagonal as of the last sweep and z sums the changes of the current one.
        // Adding the sum to b once per sweep keeps rounding errors in d from piling up.
        Array1<double> b(n), z(n);
        for (long p = 1; p <= n; ++p) {
            V(p, p) = 1.0;
            b(p) = d(p) = A(p, p);
        }
        trail.Step(2);
        for (int sweep = 1; sweep <= 50; ++sweep) {
            double sm = 0.0;
            for (long p = 1; p < n; ++p)
                for (long q = p + 1; q <= n; ++q)
                    sm += std::fabs(A(p, q));
            // The exact comparison can succeed because rotated and negligible entries are set to
            // 0.0 outright. A 1 by 1 matrix leaves here in the first sweep.
            if (sm == 0.0) return;
            // The first three sweeps skip small entries and spend rotations on the large ones:
            // with n = 3 and sm = 0.9 the limit is 0.2 * 0.9 / 9 = 0.02.
            double tresh = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * static_cast<double>(n)) : 0.0;
            for (long p = 1; p < n; ++p) {
                for (long q = p + 1; q <= n; ++q) {
                    double g = 100.0 * std::fabs(A(p, q));
                    // From the fifth sweep on, an entry is dropped without a rotation when even a
                    // hundred times its size no longer changes either eigenvalue in double
                    // precision.
                    if (sweep > 4 && std::fabs(d(p)) + g == std::fabs(d(p)) &&
                        std::fabs(d(q)) + g == std::fabs(d(q))) {
                        A(p, q) = 0.0;
                    } else if (std::fabs(A(p, q)) > tresh) {
                        double h = d(q) - d(p);
                        double t;
                        // Here theta would be huge and its square could overflow, so t takes the
                        // limit 1 / (2 * theta), which is A(p, q) / h.
                        if (std::fabs(h) + g == std::fabs(h)) {
                            t = A(p, q) / h;
                        } else {
                            double theta = 0.5 * h / A(p, q);
                            // The smaller root of t*t + 2*theta*t - 1 = 0 keeps the rotation
                            // within 45 degrees. With both diagonal entries 1 and A(p, q) = 0.5,
                            // theta is 0 and t is 1, so d becomes 0.5 and 1.5.
                            t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                            if (theta < 0.0) t = -t;
                        }
                        double c = 1.0 / std::sqrt(1 + t * t);
                        double s = t * c;
                        double tau = s / (1.0 + c);
                        h = t * A(p, q);
                        z(p) -= h;
                        z(q) += h;
                        d(p) -= h;
                        d(q) += h;
                        A(p, q) = 0.0;
                        // The three loops split j at p and q so that the index pairs stay above
                        // the diagonal, the only half kept up to date.
                        for (long j = 1; j <= p - 1; ++j)
                            Rotate(A, s, tau, j, p, j, q);
                        for (long j = p + 1; j <= q - 1; ++j)
                            Rotate(A, s, tau, p, j, j, q);
                        for (long j = q + 1; j <= n; ++j)
                            Rotate(A, s, tau, p, j, q, j);
                        for (long j = 1; j <= n; ++j)
                            Rotate(V, s, tau, j, p, j, q);
                    }
                }
            }
            for (long p = 1; p <= n; ++p) {
                b(p) += z(p);
                d(p) = b(p);
                z(p) = 0.0;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Replaces C by a nearby matrix without negative eigenvalues and with a unit diagonal. An empty
// errText means success; errors are reported there instead of being thrown.
void FixCorrelations(Matrix& C, std::string& errText) {
    errText.clear();
    try {
        const long n = alg_m_Util::ArraySize(C, 1);
        if (n != alg_m_Util::ArraySize(C, 2)) {
            errText = "Correlations not a square matrix.";
            return;
        }
        Array1<double> d;
        Matrix V, D(n, n), VD, Vt;
        Jacobi(C, d, V);
        // A true correlation matrix has no negative eigenvalue, so those are raised to zero before
        // C is rebuilt as V * D * transpose(V).
        for (long i = 1; i <= n; ++i)
            D(i, i) = d(i) < 0.0 ? 0.0 : d(i);
        MultiplyMatrices(V, D, VD);
        TransposeMatrix(V, Vt);
        MultiplyMatrices(VD, Vt, C);
        // Rescale to a unit diagonal; a zero diagonal entry (every eigenvalue that
        // carried the input was clipped) is a division by zero and leaves C as it is.
        D.Resize(n, n);
        for (long i = 1; i <= n; ++i) {
            if (C(i, i) < 0.0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
            // Multiplying by D on both sides divides an entry by the roots of its two diagonal
            // entries: 1.188 between diagonals 1.21 and 1.44 becomes 1.188 / (1.1 * 1.2) = 0.9.
            D(i, i) = qel::CheckedDivide(1.0, std::sqrt(C(i, i)));
        }
        Matrix DC;
        MultiplyMatrices(D, C, DC);
        MultiplyMatrices(DC, D, C);
    } catch (...) {
        qel::Error e = qel::CurrentError();
        errText = "Error " + std::to_string(e.Number()) + ", " + e.Description() + " in FixCorrelations.";
    }
}

bool CorrelationExists(const std::string& x, const std::string& y, const StringMatrix& list) {
    const qel::Trail trail(MODULE, "CorrelationExists");
    try {
        for (long p = 1; p <= list.Cols(); ++p) {
            if ((list(1, p) == x && list(2, p) == y) || (list(1, p) == y && list(2, p) == x)) return true;
        }
        return false;
    } catch (...) {
        trail.PassOn();
    }
}

// Where two pairs share a name, adds the missing third pair with the product of their
// coefficients: A-B 0.8 and B-C 0.5 give A-C 0.4. Existing pairs are not replaced, so when several
// chains lead to one pair, the first found decides. The loop ends because a new pair joins names
// already listed and is added once.
void AddImpliedCorrelations(StringMatrix& list) {
    qel::Trail trail(MODULE, "AddImpliedCorrelations");
    trail.Step(1);
    try {
        for (long p = 1; p <= list.Cols(); ++p) {
            double r = Coefficient(list, p);
            if (r > MAX_COEFF) list(3, p) = qel::NumberToString(MAX_COEFF);
            if (r < -MAX_COEFF) list(3, p) = qel::NumberToString(-MAX_COEFF);
        }
        trail.Step(2);
        if (list.Cols() < 2) return;
        trail.Step(3);
        long i = 1, j = 1;
    restart:
        // After an append the scan resumes at the same i and j. New pairs go to the end, and
        // Cols() is read again at each test, so they are reached in turn.
        while (i <= list.Cols()) {
            // Copies, since AppendPair resizes the list these names come from.
            const std::string a = list(1, i);
            const std::string b = list(2, i);
            while (j <= list.Cols()) {
                if (j != i) {
                    // A pair that repeats pair i (in either order) would chain a
                    // name to itself; such a pair belongs on the diagonal, which
                    // stays 1, so it is never appended.
                    std::string c = Partner(list, j, a);
                    if (!c.empty() && c != b && !CorrelationExists(b, c, list)) {
                        AppendPair(list, b, c, Coefficient(list, i) * Coefficient(list, j));
                        goto restart;
                    }
                    c = Partner(list, j, b);
                    if (!c.empty() && c != a && !CorrelationExists(a, c, list)) {
                        AppendPair(list, a, c, Coefficient(list, j) * Coefficient(list, i));
                        goto restart;
                    }
                }
                ++j;
            }
            j = 1;
            ++i;
        }
    } catch (...) {
        trail.PassOn();
    }
}

long IndexOfName(const std::string& name, const Array1<std::string>& names) {
    for (long i = 1; i <= names.Size(); ++i)
        if (names(i) == name) return i;
    return 0;
}

// Gives names their row numbers by first appearance, after those already in the array, which keep
// their places and get rows in C too.
void MakeCorrMatrix(const StringMatrix& list, Matrix& C, Array1<std::string>& names) {
    qel::Trail trail(MODULE, "MakeCorrMatrix");
    trail.Step(1);
    try {
        for (long p = 1; p <= list.Cols(); ++p) {
            for (long row = 1; row <= 2; ++row) {
                if (IndexOfName(list(row, p), names) == 0) {
                    names.Resize(names.Size() + 1);
                    names(names.Size()) = list(row, p);
                }
            }
        }
        trail.Step(2);
        const long m = names.Size();
        C.Resize(m, m);
        for (long i = 1; i <= m; ++i)
            C(i, i) = 1.0;
        trail.Step(3);
        for (long p = 1; p <= list.Cols(); ++p) {
            long r = IndexOfName(list(1, p), names);
            long s = IndexOfName(list(2, p), names);
            double v = Coefficient(list, p);
            if (r == s) continue; // an input paired with itself: the diagonal stays 1
            // Both halves are set to keep C symmetric. If a pair is listed twice, the later
            // coefficient stands.
            C(r, s) = v;
            C(s, r) = v;
        }
    } catch (...) {
        trail.PassOn();
    }
}

void CopyMatrix(const Matrix& source, Matrix& dest) {
    dest = source;
}

void CopyStringMatrix(const StringMatrix& source, StringMatrix& dest) {
    dest = source;
}

// Builds the product in R, so C may be the same object as A or B. When the inner sizes differ, C
// is left unchanged.
void MultiplyMatrices(const Matrix& A, const Matrix& B, Matrix& C) {
    const long n = alg_m_Util::ArraySize(A, 1);
    const long k = alg_m_Util::ArraySize(A, 2);
    if (k != alg_m_Util::ArraySize(B, 1)) return;
    const long m = alg_m_Util::ArraySize(B, 2);
    Matrix R(n, m);
    if (k > 0 && m > 0) {
        // ProductElement's sum, term by term in the same order, for a whole
        // row at once: each entry of r still adds its terms for l = 0, 1, ...
        const double* b = B.RowData(1);
        for (long i = 1; i <= n; ++i) {
            const double* a = A.RowData(i);
            double* r = R.RowData(i);
            for (long l = 0; l < k; ++l) {
                const double al = a[l];
                // Relies on the rows of B lying one after another in memory, m numbers apart.
                const double* bl = b + l * m;
                for (long j = 0; j < m; ++j)
                    r[j] += al * bl[j];
            }
        }
    }
    C = std::move(R);
}

// The result is built in R first, so A and B may be the same matrix.
void TransposeMatrix(const Matrix& A, Matrix& B) {
    const long n = A.Rows(), k = A.Cols();
    Matrix R(k, n);
    for (long i = 1; i <= n; ++i)
        for (long j = 1; j <= k; ++j)
            R(j, i) = A(i, j);
    B = std::move(R);
}

double ProductElement(const Matrix& A, const Matrix& B, long i, long j) {
    double sum = 0.0;
    for (long l = 1; l <= A.Cols(); ++l)
        sum += A(i, l) * B(l, j);
    return sum;
}

} // namespace qelopt3::alg_m_LatinHypercube
