// The worksheet functions the table points to. Their bodies are the
// evaluator's (eval/); the table needs only their names, so these are plain
// declarations, without the evaluator's state.
#pragma once

#include "values/decimal.h"

namespace qelxl::detail {

struct Ctx;
struct Val;

// Arithmetic, logarithms and trigonometry, rounding and sums (mathfuncs.cpp).
Val FnAbs(Ctx& c, Val* a, int n);
Val FnAtan(Ctx& c, Val* a, int n);
Val FnCos(Ctx& c, Val* a, int n);
Val FnCosh(Ctx& c, Val* a, int n);
Val FnDegrees(Ctx& c, Val* a, int n);
Val FnExp(Ctx& c, Val* a, int n);
Val FnInt(Ctx& c, Val* a, int n);
Val FnRadians(Ctx& c, Val* a, int n);
Val FnSign(Ctx& c, Val* a, int n);
Val FnSin(Ctx& c, Val* a, int n);
Val FnSinh(Ctx& c, Val* a, int n);
Val FnTan(Ctx& c, Val* a, int n);
Val FnTanh(Ctx& c, Val* a, int n);
Val FnSqrt(Ctx& c, Val* a, int n);
Val FnLn(Ctx& c, Val* a, int n);
Val FnLog10(Ctx& c, Val* a, int n);
Val FnLog(Ctx& c, Val* a, int n);
Val FnAsin(Ctx& c, Val* a, int n);
Val FnAcos(Ctx& c, Val* a, int n);
Val FnAtan2(Ctx& c, Val* a, int n);
Val FnPower(Ctx& c, Val* a, int n);
Val FnPi(Ctx& c, Val* a, int n);
Val FnMod(Ctx& c, Val* a, int n);
// ROUND, ROUNDUP, ROUNDDOWN.
template <RoundMode Mode> Val FnRound(Ctx& c, Val* a, int n);
extern template Val FnRound<RoundMode::HalfAway>(Ctx&, Val*, int);
extern template Val FnRound<RoundMode::Up>(Ctx&, Val*, int);
extern template Val FnRound<RoundMode::Down>(Ctx&, Val*, int);
Val FnTrunc(Ctx& c, Val* a, int n);
// CEILING (true) and FLOOR (false).
template <bool Up> Val FnFloorCeiling(Ctx& c, Val* a, int n);
extern template Val FnFloorCeiling<true>(Ctx&, Val*, int);
extern template Val FnFloorCeiling<false>(Ctx&, Val*, int);
Val FnSum(Ctx& c, Val* a, int n);
Val FnSumsq(Ctx& c, Val* a, int n);
Val FnProduct(Ctx& c, Val* a, int n);
Val FnSumProduct(Ctx& c, Val* a, int n);

// Aggregates, counts and ranks (statfuncs.cpp).
Val FnMin(Ctx& c, Val* a, int n);
Val FnMax(Ctx& c, Val* a, int n);
Val FnAverage(Ctx& c, Val* a, int n);
Val FnVar(Ctx& c, Val* a, int n);
Val FnStdev(Ctx& c, Val* a, int n);
Val FnMedian(Ctx& c, Val* a, int n);
Val FnCount(Ctx& c, Val* a, int n);
Val FnCountA(Ctx& c, Val* a, int n);
Val FnCountBlank(Ctx& c, Val* a, int n);
Val FnRank(Ctx& c, Val* a, int n);

// Logic and information (infofuncs.cpp).
Val FnTrue(Ctx& c, Val* a, int n);
Val FnFalse(Ctx& c, Val* a, int n);
Val FnIf(Ctx& c, Val* a, int n);
enum class Logic { And, Or, Xor };
template <Logic L> Val FnAndOr(Ctx& c, Val* a, int n);
extern template Val FnAndOr<Logic::And>(Ctx&, Val*, int);
extern template Val FnAndOr<Logic::Or>(Ctx&, Val*, int);
extern template Val FnAndOr<Logic::Xor>(Ctx&, Val*, int);
Val FnNot(Ctx& c, Val* a, int n);
Val FnNa(Ctx& c, Val* a, int n);
Val FnIsNa(Ctx& c, Val* a, int n);
Val FnIsErr(Ctx& c, Val* a, int n);
Val FnIsText(Ctx& c, Val* a, int n);
Val FnIsNonText(Ctx& c, Val* a, int n);
Val FnIsLogical(Ctx& c, Val* a, int n);
Val FnErrorType(Ctx& c, Val* a, int n);
Val FnIsBlank(Ctx& c, Val* a, int n);
Val FnIsError(Ctx& c, Val* a, int n);
Val FnIsNumber(Ctx& c, Val* a, int n);
Val FnIfError(Ctx& c, Val* a, int n);

// CHOOSE and HYPERLINK (lookupfuncs.cpp); VALUE and TEXT (textfuncs.cpp).
Val FnChoose(Ctx& c, Val* a, int n);
Val FnHyperlink(Ctx& c, Val* a, int n);
Val FnValue(Ctx& c, Val* a, int n);
Val FnText(Ctx& c, Val* a, int n);

// Criteria (COUNTIF, SUMIF).
Val FnCountIf(Ctx& c, Val* a, int n);
Val FnSumIf(Ctx& c, Val* a, int n);

// References and lookup.
Val FnOffset(Ctx& c, Val* a, int n);
Val FnRow(Ctx& c, Val* a, int n);
Val FnColumn(Ctx& c, Val* a, int n);
Val FnAreas(Ctx& c, Val* a, int n);
Val FnRows(Ctx& c, Val* a, int n);
Val FnColumns(Ctx& c, Val* a, int n);
Val FnIndex(Ctx& c, Val* a, int n);
Val FnMatch(Ctx& c, Val* a, int n);
// HLOOKUP (false) and VLOOKUP (true).
template <bool Vertical> Val FnXLookup(Ctx& c, Val* a, int n);
extern template Val FnXLookup<true>(Ctx& c, Val* a, int n);
extern template Val FnXLookup<false>(Ctx& c, Val* a, int n);

// Texts counted in characters.
Val FnLen(Ctx& c, Val* a, int n);
Val FnLeft(Ctx& c, Val* a, int n);
Val FnRight(Ctx& c, Val* a, int n);
Val FnMid(Ctx& c, Val* a, int n);
Val FnFind(Ctx& c, Val* a, int n);
Val FnSearch(Ctx& c, Val* a, int n);
Val FnReplace(Ctx& c, Val* a, int n);
Val FnSubstitute(Ctx& c, Val* a, int n);
Val FnUpper(Ctx& c, Val* a, int n);
Val FnExact(Ctx& c, Val* a, int n);
Val FnLower(Ctx& c, Val* a, int n);
Val FnProper(Ctx& c, Val* a, int n);
Val FnTrim(Ctx& c, Val* a, int n);
Val FnRept(Ctx& c, Val* a, int n);
Val FnConcatenate(Ctx& c, Val* a, int n);

// Distributions (distfuncs.cpp).
Val FnNormsDist(Ctx& c, Val* a, int n);
Val FnNormsInv(Ctx& c, Val* a, int n);
Val FnNormDist(Ctx& c, Val* a, int n);
Val FnNormInv(Ctx& c, Val* a, int n);
Val FnNormSDist(Ctx& c, Val* a, int n);
Val FnLognormDist(Ctx& c, Val* a, int n);
Val FnLognormDistOld(Ctx& c, Val* a, int n);
Val FnLognormInv(Ctx& c, Val* a, int n);
Val FnWeibull(Ctx& c, Val* a, int n);
Val FnExponDist(Ctx& c, Val* a, int n);
Val FnGammaDist(Ctx& c, Val* a, int n);
Val FnGammaInv(Ctx& c, Val* a, int n);
Val FnGammaLn(Ctx& c, Val* a, int n);
Val FnBetaDist(Ctx& c, Val* a, int n);
Val FnBetaDistOld(Ctx& c, Val* a, int n);
Val FnBetaInv(Ctx& c, Val* a, int n);
Val FnBinomDist(Ctx& c, Val* a, int n);
Val FnBinomInv(Ctx& c, Val* a, int n);
Val FnPoisson(Ctx& c, Val* a, int n);
Val FnTDist(Ctx& c, Val* a, int n);
Val FnTDist2T(Ctx& c, Val* a, int n);
Val FnTDistRT(Ctx& c, Val* a, int n);
Val FnTDistOld(Ctx& c, Val* a, int n);
Val FnTInv(Ctx& c, Val* a, int n);
Val FnTInv2T(Ctx& c, Val* a, int n);
Val FnChisqDist(Ctx& c, Val* a, int n);
Val FnChisqDistRT(Ctx& c, Val* a, int n);
Val FnChisqInv(Ctx& c, Val* a, int n);
Val FnChisqInvRT(Ctx& c, Val* a, int n);
Val FnConfidenceNorm(Ctx& c, Val* a, int n);
Val FnConfidenceT(Ctx& c, Val* a, int n);

// Descriptive statistics (statfuncs.cpp) and several criteria (criteria.cpp).
Val FnStdevP(Ctx& c, Val* a, int n);
Val FnVarP(Ctx& c, Val* a, int n);
template <bool Largest> Val FnKth(Ctx& c, Val* a, int n); // LARGE, SMALL
template <bool Exclusive> Val FnPercentile(Ctx& c, Val* a, int n);
template <bool Exclusive> Val FnQuartile(Ctx& c, Val* a, int n);
Val FnMode(Ctx& c, Val* a, int n);
Val FnRankAvg(Ctx& c, Val* a, int n);
Val FnCorrel(Ctx& c, Val* a, int n);
template <bool Sample> Val FnCovariance(Ctx& c, Val* a, int n);
Val FnSlope(Ctx& c, Val* a, int n);
Val FnIntercept(Ctx& c, Val* a, int n);
Val FnRsq(Ctx& c, Val* a, int n);
Val FnSteyx(Ctx& c, Val* a, int n);
Val FnForecast(Ctx& c, Val* a, int n);
Val FnSkew(Ctx& c, Val* a, int n);
Val FnSkewP(Ctx& c, Val* a, int n);
Val FnKurt(Ctx& c, Val* a, int n);
Val FnDevSq(Ctx& c, Val* a, int n);
Val FnAveDev(Ctx& c, Val* a, int n);
Val FnGeoMean(Ctx& c, Val* a, int n);
Val FnHarMean(Ctx& c, Val* a, int n);
Val FnAverageA(Ctx& c, Val* a, int n);
template <bool Largest> Val FnExtremeA(Ctx& c, Val* a, int n); // MAXA, MINA
Val FnAverageIf(Ctx& c, Val* a, int n);
Val FnCountIfs(Ctx& c, Val* a, int n);
Val FnSumIfs(Ctx& c, Val* a, int n);
Val FnAverageIfs(Ctx& c, Val* a, int n);
template <bool Largest> Val FnExtremeIfs(Ctx& c, Val* a, int n); // MAXIFS, MINIFS
// Maths.
Val FnRand(Ctx& c, Val* a, int n);
Val FnRandBetween(Ctx& c, Val* a, int n);
Val FnSubtotal(Ctx& c, Val* a, int n);
Val FnMround(Ctx& c, Val* a, int n);
Val FnFact(Ctx& c, Val* a, int n);
Val FnFactDouble(Ctx& c, Val* a, int n);
Val FnCombin(Ctx& c, Val* a, int n);
Val FnPermut(Ctx& c, Val* a, int n);
Val FnGcd(Ctx& c, Val* a, int n);
Val FnLcm(Ctx& c, Val* a, int n);
Val FnEven(Ctx& c, Val* a, int n);
Val FnOdd(Ctx& c, Val* a, int n);
Val FnQuotient(Ctx& c, Val* a, int n);
// SUMX2MY2 (0), SUMX2PY2 (1), SUMXMY2 (2).
template <int Kind> Val FnSumPairs(Ctx& c, Val* a, int n);
extern template Val FnSumPairs<0>(Ctx&, Val*, int);
extern template Val FnSumPairs<1>(Ctx&, Val*, int);
extern template Val FnSumPairs<2>(Ctx&, Val*, int);
Val FnMmult(Ctx& c, Val* a, int n);
Val FnTranspose(Ctx& c, Val* a, int n);
Val FnMinverse(Ctx& c, Val* a, int n);
Val FnMdeterm(Ctx& c, Val* a, int n);

// References: LOOKUP, INDIRECT, ADDRESS.
Val FnLookupVector(Ctx& c, Val* a, int n);
Val FnIndirect(Ctx& c, Val* a, int n);
Val FnAddress(Ctx& c, Val* a, int n);

// Logical choices, character codes, joined texts and information.
Val FnIfs(Ctx& c, Val* a, int n);
Val FnIfNa(Ctx& c, Val* a, int n);
Val FnSwitch(Ctx& c, Val* a, int n);
Val FnChar(Ctx& c, Val* a, int n);
Val FnCode(Ctx& c, Val* a, int n);
Val FnUnichar(Ctx& c, Val* a, int n);
Val FnUnicode(Ctx& c, Val* a, int n);
Val FnN(Ctx& c, Val* a, int n);
Val FnT(Ctx& c, Val* a, int n);
Val FnFixed(Ctx& c, Val* a, int n);
Val FnClean(Ctx& c, Val* a, int n);
Val FnConcat(Ctx& c, Val* a, int n);
Val FnTextJoin(Ctx& c, Val* a, int n);
Val FnIsEven(Ctx& c, Val* a, int n);
Val FnIsOdd(Ctx& c, Val* a, int n);
Val FnIsRef(Ctx& c, Val* a, int n);
Val FnIsFormula(Ctx& c, Val* a, int n);
Val FnType(Ctx& c, Val* a, int n);

// Dates and times.
Val FnDate(Ctx& c, Val* a, int n);
Val FnTime(Ctx& c, Val* a, int n);
Val FnToday(Ctx& c, Val* a, int n);
Val FnNow(Ctx& c, Val* a, int n);
// YEAR (0), MONTH (1), DAY (2), HOUR (3), MINUTE (4), SECOND (5).
template <int Part> Val FnDatePart(Ctx& c, Val* a, int n);
extern template Val FnDatePart<0>(Ctx&, Val*, int);
extern template Val FnDatePart<1>(Ctx&, Val*, int);
extern template Val FnDatePart<2>(Ctx&, Val*, int);
extern template Val FnDatePart<3>(Ctx&, Val*, int);
extern template Val FnDatePart<4>(Ctx&, Val*, int);
extern template Val FnDatePart<5>(Ctx&, Val*, int);
Val FnWeekday(Ctx& c, Val* a, int n);
Val FnWeeknum(Ctx& c, Val* a, int n);
Val FnDateValue(Ctx& c, Val* a, int n);
Val FnTimeValue(Ctx& c, Val* a, int n);
Val FnEdate(Ctx& c, Val* a, int n);
Val FnEomonth(Ctx& c, Val* a, int n);
Val FnDays(Ctx& c, Val* a, int n);
Val FnDays360(Ctx& c, Val* a, int n);
Val FnDatedif(Ctx& c, Val* a, int n);
Val FnNetworkdays(Ctx& c, Val* a, int n);
Val FnWorkday(Ctx& c, Val* a, int n);
Val FnYearfrac(Ctx& c, Val* a, int n);

// Financial.
Val FnPv(Ctx& c, Val* a, int n);
Val FnFv(Ctx& c, Val* a, int n);
Val FnPmt(Ctx& c, Val* a, int n);
Val FnIpmt(Ctx& c, Val* a, int n);
Val FnPpmt(Ctx& c, Val* a, int n);
Val FnNper(Ctx& c, Val* a, int n);
Val FnRate(Ctx& c, Val* a, int n);
Val FnNpv(Ctx& c, Val* a, int n);
Val FnXnpv(Ctx& c, Val* a, int n);
Val FnIrr(Ctx& c, Val* a, int n);
Val FnXirr(Ctx& c, Val* a, int n);

} // namespace qelxl::detail
