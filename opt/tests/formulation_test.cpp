/*
 * Checks how an optimization formulation is validated, how its collections behave, and how a
 * parameter handles feasible values, random draws and moments. Most tests start from a Model, a
 * small fake workbook, and from builders that give items which pass validation; a test then spoils
 * something and looks at the outcome. The message table stores such steps as callables, which one
 * test runs against a new Model per row, comparing the exact cause text. FakeDist replaces the
 * real distributions with a plain uniform one, so that expected draws and moments can be worked
 * out by hand. Ranges point into the Model's book, so the Model has to outlive the items built on
 * it.
 */
#include "fake_host.h"
#include "qelopt3/c_Formulation.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qelopt3;
using qelopt3::testing::FakeBook;

namespace {

// A uniform component on [lo, hi] that records how it was called.
class FakeDist : public Distribution {
public:
    // The bounds are taken unchecked, so a test can build a component that ParamsOK refuses, such
    // as (3, 1).
    FakeDist(double lo, double hi, double weight = 1) : lo_(lo), hi_(hi), w_(weight) {}
    std::string distType() const override { return type_; }
    void distType(const std::string& n) override { type_ = n; }
    // The first two parameters are the lower and upper bound, which is how bounds computed by
    // InitDist become visible in lo_ and hi_. The other parameter setters ignore what they get.
    void param1(double v) override { lo_ = v; }
    void param2(double v) override { hi_ = v; }
    void param3(double) override {}
    void param4(double) override {}
    void param(int, const qel::Variant&) override {}
    void param(int, std::shared_ptr<const qeldist::CellRange>) override {}
    qel::Variant ltl() const override { return ltl_; }
    qel::Variant utl() const override { return utl_; }
    void ltl(const std::string& t) override { ltl_ = t; }
    void utl(const std::string& t) override { utl_ = t; }
    std::string NegInfinity() const override { return "-Infinity"; }
    std::string PosInfinity() const override { return "+Infinity"; }
    double ScaleFactor() const override { return w_; }
    // A weight of 0 or less becomes 1, so a mixture cannot lose a component through this setter.
    void ScaleFactor(double v) override { w_ = v <= 0 ? 1 : v; }
    bool Dynamic() const override { return dynamic_; }
    void Dynamic(bool v) override { dynamic_ = v; }
    bool ParamsOK(std::string& cause) override {
        // Counted before the check, so refusals count too. Equal bounds are refused as well,
        // because pdf and RandVal need a width above zero. `cause` is left as it was when the
        // bounds are good.
        ++paramsOKCalls;
        if (hi_ <= lo_) {
            cause = "Minimum must be less than maximum";
            return false;
        }
        return true;
    }
    double RandVal(double u) override {
        // Keeps the probability that was passed in, so a test can see how a mixture rescaled its
        // own u for this component.
        lastU = u;
        return lo_ + (hi_ - lo_) * u;
    }
    double pdf(double x, bool, const qel::Variant&) override {
        // The density carries the weight: weight 3 on [10, 20] gives 0.3 inside and 0 outside, so
        // the area under it is 3, not 1.
        return x >= lo_ && x <= hi_ ? w_ / (hi_ - lo_) : 0;
    }
    double mean() override { return (lo_ + hi_) / 2; }
    // The standard deviation of a uniform distribution is its width over the root of 12; for [0,
    // 6] that is about 1.732.
    double StDev() override { return (hi_ - lo_) / std::sqrt(12.0); }
    double XMin(double) override { return lo_; }
    double XMax(double) override { return hi_; }
    // A size below 1 is ignored and the arrays keep their length. Both arrays grow together, since
    // the moment sums walk them with one index.
    void ResizeArrays(std::int16_t n) override {
        if (n >= 1) {
            gx_.resize(static_cast<size_t>(n));
            gol_.resize(static_cast<size_t>(n));
        }
    }
    // Grid positions count from 1. Position 0 turns into a huge unsigned index, which at() rejects
    // with an exception.
    double GraphX(std::int16_t i) const override { return gx_.at(static_cast<size_t>(i - 1)); }
    void GraphX(std::int16_t i, double v) override { gx_.at(static_cast<size_t>(i - 1)) = v; }
    double GraphOL(std::int16_t i) const override { return gol_.at(static_cast<size_t>(i - 1)); }
    void GraphOL(std::int16_t i, double v) override { gol_.at(static_cast<size_t>(i - 1)) = v; }
    // The mean of the grid points weighted by their ordinates. No step width enters, so the points
    // must be evenly spaced, and the ordinates must not sum to zero.
    double CalcMean() const override {
        double s = 0, w = 0;
        for (size_t i = 0; i < gx_.size(); ++i)
            s += gx_[i] * gol_[i], w += gol_[i];
        return s / w;
    }
    // The spread about the given `m`, with the same weighting as CalcMean; pass that mean to get
    // the standard deviation.
    double CalcStdev(double m) const override {
        double s = 0, w = 0;
        for (size_t i = 0; i < gx_.size(); ++i)
            s += (gx_[i] - m) * (gx_[i] - m) * gol_[i], w += gol_[i];
        return std::sqrt(s / w);
    }

