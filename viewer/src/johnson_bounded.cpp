// Bounded five-parameter Johnson SB fit: X = xi + lambda * V^alpha with
// V = 1 / (1 + exp(-(Z - gamma) / delta)), matching the mean, standard
// deviation (and skewness) of data known to lie between two end points.
// Newton-Raphson on the raw moments of the standardised variable, moments by
// a 20-point Gauss-Hermite rule, linear steps by Gaussian elimination with
// partial pivoting (Moler's DECOMP and SOLVE).
#include "qelShapeview/JohnsonDist.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

namespace johnson_detail {

namespace {

// Nodes sqrt(2) * t_i for the positive roots t_i of the Hermite polynomial of
// degree 20, and weights (Hermite weight / sqrt(pi)) for the standard normal.
constexpr double kNodes[10][2] = {
    {0.34696415708135593, 0.26079306344955486},   {1.042945348802751, 0.16173933398399996},
    {1.7452473208141267, 0.061506372063976907},   {2.4586636111723678, 0.013997837447101003},
    {3.1890148165533894, 0.0018301031310804928},  {3.9439673506573163, 0.00012882627996192945},
    {4.7345813340460553, 4.4021210902308528e-6},  {5.5787388058932012, 6.1274902599829475e-8},
    {6.5105901570136545, 2.4820623623151786e-10}, {7.6190485416797583, 1.257800672437927e-13},
};

constexpr int kNewtonLimit = 1000;

// Raw moments M(J) = E[y^J] of the model's standardised variable and the sums
// D1, D2, D3 the derivatives need; index 1..N.
void MOM1(int N, const double X[3], double M[4], double D1[4], double D2[4], double D3[4]) {
    for (int j = 1; j <= N; ++j)
        M[j] = D1[j] = D2[j] = D3[j] = 0.0;
    for (const auto& node : kNodes) {
        for (double z : {node[0], -node[0]}) {
            const double e = std::exp((z + X[1]) / X[0]);
            const double P = 1.0 / (1.0 + e);
            const double Q = P * e;
            const double U = std::pow(P, X[2]);
            const double L = std::log(P);
            double g = node[1];
            for (int j = 1; j <= N; ++j) {
                g *= U;
                M[j] += g;
                D1[j] += g * Q;
                D2[j] += g * Q * P;
                D3[j] += g * L;
            }
        }
    }
}

// Residuals F, Jacobian A (columns: delta, gamma, alpha) and their sum of
// squares; fault 1 delta <= 0, 2 alpha outside [0.01, 100], 3 (|gamma| + 7.7) / delta > 34.
int LSQ1(int N, const double m[4], const double X[3], double F[4], double A[4][4], double& SSQ) {
    int fault = 0;
    if (!(X[0] > 0.0)) fault = 1;
    if (!(X[2] >= 0.01 && X[2] <= 100.0)) fault = 2;
    if (fault == 0 && (std::fabs(X[1]) + 7.7) / X[0] > 34.0) fault = 3;
    if (fault != 0) return fault;
    double M[4], D1[4], D2[4], D3[4];
    MOM1(N, X, M, D1, D2, D3);
    SSQ = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double u = i * X[2];
        F[i] = M[i] - m[i];
        SSQ += F[i] * F[i];
        A[i][1] = ((D2[i] - (D1[i] - D2[i]) * u) / X[0] + D1[i] * X[1]) * u / (X[0] * X[0]);
        A[i][2] = -u * D1[i] / X[0];
        if (N == 3) A[i][3] = i * D3[i];
    }
    return 0;
}

// LU factors of A in place; IP(N) is +-1, or 0 for a singular matrix.
void DECOMP(int N, double A[4][4], int IP[4]) {
    IP[N] = 1;
    for (int k = 1; k <= N - 1; ++k) {
        int m = k;
        for (int i = k + 1; i <= N; ++i)
            if (std::fabs(A[i][k]) > std::fabs(A[m][k])) m = i;
        IP[k] = m;
        if (m != k) IP[N] = -IP[N];
        std::swap(A[m][k], A[k][k]);
        const double t = A[k][k];
        if (t == 0.0) {
            IP[N] = 0;
            return;
        }
        for (int i = k + 1; i <= N; ++i)
            A[i][k] = -A[i][k] / t;
        for (int j = k + 1; j <= N; ++j) {
            std::swap(A[m][j], A[k][j]);
            if (A[k][j] != 0.0)
                for (int i = k + 1; i <= N; ++i)
                    A[i][j] += A[i][k] * A[k][j];
        }
    }
    if (A[N][N] == 0.0) IP[N] = 0;
}

void SOLVE(int N, const double A[4][4], const int IP[4], double B[4]) {
    if (N == 1) {
        B[1] /= A[1][1];
        return;
    }
    for (int k = 1; k <= N - 1; ++k) {
        std::swap(B[IP[k]], B[k]);
        for (int i = k + 1; i <= N; ++i)
            B[i] += A[i][k] * B[k];
    }
    for (int k = N; k >= 2; --k) {
        B[k] /= A[k][k];
        for (int i = 1; i <= k - 1; ++i)
            B[i] -= B[k] * A[i][k];
    }
    B[1] /= A[1][1];
}

} // namespace

