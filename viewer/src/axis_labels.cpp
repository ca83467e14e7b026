#include "qelShapeview/axis_labels.h"

#include "common/number_format.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

namespace {

std::vector<std::string> Written(const std::vector<double>& values, const std::string& pattern) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (double v : values)
        texts.push_back(qelcommon::FormatNumber(v, pattern));
    return texts;
}

bool NeighboursDiffer(const std::vector<std::string>& texts) {
    return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
}

} // namespace

std::vector<std::string> AxisLabels(double first, double last, int ticks) {
    const int n = std::max(ticks, 1);
    std::vector<double> values;
    // Steps that should end on zero often miss it by a rounding error.
    const double nearZero = 1e-9 * std::fabs(last - first);
    double largest = 0;
    for (int i = 0; i <= n; ++i) {
        double v = first + i * (last - first) / n;
        if (!std::isfinite(v)) v = 0;
        if (std::fabs(v) <= nearZero) v = 0;
        values.push_back(v);
        largest = std::max(largest, std::fabs(v));
    }
    // Two digits of the largest label show from 0.1 up; eight digits before
    // the point outgrow the space a label has.
    if (largest >= 0.1 && largest < 1e7) {
        std::vector<std::string> fixed = Written(values, "0.00");
        if (NeighboursDiffer(fixed)) return fixed;
    }
    std::vector<std::string> scientific;
    for (const char* pattern :
         {"0.0E+00", "0.00E+00", "0.000E+00", "0.0000E+00", "0.00000E+00", "0.000000E+00"}) {
        scientific = Written(values, pattern);
        if (NeighboursDiffer(scientific)) break;
    }
    return scientific;
}

int LabelStride(double tickSpacing, double widestLabel, double gap) {
    if (!(tickSpacing > 0)) return 1;
    const double needed = std::ceil((widestLabel + gap) / tickSpacing);
    return needed > 1 ? static_cast<int>(std::min(needed, 1000.0)) : 1;
}

} // namespace qelShapeview