    std::string type_ = "Uniform";
    double lo_, hi_, w_;
    // These are the texts NegInfinity and PosInfinity answer, so a new component counts as
    // untruncated.
    qel::Variant ltl_ = "-Infinity", utl_ = "+Infinity";
    bool dynamic_ = false;
    int paramsOKCalls = 0;
    // Lies outside the range of a probability, so it shows that RandVal has not been called yet.
    double lastU = -1;
    std::vector<double> gx_, gol_;
};

// The member order matters: the book is built first and destroyed last because the cells point to
// it, and $A$1 must exist before the formula in $B$1, which is evaluated at once (2 * 3 = 6).
struct Model {
    FakeBook book;
    RangePtr x = book.Cell("$A$1", 2.0);
    RangePtr y =
        book.FormulaCell("$B$1", "=A1*3", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * 3); });
    RangePtr text = book.Cell("$C$1", "abc");
    RangePtr blank = book.Cell("$C$2");
    RangePtr neg = book.Cell("$C$3", -1.0);
    // Built directly because book.Cell makes single cells. The book does not know this range; its
    // count of 2 is what the checks look at.
    RangePtr two = std::make_shared<qelopt3::testing::FakeCell>(book, "$D$1:$D$2", 2);
    RangePtr error = book.Cell("$C$4", qel::CellError{2007});
};

// Leaves both specification limits unset, which is valid, so a case can add one or both.
c_Response SoundResponse(Model& m) {
    c_Response r;
    r.id = "y1";
    r.DefName = "Y1";
    r.Name = "Force";
    r.Formula = m.y;
    return r;
}
// Priority 1 lies inside the accepted range of 1 to 3, and Target and Weight are plain numbers
// that a case may swap for a cell or text.
c_Goal SoundGoal(Model& m) {
    c_Goal g;
    g.id = "g1";
    g.DefName = "G1";
    g.Name = "Goal";
    g.y = m.y;
    g.Aspect = "Mean";
    g.Oper = "<=";
    g.Target = 5.0;
    g.Priority = 1;
    g.Weight = 1.0;
    return g;
}
c_Constraint SoundConstraint(Model& m) {
    c_Constraint c;
    c.id = "c1";
    c.DefName = "C1";
    c.Name = "Constraint";
    c.y = m.y;
    c.Aspect = "pnc";
    c.Oper = "=";
    c.Reqt = 0.01;
    return c;
}
// GenSize sits exactly at its minimum of 20, so 19 is enough to fail. OptTrials is text, which
// lets cases try a word or a fraction.
c_Options SoundOptions() {
    c_Options o;
    o.StopRule = "Stop after fixed #";
    o.MaxGens = 10;
    o.GenSize = 20;
    o.Precision = 0.01;
    o.Derivs = "Quick";
    o.Stats = "No Statistics";
    o.StoreYs = "No";
    o.OptTrials = "100";
    return o;
}
// Comes as a shared_ptr, unlike the other builders, which return by value; this is why parameter
// cases go through Par and not With.
std::shared_ptr<c_Parameter> SoundParameter(Model& m, const std::string& type = "Continuous") {
    auto p = std::make_shared<c_Parameter>();
    p->id = "x1";
    p->DefName = "X1";
    p->Name = "Length";
    p->xType = type;
    p->mean = m.x;
    p->stdev = 0.1;
    p->SearchMin = 0;
    p->SearchMax = 10;
    // Position 0 asks AddFV to append.
    long idx = 0;
    p->AddFV(0, idx);
    // AddFV wrote the new position, 1, back into idx. Without the reset, 10 would be inserted in
    // front of 0.
    idx = 0;
    p->AddFV(10, idx);
    // Noise parameters draw from their components, so this type gets one with good bounds.
    if (type == "Noise") p->dist.push_back(std::make_shared<FakeDist>(1, 3));
    return p;
}

struct ItemCase {
    const char* name;
    std::function<bool(Model&, std::string&)> run;
    // Also settles the expected result: an empty cause means the check must answer true, any other
    // text false.
    const char* cause; // "" for a sound item
};

// Joins a builder, an edit and a check into one callable. The item is built when the case runs,
// not when the table is set up, so it refers to the cells of the Model passed in.
template <class T, class Edit, class Check>
std::function<bool(Model&, std::string&)> With(T (*make)(Model&), Edit edit, Check check) {
    return [=](Model& m, std::string& cause) {
        T item = make(m);
        edit(m, item);
        return check(item, cause);
    };
}

