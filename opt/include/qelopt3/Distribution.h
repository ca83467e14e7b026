// The members of the distribution library's class that an input's mixture
// components are called through. The library's own c_Distribution is wrapped
// by MakeDistribution; tests may supply components of their own. Cells are
// the distribution library's own view of worksheet ranges (qeldist/CellRange.h).
#pragma once

#include "qel/variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qeldist {
class CellRange;
}

namespace qelopt3 {

class Distribution {
public:
    virtual ~Distribution() = default;

    virtual std::string distType() const = 0;
    virtual void distType(const std::string& name) = 0;
    virtual void param1(double v) = 0;
    virtual void param2(double v) = 0;
    virtual void param3(double v) = 0;
    virtual void param4(double v) = 0;
    // Parameter `index` (1 to 4) as the caller gave it: a number, a text (a
    // histogram's layout) or worksheet cells (a histogram's data range).
    virtual void param(int index, const qel::Variant& value) = 0;
    virtual void param(int index, std::shared_ptr<const qeldist::CellRange> cells) = 0;
    // The plain limit values (empty when a limit is a range).
    virtual qel::Variant ltl() const = 0;
    virtual qel::Variant utl() const = 0;
    virtual void ltl(const std::string& text) = 0;
    virtual void utl(const std::string& text) = 0;
    virtual std::string NegInfinity() const = 0;
    virtual std::string PosInfinity() const = 0;
    virtual double ScaleFactor() const = 0;
    virtual void ScaleFactor(double v) = 0;
    virtual bool Dynamic() const = 0;
    virtual void Dynamic(bool v) = 0;

    virtual bool ParamsOK(std::string& errCause) = 0;
    virtual double RandVal(double rndP) = 0;
    virtual double pdf(double x, bool noTruncation, const qel::Variant& priorX) = 0;
    virtual double mean() = 0;
    virtual double StDev() = 0;
    virtual double XMin(double numSD) = 0;
    virtual double XMax(double numSD) = 0;
    virtual void ResizeArrays(std::int16_t size) = 0;
    virtual double GraphX(std::int16_t i) const = 0;
    virtual void GraphX(std::int16_t i, double v) = 0;
    virtual double GraphOL(std::int16_t i) const = 0;
    virtual void GraphOL(std::int16_t i, double v) = 0;
    virtual double CalcMean() const = 0;
    virtual double CalcStdev(double mean) const = 0;
};

using DistributionPtr = std::shared_ptr<Distribution>;

// A new, empty component of the distribution library; raises 429 when the
// library is not part of this build.
DistributionPtr MakeDistribution();

} // namespace qelopt3
