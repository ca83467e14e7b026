// The distribution library's c_Distribution as a mixture component.
#include "qelopt3/Distribution.h"

#include "qeldist/c_Distribution.h"

#include "qel/error.h"

#include <memory>
#include <utility>

namespace qelopt3 {

namespace {

// A parameter held as a cell range comes back as an empty Variant, so callers of ltl and utl
// cannot tell it from a limit with an empty value.
qel::Variant PlainValue(const qeldist::ParamValue& p) {
    return p.IsRange() ? qel::Variant() : p.Value();
}

// Adapts the distribution library's class to the engine's Distribution interface. It keeps no
// state besides d_: numbers, texts and cells are wrapped in a ParamValue on the way in, and
// results are passed back as the library gives them.
class QelDistComponent : public Distribution {
public:
    std::string distType() const override { return d_.distType(); }
    void distType(const std::string& name) override { d_.distType(name); }
    void param1(double v) override { d_.param1(qeldist::ParamValue(v)); }
    void param2(double v) override { d_.param2(qeldist::ParamValue(v)); }
    void param3(double v) override { d_.param3(qeldist::ParamValue(v)); }
    void param4(double v) override { d_.param4(qeldist::ParamValue(v)); }
    void param(int index, const qel::Variant& value) override { Set(index, qeldist::ParamValue(value)); }
    // Shares ownership of the cells with the caller; the pointer is moved on, so no extra
    // reference stays behind here.
    void param(int index, std::shared_ptr<const qeldist::CellRange> cells) override {
        Set(index, qeldist::ParamValue(std::move(cells)));
    }
    qel::Variant ltl() const override { return PlainValue(d_.ltl()); }
    qel::Variant utl() const override { return PlainValue(d_.utl()); }
    void ltl(const std::string& text) override { d_.ltl(qeldist::ParamValue(text)); }
    void utl(const std::string& text) override { d_.utl(qeldist::ParamValue(text)); }
    std::string NegInfinity() const override { return d_.NegInfinity(); }
    std::string PosInfinity() const override { return d_.PosInfinity(); }
    double ScaleFactor() const override { return d_.ScaleFactor(); }
    void ScaleFactor(double v) override { d_.ScaleFactor(v); }
    bool Dynamic() const override { return d_.Dynamic(); }
    void Dynamic(bool v) override { d_.Dynamic(v); }
    bool ParamsOK(std::string& errCause) override { return d_.ParamsOK(errCause); }
    double RandVal(double rndP) override { return d_.RandVal(rndP); }
    double pdf(double x, bool noTruncation, const qel::Variant& priorX) override {
        return d_.pdf(x, noTruncation, priorX);
    }
    double mean() override { return d_.mean(); }
    double StDev() override { return d_.StDev(); }
    double XMin(double numSD) override { return d_.XMin(numSD); }
    double XMax(double numSD) override { return d_.XMax(numSD); }
    void ResizeArrays(std::int16_t size) override { d_.ResizeArrays(size); }
    double GraphX(std::int16_t i) const override { return d_.GraphX(i); }
    void GraphX(std::int16_t i, double v) override { d_.GraphX(i, v); }
    double GraphOL(std::int16_t i) const override { return d_.GraphOL(i); }
    void GraphOL(std::int16_t i, double v) override { d_.GraphOL(i, v); }
    double CalcMean() const override { return d_.CalcMean(); }
    double CalcStdev(double mean) const override { return d_.CalcStdev(mean); }

private:
    // Both param overloads end here, so the range check on index exists once. Index 1 to 4 reaches
    // the setter of that number; 0 or 5 raises the subscript error before d_ is touched. A new
    // parameter needs a case here as well as its own setter.
    void Set(int index, qeldist::ParamValue v) {
        switch (index) {
        case 1:
            d_.param1(std::move(v));
            break;
        case 2:
            d_.param2(std::move(v));
            break;
        case 3:
            d_.param3(std::move(v));
            break;
        case 4:
            d_.param4(std::move(v));
            break;
        default:
            qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        }
    }

    qeldist::c_Distribution d_;
};

} // namespace

// Every call makes a component with its own d_, so setting a parameter on one leaves the others
// alone. Distribution.cpp defines the same function when QELOPT3_HAVE_QELDIST is undefined, so a
// build that links this definition must define that macro there or the linker finds two.
DistributionPtr MakeDistribution() {
    return std::make_shared<QelDistComponent>();
}

} // namespace qelopt3