// These three give the differently named checks one shape, so that With can call any of them.
auto YOK = [](const c_Response& r, std::string& c) { return r.YisOK(c); };
auto COK = [](const c_Constraint& r, std::string& c) { return r.ConstraintOK(c); };
auto GOK = [](const c_Goal& r, std::string& c) { return r.goalOK(c); };

// Options refer to no cells, so the Model is accepted just to fit the table's signature.
std::function<bool(Model&, std::string&)> Opt(std::function<void(c_Options&)> edit) {
    return [=](Model&, std::string& cause) {
        c_Options o = SoundOptions();
        edit(o);
        return o.OptionsOK(cause);
    };
}
// `type` goes to the builder, which adds a distribution for "Noise"; setting xType in the edit
// would leave the component list empty.
std::function<bool(Model&, std::string&)> Par(const std::string& type,
                                              std::function<void(Model&, c_Parameter&)> edit) {
    return [=](Model& m, std::string& cause) {
        auto p = SoundParameter(m, type);
        edit(m, *p);
        return p->XisOK(cause);
    };
}

// Rows compare whole messages, so rewording one in the engine means changing it here. Several
// pairs of rows mark a boundary, for instance precision 0.1 passing and 0.2 failing.
const ItemCase kCases[] = {
    {"ResponseSound",
     With(
         SoundResponse, [](Model&, c_Response&) {}, YOK),
     ""},
    {"ResponseNoId",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.id = ""; }, YOK),
     "ID is missing"},
    {"ResponseNoDefName",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.DefName = ""; }, YOK),
     "DefName is missing"},
    {"ResponseNoName",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.Name = ""; }, YOK),
     "Name is missing"},
    {"ResponseNoRange",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.Formula = nullptr; }, YOK),
     "Formula is not an Excel range"},
    {"ResponseTwoCells",
     With(
         SoundResponse,
         [](Model& m, c_Response& r) {
             // Two things are wrong here, the range and the limit text; the expected message shows
             // that Formula is checked before LSL.
             r.Formula = m.two;
             r.lsl = "abc";
         },
         YOK),
     "More than one cell selected for Formula"},
    {"ResponseTextValue",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.Formula = m.text; }, YOK),
     "Non-numeric value for Formula"},
    {"ResponseUslOnly",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.usl = 5.0; }, YOK),
     ""},
    {"ResponseLslAboveUsl",
     With(
         SoundResponse,
         [](Model&, c_Response& r) {
             r.lsl = 7.0;
             r.usl = 5.0;
         },
         YOK),
     "LSL greater than USL"},
    {"ResponseEqualLimits",
     With(
         SoundResponse,
         [](Model&, c_Response& r) {
             // Equal limits pass: LSL must be strictly greater than USL to be refused.
             r.lsl = 5.0;
             r.usl = 5.0;
         },
         YOK),
     ""},
    {"ResponseLslText",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.lsl = "abc"; }, YOK),
     "LSL value is neither a number nor empty"},
    {"ResponseLslEmptyText",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.lsl = ""; }, YOK),
     ""},
    {"ResponseLslBlankCell",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.lsl = m.blank; }, YOK),
     ""},
    {"ResponseLslTextCell",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.lsl = m.text; }, YOK),
     "LSL cell value is neither a number nor empty"},
    {"ResponseLslTwoCells",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.lsl = m.two; }, YOK),
     "More than one cell selected for LSL"},
    {"ResponseUslText",
     With(
         SoundResponse, [](Model&, c_Response& r) { r.usl = "x"; }, YOK),
     "USL value is neither a number nor empty"},
    {"ResponseUslTextCell",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.usl = m.text; }, YOK),
     "USL cell value is neither a number nor empty"},
    {"ResponseUslTwoCells",
     With(
         SoundResponse, [](Model& m, c_Response& r) { r.usl = m.two; }, YOK),
     "More than one cell selected for USL"},

    {"ConstraintSound",
     With(
         SoundConstraint, [](Model&, c_Constraint&) {}, COK),
     ""},
    {"ConstraintNoSource",
     With(
         SoundConstraint, [](Model&, c_Constraint& c) { c.y = nullptr; }, COK),
     "Source is not an Excel range"},
    {"ConstraintTwoCells",
     With(
         SoundConstraint, [](Model& m, c_Constraint& c) { c.y = m.two; }, COK),
     "More than one cell selected for source"},
    {"ConstraintTextSource",
     With(
         SoundConstraint, [](Model& m, c_Constraint& c) { c.y = m.text; }, COK),
     "Non-numeric value for formula"},
    {"ConstraintLowerCaseAspect",
     With(
         SoundConstraint, [](Model&, c_Constraint& c) { c.Aspect = "mean"; }, COK),
     "Aspect is not recognized"},
    {"ConstraintBadOperator",
     With(
         SoundConstraint, [](Model&, c_Constraint& c) { c.Oper = "<"; }, COK),
     "Operator is not recognized"},
    {"ConstraintReqtTwoCells",
     With(
         SoundConstraint, [](Model& m, c_Constraint& c) { c.Reqt = m.two; }, COK),
     "More than one cell selected for requirement"},
    {"ConstraintReqtTextCell",
     With(
         SoundConstraint, [](Model& m, c_Constraint& c) { c.Reqt = m.text; }, COK),
     "Non-numeric requirement cell value"},
    {"ConstraintReqtText",
     With(
         SoundConstraint, [](Model&, c_Constraint& c) { c.Reqt = "abc"; }, COK),
     "Non-numeric requirement value"},

    {"GoalSound",
     With(
         SoundGoal, [](Model&, c_Goal&) {}, GOK),
     ""},
    {"GoalNoName",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Name = ""; }, GOK),
     "Name is missing"},
    {"GoalPriority0",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Priority = 0; }, GOK),
     "Nonsensical priority level"},
    {"GoalPriority4",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Priority = 4; }, GOK),
     "Priority level exceeds maximum allowed of 3"},
    {"GoalTargetTwoCells",
     With(
         SoundGoal, [](Model& m, c_Goal& g) { g.Target = m.two; }, GOK),
     "More than one cell selected for target"},
    {"GoalTargetTextCell",
     With(
         SoundGoal, [](Model& m, c_Goal& g) { g.Target = m.text; }, GOK),
     "Non-numeric target cell value"},
    {"GoalTargetText",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Target = "t"; }, GOK),
     "Non-numeric target value"},
    {"GoalWeightTwoCells",
     With(
         SoundGoal, [](Model& m, c_Goal& g) { g.Weight = m.two; }, GOK),
     "More than one cell selected for weight"},
    {"GoalWeightTextCell",
     With(
         SoundGoal, [](Model& m, c_Goal& g) { g.Weight = m.text; }, GOK),
     "Non-numeric weight cell value"},
    {"GoalWeightText",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Weight = "w"; }, GOK),
     "Non-numeric weight value"},
    {"GoalNegativeWeight",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Weight = -1.0; }, GOK),
     "Negative weight value"},
    {"GoalNegativeWeightInCell",
     With(
         SoundGoal, [](Model& m, c_Goal& g) { g.Weight = m.neg; }, GOK),
     ""},
    {"GoalBadAspect",
     With(
         SoundGoal, [](Model&, c_Goal& g) { g.Aspect = "Median"; }, GOK),
     "Aspect is not recognized"},

    {"OptionsSound", Opt([](c_Options&) {}), ""},
    {"OptionsFresh", [](Model&, std::string& c) { return c_Options().OptionsOK(c); },
     "Stopping rule is not recognized"},
    {"OptionsMaxGens0", Opt([](c_Options& o) { o.MaxGens = 0; }),
     "Value for maximum generations is below the minimum of 1"},
    {"OptionsGenSize19", Opt([](c_Options& o) { o.GenSize = 19; }),
     "Value for generation size is below the minimum of 20"},
    {"OptionsPrecisionTop", Opt([](c_Options& o) { o.Precision = 0.1; }), ""},
    {"OptionsPrecisionBottom", Opt([](c_Options& o) { o.Precision = 1e-6; }), ""},
    {"OptionsPrecisionHigh", Opt([](c_Options& o) { o.Precision = 0.2; }),
     "Value for precision falls outside boundaries of 1E-06 to 0.1"},
    {"OptionsTrialsWord", Opt([](c_Options& o) { o.OptTrials = "many"; }),
     "Non-numeric value for number of Monte Carlo trials"},
    {"OptionsTrialsFraction", Opt([](c_Options& o) { o.OptTrials = "50.5"; }),
     "Non-integer value for number of Monte Carlo trials"},
    {"OptionsTrials49", Opt([](c_Options& o) { o.OptTrials = "49"; }),
     "Value for number of Monte Carlo trials is below the minimum of 50"},
    {"OptionsDerivs", Opt([](c_Options& o) { o.Derivs = "Slow"; }),
     "Derivative calculation method is not recognized"},
    {"OptionsStats", Opt([](c_Options& o) { o.Stats = "Some"; }),
     "Statistical calculation method is not recognized"},
    {"OptionsStoreYs", Opt([](c_Options& o) { o.StoreYs = "yes"; }), "Y storage option is not recognized"},

    {"ParameterSound", Par("Continuous", [](Model&, c_Parameter&) {}), ""},
    {"ParameterNoId", Par("Continuous", [](Model&, c_Parameter& p) { p.id = ""; }), "ID is missing"},
    {"ParameterBadType", Par("Continuous", [](Model&, c_Parameter& p) { p.xType = "Real"; }),
     "Type is not recognized"},
    {"ParameterNoMean", Par("Continuous", [](Model&, c_Parameter& p) { p.mean = nullptr; }),
     "Mean is not an Excel range"},
    {"ParameterMeanTwoCells", Par("Continuous", [](Model& m, c_Parameter& p) { p.mean = m.two; }),
     "More than one cell selected for Mean"},
    {"ParameterMeanText", Par("Continuous", [](Model& m, c_Parameter& p) { p.mean = m.text; }),
     "Non-numeric value for Mean"},
    {"ParameterMinAboveMax", Par("Continuous", [](Model&, c_Parameter& p) { p.SearchMin = 11; }),
     "Minimum value is greater than maximum value"},
    {"ParameterNoFeasibleValues",
     Par("Discrete",
         [](Model&, c_Parameter& p) {
             // The builder adds two feasible values. Removing the first moves the second to
             // position 1, so the same call again empties the list.
             p.RemoveFV(1);
             p.RemoveFV(1);
         }),
     "No feasible values"},
    {"ParameterIdenticalBounds",
     Par("Integer", [](Model&, c_Parameter& p) { p.SearchMin = p.SearchMax = 3; }),
     "Identical minimum value and maximum value"},
    {"ParameterDiscreteIdenticalBounds",
     Par("Discrete", [](Model&, c_Parameter& p) { p.SearchMin = p.SearchMax = 3; }), ""},
    {"ParameterStdevTwoCells", Par("Continuous", [](Model& m, c_Parameter& p) { p.stdev = m.two; }),
     "More than one cell selected for standard deviation"},
    {"ParameterStdevTextCell", Par("Continuous", [](Model& m, c_Parameter& p) { p.stdev = m.text; }),
     "Non-numeric standard deviation cell value"},
    {"ParameterStdevNegativeCell", Par("Continuous", [](Model& m, c_Parameter& p) { p.stdev = m.neg; }),
     "Negative standard deviation cell value"},
    {"ParameterStdevText", Par("Continuous", [](Model&, c_Parameter& p) { p.stdev = "s"; }),
     "Non-numeric standard deviation"},
    {"ParameterStdevNegative", Par("Continuous", [](Model&, c_Parameter& p) { p.stdev = -1.0; }),
     "Negative standard deviation value"},
    {"ParameterNoiseIgnoresStdev", Par("Noise", [](Model&, c_Parameter& p) { p.stdev = -1.0; }), ""},
    {"ParameterNoiseBadComponent",
     Par("Noise", [](Model&, c_Parameter& p) { p.dist.push_back(std::make_shared<FakeDist>(3, 1)); }),
     "Minimum must be less than maximum"},
};

