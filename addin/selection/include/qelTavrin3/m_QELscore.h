// The score of one entry of a Qel matrix: a method score between 0 and 1 from
// the Option's value and the Criterion's specification limits (LSL, Target,
// USL) or range (Minimum, Maximum), times the Criterion's importance. Six
// methods, named by the exact texts "linear inspec", "quad inspec",
// "in/out spec", "maximize", "minimize" and "1-PNC"; the last takes the value
// as the mean of a normal distribution with the standard deviation s and
// scores its probability of lying within the limits.
//
// Values arrive as the cells hold them. Invalid input scores 0; a zero divisor
// (a Target equal to a limit and the value equal to both) is reported and
// scores 0. Nothing is kept between calls.
#pragma once

#include "qel/variant.h"

#include <string>

namespace qelTavrin3::m_QELscore {

using qel::Variant;

double GetScore(const Variant& x, const Variant& Target, const Variant& LSL, const Variant& USL, bool xValid,
                bool TargetPresent, bool LSLPresent, bool USLPresent, const std::string& method,
                const Variant& Minimum, const Variant& Maximum, double importance, bool MaximumPresent,
                bool MinimumPresent, const Variant& s, bool sValid);
// The same, raising what GetScore reports instead (a zero divisor), for a
// caller that stops at its first error and names the cell itself.
double ScoreOf(const Variant& x, const Variant& Target, const Variant& LSL, const Variant& USL, bool xValid,
               bool TargetPresent, bool LSLPresent, bool USLPresent, const std::string& method,
               const Variant& Minimum, const Variant& Maximum, double importance, bool MaximumPresent,
               bool MinimumPresent, const Variant& s, bool sValid);

// "linear inspec": 1 at the Target, falling linearly to 0 at a present limit.
double GetScoreType1(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent);
// "quad inspec": the same with every ratio squared.
double GetScoreType2(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent);
// "in/out spec": 1 inside the specification, 0 outside.
double GetScoreType3(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent);
// "maximize" and "minimize" over Minimum .. Maximum; 0 outside it.
double GetScoreType4(double x, double Minimum, double Maximum, bool MinimumPresent, bool MaximumPresent);
double GetScoreType5(double x, double Minimum, double Maximum, bool MinimumPresent, bool MaximumPresent);
// "1-PNC": the probability that a normal value of mean `mean` and standard
// deviation `s` lies between the present limits.
double GetScoreType6(const Variant& mean, const Variant& s, double LSL, double USL, bool xValid, bool sValid,
                     bool LSLPresent, bool USLPresent);

// The standard normal probability below z, or above it with `upper`.
double normCDF(double z, bool upper);

} // namespace qelTavrin3::m_QELscore
