// m_RootFinding: reverse-communication root finders.
//
// References: DCDFLIB (Brown, Lovato and Russell), routines dinvr/dstinv
// (bracketing a monotone function by growing steps) and dzror/dstzr, the zero
// finder of J. C. P. Bus and T. J. Dekker, "Two efficient algorithms with
// guaranteed convergence for finding a zero of a function", ACM TOMS 1 (1975),
// algorithm R. Each search is a small state machine; a call with status 1
// resumes it where it asked for a function value.
#include <qeldist/m_RootFinding.h>

#include <cmath>

#include <qeldist/m_MathUtil.h>

#include "Checked.h"

namespace qeldist::m_RootFinding {

using namespace qeldist::detail;
using m_MathUtil::dmax1;
using m_MathUtil::dmin1;

namespace {

// Shared by both searches: dstinv and dstzr each overwrite the pair, and dinvr hands the same two
// values back to dstzr when it starts the zero finder.
struct Tolerances {
    double abstol = 0.0, reltol = 0.0;
};

// The first five fields are settings from dstinv. The rest must survive between calls, because
// dinvr returns to its caller for each function value and keeps no locals.
struct InverseSearch {
    double small = 0.0, big = 0.0, absstp = 0.0, relstp = 0.0, stpmul = 0.0;
    double xsave = 0.0, fsmall = 0.0, fbig = 0.0, step = 0.0, xlb = 0.0, xub = 0.0, yy = 0.0;
    double xlo = 0.0, xhi = 0.0;
    // Set once both ends are known; equal end values count as decreasing.
    bool qincr = false;
    int resume = 0; // 0: none; 1..6: where to go on
};

// b is the current best point and c the end across the zero from it. a is the previous b and d an
// older point, kept for the three-point interpolation. Each f-field holds the function value at
// its letter.
struct ZeroFinder {
    double xxlo = 0.0, xxhi = 0.0;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0, fa = 0.0, fb = 0.0, fc = 0.0, fd = 0.0;
    double m = 0.0, mb = 0.0, p = 0.0, q = 0.0, w = 0.0, tol = 0.0;
    // Counts steps in a row that were not bisections; it goes back to 0 when c is replaced by a.
    int ext = 0;
    bool first = false;
    int resume = 0; // 0: none; 1..3
};

// One set of searches per thread, as the library's module data was.
thread_local Tolerances tTol;
// A thread can run one search at a time. The function evaluated between two calls must not start
// another search on the same thread, or it would overwrite this state.
thread_local InverseSearch tInv;
thread_local ZeroFinder tZero;

} // namespace

// Half of the larger tolerance, because dzror compares it with half the bracket. With abstol
// 1e-10, reltol 1e-8 and zx = 2 the result is 1e-8.
double ftol(double zx) {
    return 0.5 * dmax1(tTol.abstol, tTol.reltol * std::fabs(zx));
}

// Equal values pass, and a NaN in any place fails.
bool qxmon(double zx, double zy, double zz) {
    return zx <= zy && zy <= zz;
}

// Must run before dinvr is started. It stores settings only and leaves a search's resume point
// alone.
void dstinv(double zsmall, double zbig, double zabsst, double zrelst, double zstpmu, double zabsto,
            double zrelto) {
    tInv.small = zsmall;
    tInv.big = zbig;
    tInv.absstp = zabsst;
    tInv.relstp = zrelst;
    tInv.stpmul = zstpmu;
    tTol.abstol = zabsto;
    tTol.reltol = zrelto;
}

// Sets the ends for the next dzror start. It also replaces the tolerances dinvr uses.
void dstzr(double zxlo, double zxhi, double zabstl, double zreltl) {
    tZero.xxlo = zxlo;
    tZero.xxhi = zxhi;
    tTol.abstol = zabstl;
    tTol.reltol = zreltl;
}

// Start with status 0 or less; while status comes back as 1, evaluate the function at x and call
// again with that value in fx. Status 0 ends with the zero in xlo and the other end of the bracket
// in xhi; -1 means no sign change was found. The caller must keep xlo and xhi untouched between
// calls, since both are read again on resuming.
void dzror(int& status, double& x, double fx, double& xlo, double& xhi, bool& qleft, bool& qhi) {
    const qel::Trail trail("qeldist.m_RootFinding.dzror");
    try {
        ZeroFinder& z = tZero;
        auto ask = [&](int where) {
            z.resume = where;
            status = 1;
        };
        int at;
        // A start ignores fx; the first value asked for is the one at the lower end.
        if (status <= 0) {
            xlo = z.xxlo;
            xhi = z.xxhi;
            z.b = x = xlo;
            ask(1);
            return;
        }
        at = z.resume;
        if (at < 1 || at > 3) return;

        enum { Restart, Loop, AfterStep } phase;
        if (at == 1) {
            z.fb = fx;
            // As in the published routine, xlo moves to the upper end here; the
            // first tolerance is taken there unless the ends are swapped.
            xlo = xhi;
            z.a = x = xlo;
            ask(2);
            return;
        }
        if (at == 2) {
            // Both ends are below zero. qleft says on which side the function comes nearer to
            // zero: -1 at the lower end and -3 at the upper gives true. A zero exactly at an end
            // passes these strict tests.
            if (z.fb < 0.0 && fx < 0.0) {
                status = -1;
                qleft = fx < z.fb;
                qhi = false;
                z.resume = 0;
                return;
            }
            if (z.fb > 0.0 && fx > 0.0) {
                status = -1;
                qleft = fx > z.fb;
                qhi = true;
                z.resume = 0;
                return;
            }
            z.fa = fx;
            // Only two points exist so far, so the first step must be a straight-line one.
            z.first = true;
            phase = Restart;
        } else {
            phase = AfterStep;
        }

        for (;;) {
            if (phase == AfterStep) {
                z.fb = fx;
                // The new b lies on the same side of zero as c, so the pair no longer brackets.
                // The previous b, now in a, has the other sign and takes over as c.
                if (z.fc * z.fb >= 0.0) {
                    phase = Restart;
                } else {
                    z.ext = (z.w == z.mb) ? 0 : z.ext + 1;
                    phase = Loop;
                }
            }
            if (phase == Restart) {
                z.c = z.a;
                z.fc = z.fa;
                z.ext = 0;
            }
            // Keep b the better end.
            if (std::fabs(z.fc) < std::fabs(z.fb)) {
                // The swap below overwrites a. If a is a point of its own it moves to d; if it
                // equals c it lives on as the new b.
                if (z.c != z.a) {
                    z.d = z.a;
                    z.fd = z.fa;
                }
                z.a = z.b;
                z.fa = z.fb;
                xlo = z.c;
                z.b = xlo;
                z.fb = z.fc;
                z.c = z.a;
                z.fc = z.fa;
            }
            z.tol = ftol(xlo);
            // mb is the signed distance from b to the midpoint. Stopping at |mb| <= tol means the
            // whole bracket is no wider than the larger of abstol and reltol * |x|. The negated
            // test also ends the loop on NaN.
            z.m = (z.c + z.b) * .5;
            z.mb = z.m - z.b;
            if (!(std::fabs(z.mb) > z.tol)) break;
            if (z.ext > 3) {
                // More than three steps without halving the bracket: bisect.
                z.w = z.mb;
            } else {
                // The smallest step takes the direction of mb, so it moves from b into the
                // bracket.
                z.tol = m_MathUtil::sign(z.tol, z.mb);
                // The step is kept as the fraction p / q so it can be judged before dividing. For
                // a = c = 0, fa = -4, b = 3, fb = 1: p = 3, q = -5, the step is -0.6 and the next
                // point 2.4.
                z.p = (z.b - z.a) * z.fb;
                if (z.first) {
                    z.q = z.fa - z.fb;
                    z.first = false;
                } else {
                    // Slopes from d to b and from d to a; weighting p and q with them turns the
                    // straight line into a three-point rational interpolation.
                    double fdb = Div(z.fd - z.fb, z.d - z.b);
                    double fda = Div(z.fd - z.fa, z.d - z.a);
                    z.p = fda * z.p;
                    z.q = fdb * z.fa - fda * z.fb;
                }
                // The comparisons below need p >= 0; flipping both signs leaves p / q as it is.
                if (z.p < 0.0) {
                    z.p = -z.p;
                    z.q = -z.q;
                }
                // Doubles the third step in a row without bisection, to try to get across the zero
                // before bisection is forced.
                if (z.ext == 3) z.p *= 2.0;
                // A step shorter than tol is stretched to tol, so that b keeps moving even when fb
                // is 0. One that would reach the midpoint or beyond is replaced by bisection.
                if (z.p == 0.0 || z.p <= z.q * z.tol) {
                    z.w = z.tol;
                } else if (z.p < z.mb * z.q) {
                    z.w = Div(z.p, z.q);
                } else {
                    z.w = z.mb;
                }
            }
            // Shift the history before b moves: a becomes d and b becomes a.
            z.d = z.a;
            z.fd = z.fa;
            z.a = z.b;
            z.fa = z.fb;
            z.b += z.w;
            xlo = z.b;
            x = xlo;
            ask(3);
            return;
        }
        xhi = z.c;
        // Succeeds only if b and c still lie on opposite sides of zero, or on it.
        bool qrzero = (z.fc >= 0.0 && z.fb <= 0.0) || (z.fc < 0.0 && z.fb >= 0.0);
        status = qrzero ? 0 : -1;
        z.resume = 0;
    } catch (...) {
        trail.PassOn();
    }
}

// Call dstinv first, then start with status 0 and a guess in x, and answer each status 1 with the
// value at x. The search looks at both limits, then at the guess, then steps outward until the
// sign changes, and lets dzror narrow that stretch. Status 0 leaves the answer in x. Status -1
// means no zero between the limits: qleft tells whether it lies below small, qhi whether the value
// at that limit is above zero.
void dinvr(int& status, double& x, double fx, bool& qleft, bool& qhi) {
    const qel::Trail trail("qeldist.m_RootFinding.dinvr");
    try {
        InverseSearch& s = tInv;
        auto ask = [&](int where) {
            s.resume = where;
            status = 1;
        };
        // Hands the bracket to the zero finder and passes its requests on.
        auto driveZero = [&](bool start) {
            // On a start dzror ignores fx and asks for both bracket ends again, although they were
            // just evaluated.
            int zstatus = start ? 0 : 1;
            bool qdum1 = false, qdum2 = false;
            if (start) dstzr(s.xlb, s.xub, tTol.abstol, tTol.reltol);
            dzror(zstatus, x, fx, s.xlo, s.xhi, qdum1, qdum2);
            if (zstatus == 1) {
                ask(6);
                return;
            }
            x = s.xlo;
            status = 0;
            s.resume = 0;
        };

        if (status <= 0) {
            // The guess must lie within the limits; otherwise no search starts and status stays as
            // it came.
            if (!qxmon(s.small, x, s.big)) return;
            s.xsave = x;
            x = s.small;
            ask(1);
            return;
        }
        switch (s.resume) {
        case 1:
            s.fsmall = fx;
            x = s.big;
            ask(2);
            return;
        case 2: {
            s.fbig = fx;
            s.qincr = s.fbig > s.fsmall;
            // For a rising function, a positive value at small puts the zero below the range, and
            // a negative one at big puts it above.
            if (s.qincr) {
                if (s.fsmall > 0.0) {
                    status = -1;
                    qleft = qhi = true;
                    s.resume = 0;
                    return;
                }
                if (s.fbig < 0.0) {
                    status = -1;
                    qleft = qhi = false;
                    s.resume = 0;
                    return;
                }
            } else {
                // The same tests with the signs turned round for a falling function.
                if (s.fsmall < 0.0) {
                    status = -1;
                    qleft = true;
                    qhi = false;
                    s.resume = 0;
                    return;
                }
                if (s.fbig > 0.0) {
                    status = -1;
                    qleft = false;
                    qhi = true;
                    s.resume = 0;
                    return;
                }
            }
            // x was used to ask for the limits, so the saved guess is put back. The first step is
            // relative to its size but at least absstp, which matters for a guess near 0.
            x = s.xsave;
            s.step = dmax1(s.absstp, s.relstp * std::fabs(x));
            ask(3);
            return;
        }
        case 3: {
            s.yy = fx;
            if (s.yy == 0.0) {
                status = 0;
                s.resume = 0;
                return;
            }
            // A rising function below zero, or a falling one above it, has its zero to the right
            // of the guess.
            bool qup = (s.qincr && s.yy < 0.0) || (!s.qincr && s.yy > 0.0);
            if (qup) {
                s.xlb = s.xsave;
                s.xub = dmin1(s.xlb + s.step, s.big);
                x = s.xub;
                ask(4);
            } else {
                s.xub = s.xsave;
                s.xlb = dmax1(s.xub - s.step, s.small);
                x = s.xlb;
                ask(5);
            }
            return;
        }
        case 4: {
            s.yy = fx;
            bool qbdd = (s.qincr && s.yy >= 0.0) || (!s.qincr && s.yy <= 0.0);
            bool qlim = s.xub >= s.big;
            // Only the newest stretch is kept as bracket. With guess 10, step 5, stpmul 5 and big
            // 100 the stretches are 10 to 15, 15 to 40 and 40 to 100, the last cut at the limit.
            if (!qbdd && !qlim) {
                s.step *= s.stpmul;
                s.xlb = s.xub;
                s.xub = dmin1(s.xlb + s.step, s.big);
                x = s.xub;
                ask(4);
                return;
            }
            // The limit itself was evaluated and the sign still has not changed.
            if (qlim && !qbdd) {
                status = -1;
                qleft = false;
                qhi = !s.qincr;
                x = s.big;
                s.resume = 0;
                return;
            }
            driveZero(true);
            return;
        }
        // Mirror image of case 4: steps go down, and small is the limit.
        case 5: {
            s.yy = fx;
            bool qbdd = (s.qincr && s.yy <= 0.0) || (!s.qincr && s.yy >= 0.0);
            bool qlim = s.xlb <= s.small;
            if (!qbdd && !qlim) {
                s.step *= s.stpmul;
                s.xub = s.xlb;
                s.xlb = dmax1(s.xub - s.step, s.small);
                x = s.xlb;
                ask(5);
                return;
            }
            if (qlim && !qbdd) {
                status = -1;
                qleft = true;
                qhi = s.qincr;
                x = s.small;
                s.resume = 0;
                return;
            }
            driveZero(true);
            return;
        }
        case 6:
            driveZero(false);
            return;
        default:
            return; // not a place of this search: nothing changes
        }
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_RootFinding