TEST(Validation, MessagesTable) {
    for (const auto& c : kCases) {
        // Names the row in failure output, which the shared EXPECT lines could not do by
        // themselves.
        SCOPED_TRACE(c.name);
        // A new workbook per row keeps edits to cells from reaching the next row.
        Model m;
        // Starts with text in it, so a sound item passes just when the check clears the cause
        // itself.
        std::string cause = "left over";
        bool ok = c.run(m, cause);
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(ok, std::string(c.cause).empty());
    }
}

// An error raised by the host while a cell is read must not escape the check. It ends as false
// with the cause cleared, so a caller cannot count on a message whenever the answer is false.
TEST(Validation, ErrorWhileReadingCellAnswersFalseWithEmptyCause) {
    struct Broken : qelopt3::testing::FakeCell {
        using FakeCell::FakeCell;
        // Count is overridden because the check for more than one cell has to ask for it.
        long Count() override { qel::Raise(1004, "host", "gone"); }
    };
    Model m;
    c_Response r = SoundResponse(m);
    r.Formula = std::make_shared<Broken>(m.book, "$Z$1");
    std::string cause = "x";
    EXPECT_FALSE(r.YisOK(cause));
    EXPECT_EQ(cause, "");
}

// A formulation that passes validation, from which tests take something away or spoil one part.
// The Model is declared first, so it is destroyed after the formulation whose ranges point to it.
struct FilledFormulation {
    Model m;
    c_Formulation f;
    FilledFormulation(int parameters = 2) {
        for (int i = 1; i <= parameters; ++i) {
            f.AddX("x" + std::to_string(i));
            // A number selects by position, counted from 1, while text selects by id.
            auto p = f.ItemX(static_cast<double>(i));
            auto s = SoundParameter(m);
            // Copying single fields leaves the id that AddX assigned; taking over the whole
            // parameter would give them all the id "x1".
            p->DefName = s->DefName;
            p->Name = s->Name;
            p->xType = s->xType;
            p->mean = s->mean;
            p->stdev = s->stdev;
            p->SearchMax = 10;
            long idx = 0;
            p->AddFV(1, idx);
        }
        // Here the whole item can be assigned, because the builder's id equals the key it was
        // added under.
        f.AddY("y1");
        *f.ItemY("y1") = SoundResponse(m);
        f.AddG("g1");
        *f.ItemG("g1") = SoundGoal(m);
        *f.Options = SoundOptions();
    }
};

