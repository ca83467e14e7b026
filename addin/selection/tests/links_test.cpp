// A link put on a matrix value with Tavrin > Comment and Hyperlink…: the
// value stays a number under its link, so the results stay right, also after
// Calculate; a value changed in the link's text to display is followed as a
// typed one is.
#include "selection_fixture.h"

#include "qelTavrin3/CellAnnotations.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/WorksheetDialogs.h"
#include "qelTavrin3/frm_CommentHyperlink.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"

#include <QPushButton>

namespace seltest {
namespace {

using qelTavrin3::qelPugh;
using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;
namespace ca = qelTavrin3::m_CellAnnotations;

class LinkOnAValue : public SelectionTest, public ::testing::WithParamInterface<Kind> {
protected:
    void AddServices() override {
        SelectionTest::AddServices();
        qelTavrin3::RegisterWorksheetDialogs(qelTavrin3::Services());
    }

    // Gear 40/62, Vane 55/70, Piston 48/58 on two Criteria, calculated; a
    // Pugh matrix gets marks and the importances 1 and 58 instead. Returns
    // the cell that holds 58.
    qelxl::Range Matrix() {
        const WorksheetType kind = GetParam().type;
        qelxl::Worksheet& ws = NewMatrix(kind, 2, 3);
        qelTavrin3::m_Interface::SetAutoCalculate(true);
        const char* options[] = {"Gear", "Vane", "Piston"};
        for (long j = 0; j < 3; ++j)
            EXPECT_EQ(Type(8, 10 + j, options[j]), qelxl::EntryResult::Accepted);
        EXPECT_EQ(Type(9, 4, "Flow"), qelxl::EntryResult::Accepted);
        EXPECT_EQ(Type(10, 4, "Pressure"), qelxl::EntryResult::Accepted);
        if (kind == qelPugh) {
            Fill({{"B", "S", "W"}, {"S", "B", "B"}});
            EXPECT_EQ(Type(10, 8, "58"), qelxl::EntryResult::Accepted);
            return ws.Cells(10, 8);
        }
        Fill({{"40", "55", "48"}, {"62", "70", "58"}});
        if (kind == qelQELMatrix) {
            const char* limits[2][3] = {{"30", "50", "70"}, {"50", "60", "80"}};
            for (long i = 0; i < 2; ++i)
                for (long k = 0; k < 3; ++k)
                    EXPECT_EQ(Type(9 + i, 5 + k, limits[i][k]), qelxl::EntryResult::Accepted);
        }
        EXPECT_EQ(Calculate(), "");
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        return ws.Cells(10, 12);
    }

    // Calculate (F9); the dialog it opened, closed at once, or "".
    std::string Calculate() {
        return WithModal([&] { tavrin->Calculate(); });
    }

    // Every value the matrix shows, its linked cell's included.
    std::vector<std::string> Shown() {
        std::vector<std::string> all;
        for (long r = 8; r <= 16; ++r)
            for (long c = 4; c <= 15; ++c)
                all.push_back(std::to_string(r) + "," + std::to_string(c) + " " + Text(Sheet(), r, c));
        return all;
    }
    std::vector<std::string> Totals() {
        std::vector<std::string> totals;
        for (long c = 10; c <= 12; ++c)
            totals.push_back(Text(Sheet(), 11, c));
        return totals;
    }

    // A web link on `cell` through the dialog, showing `display` (the cell's
    // own value when empty), then Close.
    void Link(const qelxl::Range& cell, const std::string& display = {}) {
        Select(cell.Row(), cell.Column());
        const std::string shown = WithModal([&] { tavrin->CellComment(); }, [&](QDialog& d) {
            auto& f = dynamic_cast<qelTavrin3::frm_CommentHyperlink&>(d);
            qelTavrin3::frm_CommentHyperlink::Model m = f.model();
            m.tab = "Hyperlink";
            m.kind = ca::LinkKind::WebSite;
            m.link = "example.com";
            if (!display.empty()) m.display = display;
            f.setModel(m);
            f.findChild<QPushButton*>("but_ApplyHyperlink")->click();
            f.findChild<QPushButton*>("but_Close")->click();
        });
        ASSERT_EQ(shown, "frm_CommentHyperlink");
        ASSERT_EQ(LastProcedure(), "");
        ASSERT_EQ(ca::ReadLink(cell), (ca::LinkShown{ca::LinkKind::WebSite, "example.com"}));
    }
};

// The value stays what it was: a number, or on a Qel matrix, whose values
// are kept as typed, the text.
TEST_P(LinkOnAValue, KeepsTheValueAndEveryResult) {
    const qelxl::Range cell = Matrix();
    const qel::Variant value = cell.Value();
    ASSERT_EQ(value, GetParam().type == qelQELMatrix ? qel::Variant("58") : qel::Variant(58.0));
    const std::vector<std::string> before = Shown();
    Link(cell);
    EXPECT_EQ(cell.Value(), value);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Calculate(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Shown(), before);
    if (GetParam().type != qelPugh) {
        EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(Sheet(), "qelCalculated"), true);
        EXPECT_FALSE(Sheet().Shapes().Item("qelCalculator").Visible);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinkOnAValue, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

class LinkOnACalculatedValue : public LinkOnAValue {};

// Another number shown by the link is a new entry: the results follow it
// as they follow the same number typed.
TEST_P(LinkOnACalculatedValue, ShowingAnotherNumberIsFollowedAsATypedOne) {
    const qelxl::Range cell = Matrix();
    const std::vector<std::string> before = Totals();
    Link(cell, "60");
    const qel::Variant linkedValue = cell.Value();
    const std::vector<std::string> linked = Totals();
    EXPECT_NE(linked, before);
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(Sheet(), "qelCalculated"), true);
    EXPECT_FALSE(Sheet().Shapes().Item("qelCalculator").Visible);
    ASSERT_EQ(Type(10, 12, "60"), qelxl::EntryResult::Accepted);
    tavrin->Recalculate(); // as the entry's change event does
    EXPECT_EQ(cell.Value(), linkedValue);
    EXPECT_EQ(Totals(), linked);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinkOnACalculatedValue, ::testing::Values(kKinds[1], kKinds[2]),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

class LinkOnWhatACellHolds : public LinkOnAValue {};

// A criterion named by digits keeps its text, and a value worked out by a
// formula keeps the formula under its link and goes on following its cell.
TEST_P(LinkOnWhatACellHolds, KeepsTheTextAndTheFormula) {
    const qelxl::Range value = Matrix();
    const qelxl::Range criterion = Sheet().Cells(9, 4);
    ASSERT_EQ(Type(9, 4, "'007"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(Type(10, 12, "=K10-12"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(value.Value(), qel::Variant(58.0));
    EXPECT_EQ(Calculate(), "");
    const std::vector<std::string> before = Shown();
    Link(criterion);
    Link(value);
    EXPECT_EQ(criterion.Value(), qel::Variant("007"));
    EXPECT_EQ(value.Formula(), "=HYPERLINK(\"http://example.com\",K10-12)");
    EXPECT_EQ(Shown(), before);
    ASSERT_EQ(Type(10, 11, "72"), qelxl::EntryResult::Accepted);
    tavrin->Recalculate();
    EXPECT_EQ(value.Value(), qel::Variant(60.0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinkOnWhatACellHolds, ::testing::Values(kKinds[1]),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

} // namespace
} // namespace seltest
