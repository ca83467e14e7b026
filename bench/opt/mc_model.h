// The Monte Carlo benchmark's model: five uncertain inputs in A1:A5 and fifty
// formulas in B1:B50 (arithmetic, SQRT, EXP, LN, IF, SUM), of which B49 and
// B50 are the responses. The same model three ways: formula texts for a
// spreadsheet, and the same arithmetic written in C++, step for step.
#pragma once

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace mcbench {

struct Formula {
    long row;
    std::string text;
};

inline std::string B(long k) {
    return "B" + std::to_string(k);
}
inline std::string A(long k) {
    return "A" + std::to_string(k % 5 + 1);
}

template <class... T> std::string Cat(const T&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// The kind of formula k (6 to 48) repeats every six rows.
inline std::vector<Formula> Formulas() {
    std::vector<Formula> f = {{1, "=A1*A2+A3"},
                              {2, "=A4/A5+A1*0.1"},
                              {3, "=SQRT(B1*B1+B2*B2)"},
                              {4, "=LN(1+A5*A5)"},
                              {5, "=EXP(-A3/4)*B3"}};
    for (long k = 6; k <= 48; ++k) {
        std::string t;
        switch (k % 6) {
        case 0:
            t = Cat("=", B(k - 1), "*0.9+", B(k - 3), "*0.1");
            break;
        case 1:
            t = Cat("=IF(", B(k - 1), ">", B(k - 2), ",", B(k - 1), "-", B(k - 2), ",", B(k - 2), "-", B(k - 1),
                    ")+", A(k));
            break;
        case 2:
            t = Cat("=SQRT(1+", B(k - 1), "*", B(k - 1), ")+", B(k - 4), "/(1+", B(k - 2), "*", B(k - 2), ")");
            break;
        case 3:
            t = Cat("=SUM(", B(k - 5), ":", B(k - 1), ")/5");
            break;
        case 4:
            t = Cat("=EXP(-", B(k - 1), "/100)*", A(k));
            break;
        default:
            t = Cat("=LN(1+", B(k - 1), "*", B(k - 1), ")+", B(k - 3), "*0.5");
            break;
        }
        f.push_back({k, t});
    }
    f.push_back({49, "=SUM(B1:B48)/48"});
    f.push_back({50, "=B48*A1-B46/A4"});
    return f;
}

// The same model in C++: a = A1:A5, the responses B49 and B50.
inline std::array<double, 2> Evaluate(const std::array<double, 5>& a) {
    std::array<double, 51> b{};
    auto in = [&](long k) { return a[static_cast<std::size_t>(k % 5)]; };
    b[1] = a[0] * a[1] + a[2];
    b[2] = a[3] / a[4] + a[0] * 0.1;
    b[3] = std::sqrt(b[1] * b[1] + b[2] * b[2]);
    b[4] = std::log(1 + a[4] * a[4]);
    b[5] = std::exp(-a[2] / 4) * b[3];
    for (long k = 6; k <= 48; ++k) {
        double& v = b[static_cast<std::size_t>(k)];
        auto p = [&](long d) { return b[static_cast<std::size_t>(k - d)]; };
        switch (k % 6) {
        case 0:
            v = p(1) * 0.9 + p(3) * 0.1;
            break;
        case 1:
            v = (p(1) > p(2) ? p(1) - p(2) : p(2) - p(1)) + in(k);
            break;
        case 2:
            v = std::sqrt(1 + p(1) * p(1)) + p(4) / (1 + p(2) * p(2));
            break;
        case 3: {
            double s = 0;
            for (long d = 5; d >= 1; --d)
                s += p(d);
            v = s / 5;
            break;
        }
        case 4:
            v = std::exp(-p(1) / 100) * in(k);
            break;
        default:
            v = std::log(1 + p(1) * p(1)) + p(3) * 0.5;
            break;
        }
    }
    double total = 0;
    for (long k = 1; k <= 48; ++k)
        total += b[static_cast<std::size_t>(k)];
    return {total / 48, b[48] * a[0] - b[46] / a[3]};
}

} // namespace mcbench