TEST(Formulation, ValidationOrderSourcesAndMessages) {
    // Receives the message boxes, so the test can read the prompt and title of the last one and
    // count them.
    qel::msgbox::Script script;
    {
        c_Formulation f;
        std::string source = "keep", cause;
        long item = 42;
        EXPECT_FALSE(f.formulationOK(source, item, cause, true));
        EXPECT_EQ(cause, "Please define at least one parameter.");
        // A formulation without parameters is no single item's failure, so source and item keep
        // what the caller had in them.
        EXPECT_EQ(source, "keep");
        EXPECT_EQ(item, 42);
        EXPECT_EQ(script.Last().request.prompt, "Please define at least one parameter.");
        EXPECT_EQ(script.Last().request.title, "Ombrel");
    }
    {
        FilledFormulation ff;
        // The response remains, but with the only goal gone and no constraint defined there is
        // nothing to optimize for.
        ff.f.RemoveG("g1");
        std::string source, cause;
        long item = 0;
        EXPECT_FALSE(ff.f.formulationOK(source, item, cause, true));
        EXPECT_EQ(cause, "At least one constraint or goal must be defined and enabled for an optimization to "
                         "be performed.");
    }
    {
        FilledFormulation ff;
        // Both a parameter and the response are made bad. The parameter is the one reported, which
        // fixes the order of the checks.
        ff.f.ItemX(2.0)->stdev = -1.0;
        ff.f.ItemY("y1")->Name = ""; // not reached
        std::string source, cause;
        long item = 0;
        EXPECT_FALSE(ff.f.formulationOK(source, item, cause, true));
        EXPECT_EQ(source, "Parameter");
        EXPECT_EQ(item, 2);
        EXPECT_EQ(cause, "Negative standard deviation value");
        // The box adds the kind and position of the item to the text, while `cause` holds the bare
        // message.
        EXPECT_EQ(script.Last().request.prompt, "Negative standard deviation value for X 2");
    }
    {
        FilledFormulation ff;
        ff.f.Options->GenSize = 5;
        std::string source, cause;
        long item = 7;
        // Earlier blocks have already shown boxes, so the count is compared with its value before
        // the call and not with 0.
        size_t before = script.Count();
        EXPECT_FALSE(ff.f.formulationOK(source, item, cause, false));
        EXPECT_EQ(source, "Options");
        // Options are not numbered, so item keeps the caller's 7 although source is set.
        EXPECT_EQ(item, 7);
        EXPECT_EQ(cause, "Value for generation size is below the minimum of 20");
        EXPECT_EQ(script.Count(), before); // no box
    }
    {
        FilledFormulation ff;
        std::string source, cause;
        long item = 0;
        EXPECT_TRUE(ff.f.formulationOK(source, item, cause, true));
        EXPECT_EQ(cause, "");
    }
}