BoundedFit SBFIT1(int N, double lower, double upper, double mean, double sd, double skewness,
                  double tolerance) {
    BoundedFit fit;
    const double R = upper - lower;
    if (R <= 0.0 || N < 2 || N > 3) fit.fault = 1;
    if (sd <= 0.0) fit.fault = 2;
    if (fit.fault != 0) return fit;

    double m[4] = {0, 0, 0, 0};
    m[1] = (mean - lower) / R;
    const double s = sd / R;
    m[2] = m[1] * m[1] + s * s;
    if (m[2] >= m[1]) {
        fit.fault = 2;
        return fit;
    }
    double alpha0 = 1.0;
    double M = m[1];
    if (N == 3) {
        m[3] = m[1] * m[1] * m[1] + (s * skewness + 3.0 * m[1]) * s * s;
        if (!(std::pow(m[2], 1.5) < m[3] && m[3] < m[2])) {
            fit.fault = 2;
            return fit;
        }
        const double c = skewness / (3.0 * s);
        const double P = 1.0 / ((1.0 - m[1]) * c + 1.0);
        double Q = 1.0 / (1.0 - c * m[1]);
        const double F1 = (P - (P + 1.0) * m[1]) / (std::log(1.0 - m[1]) + m[1]);
        const double F2 = ((Q + 1.0) * m[1] - 1.0) / ((1.0 - m[1]) + std::log(m[1]));
        if (F1 < F2) {
            m[3] = 1.0 - 3.0 * (m[1] - m[2]) - m[3];
            m[2] = 1.0 - 2.0 * m[1] + m[2];
            m[1] = 1.0 - m[1];
            M = 1.0 - M;
            Q = P;
            fit.mirrored = true;
        }
        if (F1 < 0.0 || F2 < 0.0) {
            // Start value of alpha; the published search has no step limit.
            for (int it = 1;; ++it) {
                if (it > kAlphaSearchLimit) {
                    fit.fault = 5;
                    return fit;
                }
                const double f = alpha0 - (alpha0 + Q) * M;
                const double g = std::log(m[1]) + (1.0 - M) * alpha0;
                const double t = std::max(-4.0, std::min(4.0, f / g));
                alpha0 *= std::exp(-t);
                M = std::pow(m[1], 1.0 / alpha0);
                if (std::fabs(t) <= 0.001) break;
            }
        }
    }

    const double W = 1.0 - M;
    const double a = 1.0 + alpha0;
    double* X = fit.X;
    X[0] = (alpha0 * alpha0 - (2.0 * a - (3.0 + alpha0) * M) * a * M) * s / (4.0 * alpha0 * m[1] * W) +
           alpha0 * m[1] * W / s;
    X[1] = X[0] * std::log(W / M) + (alpha0 - a * M) / (2.0 * X[0]);
    X[2] = alpha0;

    double F[4], A[4][4];
    int IP[4];
    for (int step = 1; step <= kNewtonLimit; ++step) {
        fit.iterations = step;
        if (LSQ1(N, m, X, F, A, fit.ssq) != 0) {
            fit.fault = 3;
            return fit;
        }
        DECOMP(N, A, IP);
        if (IP[N] == 0) {
            fit.fault = 4;
            return fit;
        }
        SOLVE(N, A, IP, F);
        for (int i = 1; i <= N; ++i)
            X[i - 1] -= F[i];
        if (fit.ssq <= tolerance) return fit;
    }
    fit.fault = 5;
    return fit;
}

} // namespace johnson_detail

namespace {

// Sample moments (the moment routine of Numerical Recipes without the mean
// absolute deviation); data in X[1..N]. Fault 1 fewer than two values, 2 no spread.
int MOMENT(const std::vector<double>& X, long N, double& mean, double& sd, double& skew, double& kurt) {
    if (N < 2) return 1;
    const auto n = static_cast<std::size_t>(N);
    const double count = static_cast<double>(N);
    double sum = 0.0;
    for (std::size_t j = 1; j <= n; ++j)
        sum += X[j];
    mean = sum / count;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        const double d = X[j] - mean;
        s1 += d;
        s2 += d * d;
        s3 += d * d * d;
        s4 += d * d * d * d;
    }
    const double variance = (s2 - s1 * s1 / count) / (count - 1);
    sd = std::sqrt(variance);
    if (variance == 0.0) return 2;
    skew = s3 / (count * sd * sd * sd);
    kurt = s4 / (count * variance * variance);
    return 0;
}

} // namespace

void JohnsonDist::CalculateFromData(const std::vector<double>& X, bool FixedEndpoints) {
    const long N = static_cast<long>(X.size()) - 1;
    double mean = 0, sd = 0, skew = 0, kurt = 0;
    if (MOMENT(X, N, mean, sd, skew, kurt) != 0) return;
    Mean(mean);
    StDev(sd);
    Skewness(skew);
    Kurtosis(kurt);
    if (!FixedEndpoints) {
        Calculate(Mean(), StDev(), Skewness(), Kurtosis());
        return;
    }
    const auto [lo, hi] = std::minmax_element(X.begin() + 1, X.end());
    Calculate(Mean(), StDev(), Skewness(), Kurtosis(), qel::Variant(*lo), qel::Variant(*hi));
}

} // namespace qelShapeview
