// One input of the spreadsheet model: a decision variable searched by the
// genetic algorithm ("Continuous", "Integer", "Discrete"), an uncertain input
// ("Noise") given as a weighted mixture of distribution components, or a
// "Constant" that keeps the value of its cell.
#pragma once

#include "qelopt3/Distribution.h"
#include "qelopt3/arrays.h"
#include "qelopt3/host.h"

#include <string>
#include <vector>

namespace qelopt3 {

class c_Parameter {
public:
    ~c_Parameter() { Clear(); }

    std::string id;
    std::string DefName;
    std::string Name;
    std::string xType;
    RangePtr mean;
    Field stdev;
    double SearchMin = 0;
    double SearchMax = 0;
    std::string DistType;
    Field DistParam1, DistParam2, DistParam3, LTL, UTL; // kept for the caller
    // The mixture components, 1-based through distItem.
    std::vector<DistributionPtr> dist;
    bool needsRecalc = false;

    double GetMean() const;
    double GetStDev();
    void SetMean(double d);
    void CalcMoments(long& numPoints);
    void InitDist();
    double RandVal(double rndP, std::string& errorString);

    double FeasVals(long i) const;
    long FeasValIndex(double d) const;
    long numFVs() const { return static_cast<long>(fv_.size()); }
    void AddFV(double fv, long& index);
    void RemoveFV(long index);
    void SortFV();
    double MakeFeasible(double d) const;

    bool XisOK(std::string& problemCause);
    void Clear();

private:
    const DistributionPtr& Component(long k) const; // 1-based; raises 9 outside
    std::vector<double> fv_;
    double calcMean_ = 0;
    double calcStDev_ = 0;
};

} // namespace qelopt3