TEST(Formulation, CollectionsCountsAndArrays) {
    c_Formulation f;
    // An empty id is ignored without an error, and the count stays at 0.
    f.AddX("");
    EXPECT_EQ(f.CountX(), 0);
    f.AddX("Length");
    f.AddX("width");
    EXPECT_EQ(f.CountX(), 2);
    EXPECT_EQ(f.ItemX("LENGTH")->id, "Length"); // keys ignore case
    try {
        f.AddX("WIDTH");
        // Reached when no error was raised; FAIL then ends the test. The same pattern is used
        // wherever an error is expected.
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::KeyAlreadyAssociated);
    }
    // The refused duplicate must leave the collection as it was.
    EXPECT_EQ(f.CountX(), 2);
    // Looking up an unknown key or a position outside the list gives null, whereas removing an
    // unknown key, further down, raises an error.
    EXPECT_EQ(f.ItemY("nothing"), nullptr);
    EXPECT_EQ(f.ItemY(0.0), nullptr);
    EXPECT_EQ(f.ItemX(3.0), nullptr);
    // The sequence and the flags have one entry per parameter, so with two parameters position 3
    // is ignored when set and reads back as 0 or false.
    f.CalcSequence(1, 2);
    f.CalcSequence(2, 1);
    f.CalcSequence(3, 9); // ignored
    f.RecalcFlags(2, true);
    EXPECT_EQ(f.CalcSequence(0), 0);
    EXPECT_EQ(f.CalcSequence(1), 2);
    EXPECT_FALSE(f.RecalcFlags(3));
    f.RemoveX("length");
    EXPECT_EQ(f.CountX(), 1);
    EXPECT_EQ(f.CalcSequence(1), 2); // kept as it stands, not renumbered
    // The arrays shrink from the end: the first parameter was removed, yet the entry at position 1
    // stays and the one at position 2 is gone.
    EXPECT_EQ(f.CalcSequence(2), 0);
    try {
        f.RemoveX("nope");
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
    }
    f.RemoveX("WIDTH");
    EXPECT_EQ(f.CountX(), 0);
    EXPECT_EQ(f.CalcSequence(1), 0);
    EXPECT_EQ(f.ItemX(1.0), nullptr);
}

