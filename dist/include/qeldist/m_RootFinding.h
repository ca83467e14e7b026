// m_RootFinding: reverse-communication root finders after DCDFLIB's dinvr and
// dzror (Brown, Lovato and Russell; the zero finder is Bus and Dekker's).
//
// The caller starts a search, and while the status is 1 it evaluates f at x and
// calls again with fx. Status 0: x is the answer; -1: not bracketed (qleft: the
// search ended at the lower end; qhi: f was positive there).
//
// State is kept per thread; one search of each kind at a time on a thread, and a
// running inverse search owns the zero finder.
#pragma once

namespace qeldist::m_RootFinding {

// Settings of the monotone inverse search and the shared tolerances.
void dstinv(double zsmall, double zbig, double zabsst, double zrelst, double zstpmu, double zabsto,
            double zrelto);

// One step of the monotone inverse search.
void dinvr(int& status, double& x, double fx, bool& qleft, bool& qhi);

// Bracket of the zero finder and the shared tolerances.
void dstzr(double zxlo, double zxhi, double zabstl, double zreltl);

// One step of the zero finder; xlo and xhi return the final bracket.
void dzror(int& status, double& x, double fx, double& xlo, double& xhi, bool& qleft, bool& qhi);

// 0.5 * max(abstol, reltol * |x|) with the tolerances last set.
double ftol(double zx);

// zx <= zy <= zz.
bool qxmon(double zx, double zy, double zz);

} // namespace qeldist::m_RootFinding
