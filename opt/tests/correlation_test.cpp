/*
 * Follows a list of pairwise correlations on its way to a usable matrix: implied pairs are
 * appended to the list, the list is expanded into a symmetric matrix, and a matrix without a
 * Cholesky factor is repaired through its eigenvalues. Lists hold one pair per column, with the
 * names in rows 1 and 2 and the coefficient as text in row 3, and indices start at 1. The linear
 * algebra routines are also tested alone, against small matrices or against the identity that
 * defines the result.
 */
#include "qelopt3/alg_m_LatinHypercube.h"
#include "test_util.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qelopt3;
using namespace qelopt3::alg_m_LatinHypercube;
using namespace qelopt3::testing;

namespace {

// The column count is taken from the first row, so at least one row is required and no later row
// may be longer than the first.
Matrix Mat(std::initializer_list<std::initializer_list<double>> rows) {
    Matrix m(static_cast<long>(rows.size()), static_cast<long>(rows.begin()->size()));
    long i = 1;
    for (const auto& r : rows) {
        long j = 1;
        for (double v : r)
            m(i, j++) = v;
        ++i;
    }
    return m;
}

// Takes the matrix by value because Jacobi works in the matrix it is given. The scan makes no
// assumption about the order of the eigenvalues, but it needs at least one.
double SmallestEigenvalue(Matrix m) {
    Array1<double> d;
    Matrix V;
    Jacobi(m, d, V);
    double lo = d(1);
    for (long i = 2; i <= d.Size(); ++i)
        lo = std::min(lo, d(i));
    return lo;
}

TEST(CorrelationList, ChainAddsImpliedPairAndMatrix) {
    StringMatrix l = CorrelationPairs({{"A", "B", "0.5"}, {"B", "C", "0.4"}});
    AddImpliedCorrelations(l);
    ASSERT_EQ(l.Cols(), 3);
    EXPECT_TRUE(CorrelationExists("A", "C", l));
    // A and C are linked through B, so the implied coefficient is the product 0.5 * 0.4 = 0.2.
    EXPECT_DOUBLE_EQ(std::stod(l(3, 3)), 0.2);
    Matrix C;
    Array1<std::string> names;
    MakeCorrMatrix(l, C, names);
    ASSERT_EQ(names.Size(), 3);
    EXPECT_EQ(names(1), "A");
    EXPECT_EQ(names(2), "B");
    EXPECT_EQ(names(3), "C");
    EXPECT_DOUBLE_EQ(C(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(C(2, 3), 0.4);
    EXPECT_DOUBLE_EQ(C(1, 3), 0.2);
    EXPECT_DOUBLE_EQ(C(3, 1), 0.2);
}

TEST(CorrelationList, CoefficientsAreClamped) {
    // A coefficient of exactly 1 or -1 would make two rows of the matrix dependent, so both are
    // pulled just inside the range. The third pair already sits on the bound and must keep its
    // text.
    StringMatrix l = CorrelationPairs({{"A", "B", "1"}, {"C", "D", "-1"}, {"E", "F", "0.999999999999999"}});
    AddImpliedCorrelations(l);
    EXPECT_EQ(l(3, 1), "0.999999999999999");
    EXPECT_EQ(l(3, 2), "-0.999999999999999");
    EXPECT_EQ(l(3, 3), "0.999999999999999");
    EXPECT_EQ(l.Cols(), 3); // no shared names, nothing implied
    // Clamping also applies to a list with a single pair, where there is nothing to combine, and
    // to values beyond 1.
    StringMatrix one = CorrelationPairs({{"A", "B", "2"}});
    AddImpliedCorrelations(one);
    EXPECT_EQ(one.Cols(), 1);
    EXPECT_EQ(one(3, 1), "0.999999999999999");
}

TEST(CorrelationList, ExistsIgnoresOrderButNotCase) {
    StringMatrix l = CorrelationPairs({{"y", "x", "0.1"}});
    EXPECT_TRUE(CorrelationExists("x", "y", l));
    EXPECT_FALSE(CorrelationExists("X", "y", l));
}

TEST(CorrelationList, ReversedOrRepeatedPairsNeverReachTheDiagonal) {
    const StringMatrix lists[] = {
        CorrelationPairs({{"A", "B", "0.5"}, {"B", "A", "0.5"}}),
        CorrelationPairs({{"A", "B", "0.5"}, {"A", "B", "0.5"}, {"B", "C", "0.4"}}),
        CorrelationPairs({{"A", "B", "0.5"}, {"B", "C", "0.4"}, {"C", "B", "0.4"}}),
        CorrelationPairs({{"A", "A", "0.3"}, {"A", "B", "0.5"}}),
    };
    for (StringMatrix l : lists) {
        AddImpliedCorrelations(l);
        // Starts at the second column because the last list supplies a self pair itself, in column
        // 1.
        for (long p = 2; p <= l.Cols(); ++p)
            EXPECT_NE(l(1, p), l(2, p)) << "self pair appended at " << p;
        // The longest result comes from the second list: three given columns, the repeat included,
        // plus the implied pair A-C.
        EXPECT_LE(l.Cols(), 4);
        Matrix C;
        Array1<std::string> names;
        MakeCorrMatrix(l, C, names);
        // The diagonal must stay 1 even for the list that gives A-A a coefficient of 0.3.
        for (long i = 1; i <= C.Rows(); ++i)
            EXPECT_EQ(C(i, i), 1.0) << names(i);
    }
}

TEST(CorrelationList, NonNumericCoefficientRaisesTypeMismatchWithTrail) {
    StringMatrix l = CorrelationPairs({{"A", "B", "abc"}});
    try {
        AddImpliedCorrelations(l);
        FAIL();
    } catch (const qel::Error& e) {
        // The original number survives while the procedure name and line are added to the source.
        EXPECT_EQ(e.Number(), qel::vb::TypeMismatch);
        EXPECT_NE(e.Source().find("\r\nin qelopt3.alg_m_LatinHypercube.AddImpliedCorrelations at line "),
                  std::string::npos);
    }
}

TEST(Cholesky, StatusTable) {
    Matrix U;
    EXPECT_EQ(Cholesky(Mat({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), U), CHOL_OK);
    EXPECT_EQ(U, Mat({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // The second pivot is 1 - 1 * 1 = 0, and a pivot must be positive.
    EXPECT_EQ(Cholesky(Mat({{1, 1}, {1, 1}}), U), CHOL_NOT_POSDEF);
    EXPECT_EQ(U(1, 1), 1.0); // the first row was finished
    Matrix untouched = Mat({{7}});
    // A shape error is found before the output is touched, so the caller's matrix keeps its 7.
    EXPECT_EQ(Cholesky(Mat({{1, 0, 0}, {0, 1, 0}}), untouched), CHOL_NOT_SQUARE);
    EXPECT_EQ(untouched, Mat({{7}}));
    EXPECT_EQ(Cholesky(Matrix(), U), CHOL_NOT_SQUARE);
}

TEST(Cholesky, FactorReproducesMatrix) {
    Matrix C = Mat({{1, 0.5, 0.2}, {0.5, 1, 0.4}, {0.2, 0.4, 1}});
    Matrix U, Ut, P;
    ASSERT_EQ(Cholesky(C, U), CHOL_OK);
    // The factor is upper triangular with U'U = C, and the part below the diagonal is written as
    // zeros.
    EXPECT_EQ(U(2, 1), 0.0);
    TransposeMatrix(U, Ut);
    MultiplyMatrices(Ut, U, P);
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            EXPECT_NEAR(P(i, j), C(i, j), 1e-15);
}

TEST(Jacobi, DiagonalReturnsAtOnce) {
    Matrix A = Mat({{3, 0}, {0, -2}});
    Array1<double> d;
    Matrix V;
    Jacobi(A, d, V);
    // With no off-diagonal element there is nothing to rotate, so the eigenvalues keep their
    // places and signs and V is the identity.
    EXPECT_EQ(d(1), 3.0);
    EXPECT_EQ(d(2), -2.0);
    EXPECT_EQ(V, Mat({{1, 0}, {0, 1}}));
}

TEST(Jacobi, EigenpairsOfSymmetricMatrix) {
    Matrix A0 = Mat({{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 5}});
    Matrix A = A0, V;
    Array1<double> d;
    Jacobi(A, d, V);
    EXPECT_EQ(A(2, 1), 1.0); // lower triangle kept
    // Testing A v = d v for each column holds whatever the sign or order of the eigenvectors. The
    // copy A0 is needed because Jacobi changes A.
    for (long k = 1; k <= 3; ++k)
        for (long i = 1; i <= 3; ++i) {
            double av = 0;
            for (long j = 1; j <= 3; ++j)
                av += A0(i, j) * V(j, k);
            EXPECT_NEAR(av, d(k) * V(i, k), 1e-12);
        }
}

TEST(FixCorrelations, PositiveDefiniteStaysAndInconsistentIsRepaired) {
    Matrix good = Mat({{1, 0.5, 0.2}, {0.5, 1, 0.4}, {0.2, 0.4, 1}});
    Matrix C = good;
    // Starts non-empty to show that success clears an old message.
    std::string err = "x";
    FixCorrelations(C, err);
    EXPECT_EQ(err, "");
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            EXPECT_NEAR(C(i, j), good(i, j), 1e-13);

    // 1 and 3 both follow 2 closely yet oppose each other, which no data can do. The eigenvalues
    // are 1.9, 1.9 and -0.8.
    Matrix bad = Mat({{1, 0.9, -0.9}, {0.9, 1, 0.9}, {-0.9, 0.9, 1}});
    Matrix U;
    EXPECT_EQ(Cholesky(bad, U), CHOL_NOT_POSDEF);
    FixCorrelations(bad, err);
    EXPECT_EQ(err, "");
    for (long i = 1; i <= 3; ++i) {
        EXPECT_NEAR(bad(i, i), 1.0, 1e-14);
        for (long j = 1; j <= 3; ++j)
            EXPECT_NEAR(bad(i, j), bad(j, i), 1e-14);
    }
    EXPECT_NEAR(SmallestEigenvalue(bad), 0.0, 1e-12);
    // Clipping the eigenvalue -0.8 and rescaling gives 0.5, 0.5 and -0.5
    // (mpmath eigsy at 30 digits).
    EXPECT_NEAR(bad(1, 2), 0.5, 1e-13);
    // After clipping, the diagonal is 1.9 * 2/3 = 1.2667 and the off-diagonals are 0.6333 in size;
    // dividing by the diagonal gives 0.5.
    EXPECT_NEAR(bad(2, 3), 0.5, 1e-13);
    EXPECT_NEAR(bad(1, 3), -0.5, 1e-13);
}

TEST(FixCorrelations, NotSquareAndZeroDiagonal) {
    Matrix C = Mat({{1, 0, 0}, {0, 1, 0}});
    std::string err;
    FixCorrelations(C, err);
    EXPECT_EQ(err, "Correlations not a square matrix.");
    EXPECT_EQ(C, Mat({{1, 0, 0}, {0, 1, 0}}));
    // The only eigenvalue, -1, is clipped to 0, so the rebuilt diagonal is 0 and cannot be scaled
    // to 1. The failure comes back as text, not as an exception.
    Matrix neg = Mat({{-1}});
    FixCorrelations(neg, err);
    EXPECT_EQ(err, "Error 11, Division by zero in FixCorrelations.");
    EXPECT_EQ(neg(1, 1), 0.0); // left as V D V'
}

TEST(MatrixHelpers, MultiplyMismatchLeavesResultAndIndexOfName) {
    Matrix C = Mat({{9}});
    // A 1x2 matrix cannot be multiplied by a 1x2 matrix; the call returns quietly and C keeps its
    // old content.
    MultiplyMatrices(Mat({{1, 2}}), Mat({{1, 2}}), C);
    EXPECT_EQ(C, Mat({{9}}));
    MultiplyMatrices(Mat({{1, 2}, {3, 4}}), Mat({{1, 0}, {1, 1}}), C);
    EXPECT_EQ(C, Mat({{3, 2}, {7, 4}}));
    Array1<std::string> names;
    // Positions start at 1, so 0 is free to mean "not found", also for an empty array. The match
    // is case-sensitive.
    EXPECT_EQ(IndexOfName("A", names), 0);
    names.Resize(2);
    names(1) = "A";
    names(2) = "B";
    EXPECT_EQ(IndexOfName("B", names), 2);
    EXPECT_EQ(IndexOfName("b", names), 0);
}

} // namespace