TEST(Parameter, FeasibleValues) {
    c_Parameter p;
    // idx works both ways: it says where to insert, 0 meaning at the end, and comes back as the
    // position used.
    long idx = 0;
    p.AddFV(5, idx);
    EXPECT_EQ(idx, 1);
    // Inserting at position 1 pushes the 5 already there to position 2.
    idx = 1;
    p.AddFV(3, idx);
    EXPECT_EQ(p.FeasVals(1), 3);
    EXPECT_EQ(p.FeasVals(2), 5);
    for (double v : {3.0, 1.0, 2.0}) {
        // A position past the end appends too. It is set anew for each value because AddFV
        // overwrites it.
        idx = 99;
        p.AddFV(v, idx);
    }
    p.SortFV(); // {3, 5, 3, 1, 2} -> {1, 2, 3, 5}
    // Sorting also drops duplicates: 3 was in the list twice, so five values become four.
    ASSERT_EQ(p.numFVs(), 4);
    EXPECT_EQ(p.FeasVals(3), 3);
    EXPECT_EQ(p.FeasValIndex(2), 2);
    // The index is found for exact matches; 2.5 lies between two values and gives 0, which is not
    // a valid position.
    EXPECT_EQ(p.FeasValIndex(2.5), 0);
    // Removing a position outside the list does nothing, but reading one raises an error, as the
    // next block shows.
    p.RemoveFV(9);
    EXPECT_EQ(p.numFVs(), 4);
    try {
        p.FeasVals(5);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::SubscriptOutOfRange);
    }
}

TEST(Parameter, MakeFeasible) {
    c_Parameter integer;
    integer.xType = "Integer";
    integer.SearchMax = 10;
    long idx = 0;
    integer.AddFV(0, idx);
    idx = 0;
    integer.AddFV(10, idx);
    // Halves go to the even neighbour, as in VBA: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(integer.MakeFeasible(2.5), 2);
    EXPECT_EQ(integer.MakeFeasible(3.5), 4);
    // Values outside the search range come back as the nearer bound, here 0 and, on the next line,
    // 10.
    EXPECT_EQ(integer.MakeFeasible(-1), 0);
    EXPECT_EQ(integer.MakeFeasible(12), 10);
    c_Parameter discrete;
    discrete.xType = "Discrete";
    discrete.SearchMin = 1;
    discrete.SearchMax = 4;
    for (double v : {1.0, 2.0, 4.0}) {
        idx = 0;
        discrete.AddFV(v, idx);
    }
    // The nearest value wins: 2.9 is 0.9 from 2 and 1.1 from 4. At 3.0 both are 1 away and the
    // lower one is taken.
    EXPECT_EQ(discrete.MakeFeasible(2.9), 2);
    EXPECT_EQ(discrete.MakeFeasible(3.0), 2);
    EXPECT_EQ(discrete.MakeFeasible(3.1), 4);
    EXPECT_EQ(discrete.MakeFeasible(2), 2);
    EXPECT_EQ(discrete.MakeFeasible(0), 1);
    c_Parameter single;
    idx = 0;
    single.AddFV(7, idx);
    // With a single feasible value the answer is that value, however far off the input is.
    EXPECT_EQ(single.MakeFeasible(1), 7);
}

