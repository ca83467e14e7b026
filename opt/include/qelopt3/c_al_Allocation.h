// Tolerance allocation: shares a response's permitted variance among the
// inputs not kept, weighted by cost drivers, so that the first-order response
// variance comes out at the desired value; and the response standard deviation
// that gives a desired probability of non-conformance.
#pragma once

#include "qelopt3/arrays.h"

#include <string>

namespace qelopt3 {

class c_al_Input {
public:
    std::string dbg;
    double DesiredRespStDev = 0;
    double Disparity = 0;
    bool useCostDrivers = false;
    static constexpr const char* KEEP_YES = "Keep";
    static constexpr const char* KEEP_NO = "Dont Keep";
    static constexpr double DISPARITY_MAX = 1;
    static constexpr double DISPARITY_MIN = 0;

    double xStDevs(long i) const;
    void xStDevs(long i, double v);
    std::string xKeeps(long i) const;
    void xKeeps(long i, const std::string& v);
    double Derivs1(long i) const;
    void Derivs1(long i, double v);
    double Drivers(long i) const;
    void Drivers(long i, double v);
    void resizeArrays(long size);
    long CountX() const { return count_; }

private:
    bool Grow(long i);
    long count_ = 0;
    Array1<double> xStDevs_, derivs1_, drivers_;
    Array1<std::string> xKeeps_;
};

class c_al_Output {
public:
    double xStDevs(long i) const;
    void xStDevs(long i, double v);
    void resizeArrays(long size);
    long CountX() const { return count_; }

private:
    long count_ = 0;
    Array1<double> xStDevs_;
};

class c_al_Allocation {
public:
    void Allocate(c_al_Input& ins, c_al_Output& outs);
    // The response variance the kept inputs give on their own: the sum of
    // (Derivs1(i) * xStDevs(i))^2 over the inputs whose xKeeps is KEEP_YES.
    static double KeptVariance(const c_al_Input& ins);
    // Specification limits as texts holding numbers; an empty text is no limit.
    double EstimRespStDev(double respMean, double desiredPNC, const std::string& lsl, const std::string& usl,
                          const std::string& dbg = {});

private:
    static int NumLimits(const std::string& lsl, const std::string& usl);
    static bool InsideLimits(const std::string& lsl, double x, const std::string& usl);
};

} // namespace qelopt3
