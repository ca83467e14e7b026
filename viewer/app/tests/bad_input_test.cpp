// Typing mistakes and numbers out in the doubles in every input box of the
// viewer: one message naming the box, nothing computed, the picture, the
// moment and result boxes and the status bar as they were. A fit that refuses
// the moments says so in the status bar instead, as it always has; a number
// that can be drawn is drawn.
#include "viewer_fixture.h"

#include "qel/gui/status_bar.h"

#include <array>
#include <string>

using namespace viewer_test;
using qelShapeview::frm_Shapeview;

namespace {

// The texts every box is tried with.
constexpr std::array<const char*, 6> kTyped = {"abc", "", "-5", "0", "1e300", "3e9"};

// Each kind stands for a set of checks after the Plot click. Drawn wants no prompt and a disabled
// Plot button, the sign that the curve was drawn. Message wants exactly one prompt and an
// unchanged Shown. FitStatus wants no prompt and a change in the status bar alone. In the last two
// the button has to stay enabled.
enum class Kind { Drawn, Message, FitStatus };
struct Outcome {
    Kind kind = Kind::Drawn;
    // The prompt for Message, the status bar text for FitStatus.
    const char* text = nullptr;
    const char* title = nullptr;
    const char* box = nullptr; // the box the message selects, when not the one typed in
};
constexpr Outcome D{};
Outcome M(const char* text, const char* title = "Shapeview", const char* box = nullptr) {
    return {Kind::Message, text, title, box};
}
// Messages about the moment and limit boxes carry this title; those about a family's parameter
// boxes keep the plain one.
Outcome W(const char* text) {
    return M(text, "Shapeview Warning");
}
Outcome Fit(const char* text) {
    return {Kind::FitStatus, text, nullptr, nullptr};
}
std::string CannotDraw(const char* name) {
    return std::string(name) + " must be a number for which the curve and its display range can be computed.";
}

struct BoxRow {
    int family; // the named family's entry (1 Normal .. 6 Weibull); 0 for the drawing by moments
    const char* box;
    // Position alone ties an outcome to its text; one left out at the end would default to Drawn.
    std::array<Outcome, 6> outcomes; // for each text of kTyped
};

// Outcome stores bare pointers, so these composed texts live as long as the program and the rows
// can take c_str() from them. Captions with a colon belong to a family's parameter boxes, those
// without to the moments.
const std::string kNormalMean = CannotDraw("Mean:"), kScale = CannotDraw("Scale:"),
                  kMinimum = CannotDraw("Minimum:"), kStDev = CannotDraw("Std. Deviation:"),
                  kShape = CannotDraw("Shape:"), kMean = CannotDraw("Mean"), kSd = CannotDraw("Std. Dev.");
const char* const kSdPositive = "Standard deviation must be greater than zero.";
const char* const kExpScale = "Scale parameter for an Exponential distribution must be greater than zero.";
const char* const kUniform = "Minimum must be less than Maximum for a Uniform distribution.";
const char* const kTriMinMax = "Minimum must be less than Maximum for a Triangular distribution.";
const char* const kTriLikeliest =
    "Likeliest value must be between Minimum and Maximum for a Triangular distribution.";
const char* const kWeiShape = "Shape parameter for a Weibull distribution must be greater than zero.";
const char* const kWeiScale = "Scale parameter for a Weibull distribution must be greater than zero.";
const char* const kKurtosis = "Kurtosis must be a positive number greater than or equal to 1.";
// With kurtosis 3, a skewness of -5 falls under this because 3 < 26. A kurtosis of 0 at skewness 0
// does too, as 0 < 1, while a kurtosis of -5 gets the message above instead.
const char* const kBelowBoundary = "Error: Kurtosis < Skewness^2 + 1";

// In every row the first two texts, which are no numbers, are refused with a message; the others
// depend on the values in the neighbouring boxes. The triangle starts as -1, 0.5, 1: a maximum of
// -5 is below the minimum, so that message selects tb_Param1, while a maximum of 0 passes this
// check but lies below 0.5, so the likeliest value's message selects tb_Param2.
std::vector<BoxRow> Rows() {
    const auto number = [](const char* caption) {
        static std::vector<std::string> texts;
        texts.push_back(std::string(caption) + " must be a number.");
        return texts.back().c_str();
    };
    return {
        {1, "tb_Param1", {M(number("Mean:")), M(number("Mean:")), D, D, M(kNormalMean.c_str()), D}},
        {1,
         "tb_Param2",
         {M(number("Std. Deviation:")), M(number("Std. Deviation:")), M(kSdPositive), M(kSdPositive), D, D}},
        // Rates of 1e300 and 3e9 have a spread that shows as 0 with six decimals; the range
        // follows the spread itself, so they draw.
        {2, "tb_Param1", {M(number("Scale:")), M(number("Scale:")), M(kExpScale), M(kExpScale), D, D}},
        {2, "tb_Param2", {M(number("Minimum:")), M(number("Minimum:")), D, D, M(kMinimum.c_str()), D}},
        {3,
         "tb_Param1",
         {M(number("Mean:")), M(number("Mean:")), D, D, M(kNormalMean.c_str()), M(kNormalMean.c_str())}},
        {3,
         "tb_Param2",
         {M(number("Std. Deviation:")), M(number("Std. Deviation:")), M(kSdPositive), M(kSdPositive),
          M(kStDev.c_str()), M(kStDev.c_str())}},
        {3, "tb_Param3", {M(number("Minimum:")), M(number("Minimum:")), D, D, M(kMinimum.c_str()), D}},
        {4, "tb_Param1", {M(number("Minimum:")), M(number("Minimum:")), D, D, M(kUniform), M(kUniform)}},
        // The minimum's check comes first and selects the minimum.
        {4,
         "tb_Param2",
         {M(number("Maximum:")), M(number("Maximum:")), M(kUniform, "Shapeview", "tb_Param1"), D, D, D}},
        {5, "tb_Param1", {M(number("Minimum:")), M(number("Minimum:")), D, D, M(kTriMinMax), M(kTriMinMax)}},
        {5,
         "tb_Param2",
         {M(number("Likeliest:")), M(number("Likeliest:")), M(kTriLikeliest), D, M(kTriLikeliest),
          M(kTriLikeliest)}},
        {5,
         "tb_Param3",
         {M(number("Maximum:")), M(number("Maximum:")), M(kTriMinMax, "Shapeview", "tb_Param1"),
          M(kTriLikeliest, "Shapeview", "tb_Param2"), D, D}},
        // A shape of 3e9 is drawn: a spike whose moments are near those of the limit.
        {6,
         "tb_Param1",
         {M(number("Shape:")), M(number("Shape:")), M(kWeiShape), M(kWeiShape), M(kShape.c_str()), D}},
        {6, "tb_Param2", {M(number("Scale:")), M(number("Scale:")), M(kWeiScale), M(kWeiScale), D, D}},
        {6, "tb_Param3", {M(number("Minimum:")), M(number("Minimum:")), D, D, M(kMinimum.c_str()), D}},
        // Drawing by moments, from 0, 1, 0, 3.
        {0, "tb_Mean", {W("Mean must be a number."), W("Mean must be a number."), D, D, W(kMean.c_str()), D}},
        {0,
         "tb_StDev",
         {W("Std. Dev. must be a number."), W("Std. Dev. must be a number."),
          Fit("Error: standard deviation less than zero."), W(kSd.c_str()), D, D}},
        {0,
         "tb_Skewness",
         {W("Skewness must be a number."), W("Skewness must be a number."), Fit(kBelowBoundary), D,
          Fit(kBelowBoundary), Fit(kBelowBoundary)}},
        {0, "tb_Kurtosis", {W(kKurtosis), W(kKurtosis), W(kKurtosis), Fit(kBelowBoundary), D, D}},
        // The limits, all three ticked, in both modes.
        {1, "tb_LSL", {W("LSL must be a number."), W("LSL must be a number."), D, D, D, D}},
        {1, "tb_Target", {W("Target must be a number."), W("Target must be a number."), D, D, D, D}},
        {1, "tb_USL", {W("USL must be a number."), W("USL must be a number."), D, D, D, D}},
        {0, "tb_LSL", {W("LSL must be a number."), W("LSL must be a number."), D, D, D, D}},
        {0, "tb_USL", {W("USL must be a number."), W("USL must be a number."), D, D, D, D}},
    };
}

// What a refused input must leave as it was.
struct Shown {
    QImage picture;
    std::vector<QString> boxes;
    QString status, family;
    bool operator==(const Shown&) const = default;
};

// The picture is copied in depth, so later drawing cannot alter the snapshot. The limit boxes are
// not part of it.
Shown Capture(const frm_Shapeview& v, const ViewerControls& c) {
    Shown s{c.pb_PDF->Image().copy(), {}, v.StatusText(), c.dd_Distribution->Text()};
    for (QLineEdit* b : {c.tb_Param[0], c.tb_Param[1], c.tb_Param[2], c.tb_Param[3], c.tb_Mean, c.tb_StDev,
                         c.tb_Skewness, c.tb_Kurtosis, c.tb_LowerPNC, c.tb_UpperPNC, c.tb_PNC})
        s.boxes.push_back(b->text());
    return s;
}

TEST_F(ShapeviewWindow, EveryInputBoxGivesOneMessageNamingItAndKeepsWhatIsShown) {
    for (const BoxRow& row : Rows()) {
        frm_Shapeview& v = Start();
        const ViewerControls c(v);
        const std::string scene = row.family == 0 ? "by moments" : "family " + std::to_string(row.family);
        if (row.family == 0) {
            c.cb_DrawbyMoments->setChecked(true);
        } else {
            // Goes by way of another entry, so that choosing the family is a real change of
            // selection even if the list already stood on it.
            c.dd_Distribution->SelectedItem(row.family == 1 ? 2 : 1);
            c.dd_Distribution->SelectedItem(row.family);
        }
        // "SL" matches both tb_LSL and tb_USL; the target has to be named separately.
        const bool limit =
            std::string(row.box).find("SL") != std::string::npos || std::string(row.box) == "tb_Target";
        if (limit) {
            // All three limits are in use whichever one is tried. A typed limit may cross another,
            // such as an LSL of 3e9 over a USL of 1, and is still expected to draw.
            c.tb_LSL->setText("-1");
            c.tb_Target->setText("0");
            c.tb_USL->setText("1");
            for (QCheckBox* b : {c.cb_LSL, c.cb_Target, c.cb_USL})
                b->setChecked(true);
        }
        QLineEdit* box = Control<QLineEdit>(v, row.box);
        // Read after the limits are set, so for a limit box this is -1, 0 or 1.
        const QString good = box->text();
        c.but_Plot->click();
        // Fatal, because the comparisons below mean nothing unless the window starts from a drawn
        // curve.
        ASSERT_FALSE(c.but_Plot->isEnabled()) << scene << ": the good state draws";
        for (std::size_t i = 0; i < kTyped.size(); ++i) {
            SCOPED_TRACE(scene + ", " + row.box + " \"" + kTyped[i] + "\"");
            const Outcome& want = row.outcomes[i];
            box->setText(kTyped[i]);
            // Taken after typing: otherwise the typed text in a parameter or moment box would
            // itself count as a change.
            const Shown before = Capture(v, c);
            const std::size_t shown = script->Count();

            c.but_Plot->click();

            switch (want.kind) {
            case Kind::Drawn:
                EXPECT_EQ(script->Count(), shown) << script->Last().request.prompt;
                EXPECT_FALSE(c.but_Plot->isEnabled());
                break;
            case Kind::Message: {
                // Fatal, because without a new prompt the checks below would read an older one or
                // none.
                ASSERT_EQ(script->Count(), shown + 1);
                EXPECT_EQ(script->Last().request.prompt, want.text);
                EXPECT_EQ(script->Last().request.title, want.title);
                // The box at fault need not be the one typed in: a Uniform maximum of -5 selects
                // the minimum. If its text is empty, both sides of the comparison are empty.
                QLineEdit* refused = want.box ? Control<QLineEdit>(v, want.box) : box;
                EXPECT_EQ(refused->selectedText(), refused->text()) << "the box named is selected";
                EXPECT_TRUE(Capture(v, c) == before) << "nothing computed, nothing shown";
                EXPECT_TRUE(c.but_Plot->isEnabled());
                break;
            }
            case Kind::FitStatus:
                EXPECT_EQ(script->Count(), shown) << script->Last().request.prompt;
                EXPECT_EQ(v.StatusText(), want.text);
                {
                    Shown after = Capture(v, c);
                    // The status bar is the one thing allowed to differ, so its text is evened out
                    // before the rest is compared as a whole.
                    after.status = before.status;
                    EXPECT_TRUE(after == before) << "the fit refused: the picture and the boxes stay";
                }
                EXPECT_TRUE(c.but_Plot->isEnabled());
                break;
            }
            // Returns to the drawn state, so that each text starts from the good value and not
            // from the one before it. This also shows that a refusal does not block the next
            // drawing.
            box->setText(good);
            c.but_Plot->click();
            ASSERT_FALSE(c.but_Plot->isEnabled()) << "the good value draws again";
        }
    }
}

} // namespace