TEST(Parameter, MixtureRandValAndConstant) {
    Model m;
    c_Parameter p;
    p.xType = "Noise";
    p.mean = m.x;
    // Weights 1 and 3 share the probability as 0.25 and 0.75: u up to 0.25 falls to the first
    // component, the rest to the second.
    auto a = std::make_shared<FakeDist>(0, 1, 1), b = std::make_shared<FakeDist>(10, 20, 3);
    p.dist = {a, b};
    std::string err;
    // 0.2 lies in the first share, and 0.2 / 0.25 = 0.8 is what the component receives.
    EXPECT_DOUBLE_EQ(p.RandVal(0.2, err), 0.8);
    EXPECT_DOUBLE_EQ(a->lastU, 0.8);
    // The boundary itself still belongs to the first component: 0.25 / 0.25 = 1 gives its upper
    // bound, 1, not the second's lower bound, 10.
    EXPECT_DOUBLE_EQ(p.RandVal(0.25, err), 1.0);
    // (0.625 - 0.25) / 0.75 = 0.5, the middle of [10, 20].
    EXPECT_DOUBLE_EQ(p.RandVal(0.625, err), 15.0);
    EXPECT_DOUBLE_EQ(b->lastU, 0.5);
    b->dynamic_ = true;
    // The bounds become 10 and 5, so ParamsOK refuses. The draw answers 0 and hands the reason
    // over in `err` instead of raising, so callers have to look at `err`.
    b->hi_ = 5; // its parameters now fail
    EXPECT_EQ(p.RandVal(0.9, err), 0.0);
    EXPECT_EQ(err, "Minimum must be less than maximum");
    // A constant ignores both u and the components and answers the value of its mean cell, 2.
    p.xType = "Constant";
    EXPECT_EQ(p.RandVal(0.9, err), 2.0);
    double before = qel::CDbl(m.x->Value());
    // SetMean must not write to the worksheet; the cell keeps its value.
    p.SetMean(7);
    EXPECT_EQ(qel::CDbl(m.x->Value()), before);
}

TEST(Parameter, RandValErrorNamesTheParameterAndCell) {
    Model m;
    c_Parameter p;
    p.xType = "Noise";
    p.Name = "Gap";
    p.mean = m.x;
    std::string err;
    try {
        // A noise parameter without components has nothing to draw from, which raises an error and
        // does not fill `err`.
        p.RandVal(0.5, err);
        FAIL();
    } catch (const qel::Error& e) {
        // Searched for and not compared whole, since the text before it comes from the original
        // error. The added part tells the user which parameter and cell are concerned.
        EXPECT_NE(e.Description().find("\nParameter Gap in Book1.Sheet1.$A$1"), std::string::npos);
        EXPECT_NE(e.Source().find("\r\nin qelopt3.c_Parameter.RandVal at line "), std::string::npos);
    }
}

TEST(Parameter, MomentsDirectOrOnGrid) {
    Model m;
    c_Parameter p;
    p.xType = "Noise";
    auto a = std::make_shared<FakeDist>(0, 6);
    p.dist = {a};
    // Passed by reference: CalcMoments may raise it to the number of grid points it used.
    long points = 10;
    p.CalcMoments(points);
    EXPECT_EQ(points, 10); // no grid for one untruncated component
    EXPECT_DOUBLE_EQ(p.GetMean(), 3);
    EXPECT_DOUBLE_EQ(p.GetStDev(), 6 / std::sqrt(12.0));
    // A second component calls for the grid, and 10 points are raised to 50. Both components are
    // the same, so the mean is still 3, now within rounding of the sums.
    p.dist.push_back(std::make_shared<FakeDist>(0, 6));
    p.CalcMoments(points);
    EXPECT_EQ(points, 50);
    EXPECT_NEAR(p.GetMean(), 3, 1e-12);
    // The upper bound falls below the lower one, so the calculation stops and the moments found
    // before are kept.
    a->hi_ = -1; // refuses: the moments stay
    p.CalcMoments(points);
    EXPECT_NEAR(p.GetMean(), 3, 1e-12);
}

TEST(Parameter, InitDistMakesOneComponentForDecisionVariables) {
    Model m;
    auto p = SoundParameter(m, "Continuous");
    p->DistType = "Uniform";
    p->stdev = 0.5;
    auto first = std::make_shared<FakeDist>(0, 1), last = std::make_shared<FakeDist>(0, 1);
    // A truncation limit that InitDist has to clear, which is checked below.
    last->ltl_ = 0.0;
    p->dist = {first, last};
    p->InitDist();
    ASSERT_EQ(p->dist.size(), 1u);
    // Compares pointers: the last component is kept and reused, not replaced by a new one, and the
    // first is dropped.
    EXPECT_EQ(p->dist[0], last);
    EXPECT_EQ(last->type_, "Uniform");
    // A uniform distribution with standard deviation s reaches root 3 times s to either side of
    // its mean. With mean 2 from $A$1 and s = 0.5 that is about 1.134 to 2.866.
    EXPECT_DOUBLE_EQ(last->lo_, 2 - std::sqrt(3.0) * 0.5);
    EXPECT_DOUBLE_EQ(last->hi_, 2 + std::sqrt(3.0) * 0.5);
    EXPECT_EQ(last->ltl_, qel::Variant("-Infinity"));
    EXPECT_EQ(last->paramsOKCalls, 1);
}

} // namespace
