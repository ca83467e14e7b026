// m_Johnson: the Johnson family given by its first four moments.
//
// The curve is fitted by the method of moments of Hill, Hill and Holder, Applied
// Statistics algorithm AS 99 (1976, 25(2), 180-189: JNSN, SUFIT, SBFIT, MOM);
// values move between the curve and the standard normal by Hill's AS 100 (1976,
// 25(2), 190-192: SNV, AJV). Departures from the published code: MOM allows
// 10000 passes (not 500) and EXPA is 700 (not 80), as double precision permits;
// an SB fit that fails above B2 = B1 + 2 falls back to the SL curve on the
// lognormal line. There is no ST (two-ordinate) curve. No state.
#pragma once

#include "qel/variant.h"

#include <cstdint>
#include <string>

namespace qeldist::m_Johnson {

// The fitted curve.
struct JohnsonParams {
    double gamma = 0;          // normal type: the standard deviation
    double delta = 0;          // > 0; 0 for the normal type
    double lambda = 0;         // SU, SB: scale; SL: direction +1 / -1; normal type: the mean
    double xi = 0;             // location (SB: lower end of xi .. xi + lambda)
    std::string typeName;      // "SL", "SU", "SB", "Normal"; "Error" when the fit failed
    std::int16_t typeCode = 0; // 1 SL, 2 SU, 3 SB, 4 normal
    std::string fault;         // empty, or why the fit failed
};
using JohnsonFit = JohnsonParams;

// Fits the curve with JNSN; kurtosis is beta2 (3 for the normal curve).
void CalcJohnson(double mean, double sd, double skewness, double kurtosis, JohnsonParams& params);

double JohnsonPDF(double x, const JohnsonParams& params, const qel::Variant& ltl, const qel::Variant& utl);
double jPDF(double x, const JohnsonParams& params);
double JohnsonCDF(double x, const JohnsonParams& params);
double JohnsonINV(double p, const JohnsonParams& params);
double JohnsonVal(double p, const JohnsonParams& params, const qel::Variant& ltl, const qel::Variant& utl);

// AS 99.
void JNSN(double mean, double sd, double rb1, double bb2, std::int16_t& typeCode, double& gamma,
          double& delta, double& lambda, double& xi, std::string& fault);
void SUFIT(double mean, double sd, double rb1, double b2, double& gamma, double& delta, double& lambda,
           double& xi);
void sbfit(double mean, double sd, double rb1, double b2, double& gamma, double& delta, double& lambda,
           double& xi, bool& failed, std::string& fault);
// The first six moments about the origin of the standard SB curve (xi 0, lambda 1).
void MOM(double g, double d, double hmu[6], bool& failed, std::string& fault);

// AS 100, with the normal type handled here.
double JohnsontoNormal(double x, double delta, double gamma, double lambda, double xi, std::int16_t typeCode);
double NormaltoJohnson(double z, double delta, double gamma, double lambda, double xi, std::int16_t typeCode);
void SNV(double x, std::int16_t typeCode, double gamma, double delta, double lambda, double xi, int& fault,
         double& z);
void AJV(double z, std::int16_t typeCode, double gamma, double delta, double lambda, double xi, int& fault,
         double& x);

double CopySign(double a, double b);

} // namespace qeldist::m_Johnson
