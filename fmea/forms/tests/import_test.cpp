// The import dialog offscreen over real QFD worksheets and fixture sheets of
// the other method kinds: the item lists, the pairs each import writes, and
// what refusals leave.
#include "fmea_fixture.h"
#include "forms_fixture.h"

#include "qelFMEA/Forms.h"
#include "qelFMEA/ImportSheet.h"
#include "qelFMEA/frm_Import.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/WorksheetType.h"
#include "qelTavrin3/m_QFD.h"

#include "common/MethodBlocks.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/toolbar.h"
#include "qel/sheet/rangeformat.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fmeatest {
namespace {

using qelFMEA::frm_Import;
namespace forms = qelFMEA::forms;
namespace ic = qelFMEA::forms::icon;

// Relationship marks by (item, column): column 0 is the Pugh datum, k the k-th column item.
using Marks = std::map<std::pair<int, int>, std::string>;

// Runs the import dialog against source worksheets in the same workbook. A house comes from the
// QFD library itself; the other kinds are bare sheets with just the names and cells the import
// reads. The helpers return with the FMEA sheet active again, as that is where the dialog imports
// to.
class ImportTest : public FmeaTest {
protected:
    // Both registrations are needed before QFD() can create a house from its template.
    void AddTemplates(qel::addinbook::TemplateRegistry& r) override {
        qelTavrin3::RegisterTemplates(r);
        qelTavrin3::m_QFD::RegisterTemplates(r);
    }
    void SetUp() override {
        // State and services are shared by the whole process, so leftovers of an earlier test are
        // cleared before the base fixture starts.
        qelTavrin3::State() = {};
        qelTavrin3::Services() = {};
        FmeaTest::SetUp();
        qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    }
    void TearDown() override {
        // Released first, since it was given the address of app and the base TearDown ends what it
        // refers to. State is cleared last, so no pointer to a worksheet of this test is left
        // behind.
        tavrin.reset();
        FmeaTest::TearDown();
        qelTavrin3::Services() = {};
        qelTavrin3::State() = {};
    }

    // A house of quality made by the QFD library, its cells typed.
    qelxl::Worksheet& QFD(const std::vector<std::string>& whats, const std::vector<std::string>& hows,
                          const Marks& marks = {}) {
        // Kept before the library makes its own sheet, so that the FMEA can be activated again at
        // the end.
        qelxl::Worksheet& fmeaSheet = Sheet();
        tavrin = std::make_unique<qelTavrin3::Tavrin>();
        tavrin->SetExcelInstance(&app, 0);
        tavrin->SetExcelWorksheet(&fmeaSheet);
        tavrin->CreateWorksheet(qelTavrin3::qelQFD, "House", false, false, "", "", "",
                                static_cast<long>(whats.size()), static_cast<long>(hows.size()));
        // CreateWorksheet hands back no sheet here; the library leaves the new one in its shared
        // state.
        qelxl::Worksheet& ws = *qelTavrin3::State().ExcelWorksheet;
        Fill(ws, whats, hows, marks);
        user->ActivateSheet(fmeaSheet);
        return ws;
    }
    // A method worksheet of `kind` holding just the cells and names the import reads.
    qelxl::Worksheet& Method(const char* name, long kind, const std::vector<std::string>& items,
                             const std::vector<std::string>& columns, const std::string& datum = {},
                             const Marks& marks = {}) {
        // The second argument puts the sheet after the last one, which leaves the position of the
        // FMEA sheet alone.
        qelxl::Worksheet& ws =
            book->Worksheets().Add(nullptr, &book->Worksheets().Item(book->Worksheets().Count()));
        ws.SetName(name);
        // The kind and the two counts are hidden names of the sheet (false is the visible flag),
        // and the import learns from them what the sheet is and how far to read.
        ws.Names().Add("qelWorksheetType", "=" + std::to_string(kind), false);
        ws.Names().Add("qelNumberofRows", "=" + std::to_string(items.size()), false);
        ws.Names().Add("qelNumberofColumns", "=" + std::to_string(columns.size()), false);
        // The Pugh datum stands in column 9, directly left of the first column item in column 10;
        // its marks follow below it, from row 9.
        if (!datum.empty()) ws.Cells(8, 9).SetValue(qel::Variant(datum));
        for (const auto& [at, mark] : marks)
            if (at.second == 0) ws.Cells(8 + at.first, 9).SetValue(qel::Variant(mark));
        Fill(ws, items, columns, marks);
        user->ActivateSheet(Sheet());
        return ws;
    }
    // Items go down column 4 from row 9 and column items along row 8 from column 10, so mark (1,
    // 1) lands in row 9, column 10. An empty text leaves its cell empty, which gives the tests a
    // gap in the list. Marks of column 0 are left out here and written by Method.
    void Fill(qelxl::Worksheet& ws, const std::vector<std::string>& items,
              const std::vector<std::string>& columns, const Marks& marks) {
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].empty()) user->Type(ws.Cells(9 + static_cast<long>(i), 4), items[i]);
        for (size_t k = 0; k < columns.size(); ++k)
            if (!columns[k].empty()) user->Type(ws.Cells(8, 10 + static_cast<long>(k)), columns[k]);
        for (const auto& [at, mark] : marks)
            if (at.second > 0) user->Type(ws.Cells(8 + at.first, 9 + at.second), mark);
    }

    std::unique_ptr<frm_Import> Open(const std::string& worksheet) {
        auto d = std::make_unique<frm_Import>();
        QObject::connect(d.get(), &QDialog::finished, [this] { ++closed; });
        d->show();
        QApplication::processEvents();
        // The combo counts its entries from 1.
        for (int i = 1; i <= d->dd_WorksheetNames->Count(); ++i)
            if (d->dd_WorksheetNames->Item(i).Text.toStdString() == worksheet) {
                d->dd_WorksheetNames->SelectedItem(i);
                // The handler is called explicitly after the selection, so that the item list is
                // filled from the chosen sheet.
                d->dd_WorksheetNames_Click();
            }
        // Fails with both names when the sheet is not offered in the list.
        EXPECT_EQ(d->dd_WorksheetNames->Text().toStdString(), worksheet);
        return d;
    }
    // Ticks the rows showing `text` (under heading `parent` when given) with a click.
    void Tick(frm_Import& d, const std::string& text, const std::string& parent = {}) {
        // A grouped list repeats an item under several headings, so the text alone would find the
        // first of them; parent picks the right one. The click goes through the grid's viewport
        // like a real one, and the icon is checked at once. A failed ASSERT or FAIL leaves this
        // helper but not the calling test.
        for (int r = 1; r <= d.sGrid1->Rows(); ++r)
            if (d.sGrid1->CellText(r, "Description").toStdString() == text &&
                (parent.empty() || d.sGrid1->CellText(r, "Parent").toStdString() == parent)) {
                Click(*d.sGrid1, r, 4);
                ASSERT_EQ(d.sGrid1->CellIcon(r, "Check"), ic::Ticked) << text;
                return;
            }
        FAIL() << "no row " << text;
    }
    // Button 2 switches from the flat list to the one grouped under the column headings.
    void Grouped(frm_Import& d) { d.tb_ItemsIndent->Click(2); }

    std::unique_ptr<qelTavrin3::Tavrin> tavrin;
    int closed = 0;
};

TEST_F(ImportTest, FlatItemsGoBesideEachOtherInTheirColumns) {
    qelxl::Worksheet& ws = NewFMEA(5);
    QFD({"Easy to open", "Light", "Stays closed"}, {"Opening force", "Mass"});
    auto d = Open("House");
    EXPECT_EQ(d->dd_RowImportTo->currentText(), "Item");
    EXPECT_EQ(d->dd_ColImportTo->currentText(), "Sub-item");
    // Ticked out of order on purpose: the import has to follow the order of the list, not that of
    // the clicks.
    for (const char* t : {"Stays closed", "Easy to open", "Light", "Mass", "Opening force"})
        Tick(*d, t);
    d->but_Import->click();
    EXPECT_EQ(closed, 1);
    // The two lists go side by side, so the longer one decides: 5 rows and 3 Whats make 8, with
    // the new rows at 17 to 19.
    EXPECT_EQ(Rows(), 8);
    EXPECT_EQ(Column(ws, 17, 19, col::Item),
              (std::vector<std::string>{"Easy to open", "Light", "Stays closed"}));
    // There are two Hows for three new rows, so the last Sub-item stays empty.
    EXPECT_EQ(Column(ws, 17, 19, col::SubItem), (std::vector<std::string>{"Opening force", "Mass", ""}));
    EXPECT_EQ(Column(ws, 12, 16, col::Item), std::vector<std::string>(5, "")) << "no existing row is written";
    // The new rows must have their formulas adjusted to themselves; one still pointing at the row
    // it was copied from would be listed here.
    EXPECT_EQ(FormulasNotOnTheirRow(ws, 8), std::vector<std::string>{});
    for (long r = 17; r <= 19; ++r)
        for (long c = col::Item; c <= col::Item + 3; ++c)
            EXPECT_EQ(ws.Cells(r, c).Borders(qelxl::xlEdgeBottom).LineStyle(), qelxl::xlContinuous)
                << r << "," << c;
    // The import must leave the application as it found it, with screen updating on and
    // calculation automatic.
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(Reports().empty());
}

// A house another program gave a row inside its Whats holds more Whats than
// its count: listed by the count, its last What would be left out. The list
// stays empty, in both orders, and says why once.
TEST_F(ImportTest, AHouseWhoseWhatRowsDisagreeWithTheirCountListsNothingAndSaysWhy) {
    NewFMEA(1);
    qelxl::Worksheet& house = QFD({"Boils fast", "Safe", "Quiet", "Cheap"}, {"Power"});
    const std::string password = qelcommon::ReadWorksheetSecurity().WorksheetPassword;
    // The library's house is protected, so it has to be opened for the insertion and is closed
    // again with the same password.
    house.Unprotect(password);
    // The four Whats stand in rows 9 to 12. A row put in at 11 falls inside the block and makes it
    // five rows long, while the stored count stays 4.
    house.Rows(11).Insert();
    house.Protect(password);
    const long n = qelcommon::m_Interface::ReadNumberSetting(house, "qelNumberofRows").value_or(0);
    // The expected text comes from the shared check itself, and the assertion below makes sure
    // that it is about the extra What: n + 1 is 5 here.
    const std::string said = qelcommon::BlockDisagreement(house);
    ASSERT_NE(said.find("hold " + std::to_string(n + 1) + " Whats"), std::string::npos) << said;

    auto d = Open("House");
    EXPECT_EQ(d->sGrid1->Rows(), 0);
    // Asks for the grouped order as well; the list stays empty and no second box appears.
    d->tb_ItemsIndent_ButtonClick(2);
    EXPECT_EQ(d->sGrid1->Rows(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: " + said}) << "once for the house";
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ImportTest, BothListsIntoOneColumnFollowEachOther) {
    qelxl::Worksheet& ws = NewFMEA(5);
    QFD({"Easy to open", "Light", "Stays closed"}, {"Opening force", "Mass"});
    auto d = Open("House");
    // Entry 0 is Item, so both lists now share one destination.
    d->dd_ColImportTo->setCurrentIndex(0);
    d->but_All->click();
    d->but_Import->click();
    // In one column the lists are stacked instead of paired: 5 + 3 + 2 = 10 rows, the Whats first
    // and the Hows after them.
    EXPECT_EQ(Rows(), 10);
    EXPECT_EQ(Column(ws, 17, 21, col::Item),
              (std::vector<std::string>{"Easy to open", "Light", "Stays closed", "Opening force", "Mass"}));
    EXPECT_EQ(Column(ws, 17, 21, col::SubItem), std::vector<std::string>(5, ""));
}

// Grouped lists: what the ticked rows give the row and column destinations.
struct GroupedCase {
    const char* name;
    // Chooses the source: a Pugh sheet with the datum Strap and the option Clip, or else a house
    // with two Whats and two Hows.
    bool pugh;
    std::vector<std::pair<std::string, std::string>> ticks; // (item, heading)
    // State of the box that adds the relationship mark in brackets to the item text.
    bool append;
    // Expected contents of the two destination columns, one entry for each imported row.
    std::vector<std::string> items, subItems;
};

void PrintTo(const GroupedCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportGrouped : public ImportTest, public ::testing::WithParamInterface<GroupedCase> {};

TEST_P(ImportGrouped, PairsEachItemWithItsHeading) {
    const GroupedCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(1);
    if (c.pugh)
        Method("Concepts", 1, {"Cost", "Weight"}, {"Clip"}, "Strap", {{{1, 0}, "S"}, {{2, 1}, "B"}});
    else
        QFD({"Easy to open", "Light"}, {"Opening force", "Mass"},
            {{{1, 1}, "H"}, {{2, 1}, "M"}, {{2, 2}, "L"}});
    auto d = Open(c.pugh ? "Concepts" : "House");
    Grouped(*d);
    // isHidden asks about the box itself, whatever the state of its parents.
    EXPECT_FALSE(d->cb_Append->isHidden());
    d->cb_Append->setChecked(c.append);
    // The heading is passed along, because the same item appears once under each heading.
    for (const auto& [item, heading] : c.ticks)
        Tick(*d, item, heading);
    d->but_Import->click();
    // A ticked item brings its heading into the same row, so there are as many new rows as ticks,
    // starting at 13 below the single row of the form.
    const long n = static_cast<long>(c.items.size());
    EXPECT_EQ(Rows(), 1 + n);
    EXPECT_EQ(Column(ws, 13, 12 + n, col::Item), c.items);
    EXPECT_EQ(Column(ws, 13, 12 + n, col::SubItem), c.subItems);
}

// The marks can be followed from the sources above: Light has M under Opening force and so becomes
// "Light [M]", while Easy to open has no mark under Mass and gets [Blank]. A heading is repeated
// for each item taken from under it.
const GroupedCase kGrouped[] = {
    {"QfdMarkAppended",
     false,
     {{"Easy to open", "Opening force"}},
     true,
     {"Easy to open [H]"},
     {"Opening force"}},
    {"QfdMarkLeftOff",
     false,
     {{"Easy to open", "Opening force"}},
     false,
     {"Easy to open"},
     {"Opening force"}},
    {"TwoItemsUnderOneHeading",
     false,
     {{"Easy to open", "Opening force"}, {"Light", "Opening force"}},
     true,
     {"Easy to open [H]", "Light [M]"},
     {"Opening force", "Opening force"}},
    {"EmptyRelationshipMarkedBlank",
     false,
     {{"Easy to open", "Mass"}},
     true,
     {"Easy to open [Blank]"},
     {"Mass"}},
    {"PughItemsBesideTheirOwnHeadings",
     true,
     {{"Cost", "Strap"}, {"Weight", "Clip"}},
     false,
     {"Cost", "Weight"},
     {"Strap", "Clip"}},
    {"PughDatumItemWithItsMark", true, {{"Cost", "Strap"}}, true, {"Cost [S]"}, {"Strap"}},
};

INSTANTIATE_TEST_SUITE_P(Lists, ImportGrouped, ::testing::ValuesIn(kGrouped),
                         [](const ::testing::TestParamInfo<GroupedCase>& i) {
                             return std::string(i.param.name);
                         });

// The rows a list gives, one line each: type, check, indent, text, mark, parent.
std::vector<std::string> Lines(const std::vector<forms::ImportRow>& rows) {
    std::vector<std::string> out;
    for (const forms::ImportRow& r : rows)
        out.push_back(
            std::string(r.type == ic::RowItem ? "row" : "col") + (r.check == ic::Unticked ? " box" : "") +
            (r.indent == forms::kUnderHeading ? " indented" : "") + " " + r.text +
            (r.mark >= 0 ? " #" + std::to_string(r.mark) : "") + (r.parent.empty() ? "" : " <" + r.parent));
    return out;
}

struct ListCase {
    const char* name;
    qelTavrin3::WorksheetType kind;
    std::vector<std::string> items, columns;
    std::string datum;
    Marks marks;
    // The grouped list is empty for kinds that have no relationships to group by, and the test
    // derives from this whether the relationship controls should show.
    std::vector<std::string> flat, grouped;
    std::string rowCaption, columnCaption;
    // Whether the filter offers a button for column items; kinds that list just their rows have
    // none.
    bool columnButton;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportLists : public ImportTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ImportLists, ListEachKindsItems) {
    const ListCase& c = GetParam();
    NewFMEA(1);
    // A house needs the library's full layout; for the others the bare cells and names are enough.
    qelxl::Worksheet& source = c.kind == qelTavrin3::qelQFD
                                   ? QFD(c.items, c.columns, c.marks)
                                   : Method("Source", c.kind, c.items, c.columns, c.datum, c.marks);
    // Filled by the two calls below with the captions and switches that go with the list.
    forms::ListLook flat, grouped;
    EXPECT_EQ(Lines(forms::FlatItems(source, flat)), c.flat);
    EXPECT_EQ(Lines(forms::GroupedItems(source, grouped)), c.grouped);
    EXPECT_EQ(flat.rowCaption, c.rowCaption);
    EXPECT_EQ(flat.columnCaption, c.columnCaption);
    EXPECT_EQ(flat.columnButton, c.columnButton);
    EXPECT_EQ(grouped.relationships, !c.grouped.empty());

    // The dialog shows the same rows with the same icons.
    auto d = Open(source.GetName());
    EXPECT_EQ(Lines(d->Rows()), c.flat);
    EXPECT_EQ(d->tb_RowColFilter->ButtonVisible(2), c.columnButton);
    if (!c.rowCaption.empty()) {
        EXPECT_EQ(d->tb_RowColFilter->Caption(1).toStdString(), c.rowCaption);
    }
    Grouped(*d);
    EXPECT_EQ(Lines(d->Rows()), c.grouped);
    EXPECT_EQ(d->tb_Relationship->isHidden(), c.grouped.empty());
}

// The number after # is the icon of the mark. For the house H, M and L are 6, 7 and 8; for Pugh B,
// S and W are 9, 10 and 11, and an empty cell is 12. A gap in the items is skipped without
// shifting the marks: Light is the third What and keeps the marks of row 3. The datum differs from
// other headings in having a tick box and items that are not indented. The x given to
// WhatImportance must not be listed, as that kind has no column items.
const ListCase kLists[] = {
    // Marks typed in lower case are the marks, as the house counts them.
    {"QfdWithAnEmptyWhatAndLowerCaseMarks",
     qelTavrin3::qelQFD,
     {"Open", "", "Light"},
     {"Force", "Mass"},
     {},
     {{{1, 1}, "H"}, {{3, 1}, "h"}, {{1, 2}, "l"}, {{3, 2}, "m"}},
     {"row box Open", "row box Light", "col box Force", "col box Mass"},
     {"col Force <Force", "row box indented Open #6 <Force", "row box indented Light #6 <Force",
      "col Mass <Mass", "row box indented Open #8 <Mass", "row box indented Light #7 <Mass"},
     "Whats",
     "Hows",
     true},
    {"PughWithDatumAndAnEmptyOption",
     qelTavrin3::qelPugh,
     {"Cost", "Weight"},
     {"Clip", "", "Hook"},
     "Strap",
     {{{1, 0}, "b"}, {{2, 1}, "W"}, {{1, 3}, "s"}, {{2, 3}, "w"}},
     {"row box Cost", "row box Weight", "col box Strap [DATUM]", "col box Clip", "col box Hook"},
     {"col box Strap [DATUM]", "row box Cost #9 <Strap", "row box Weight #12 <Strap", "col Clip <Clip",
      "row box indented Cost #12 <Clip", "row box indented Weight #11 <Clip", "col Hook <Hook",
      "row box indented Cost #10 <Hook", "row box indented Weight #11 <Hook"},
     "Criteria",
     "Options",
     true},
    {"TopsisNumericCriterion",
     qelTavrin3::qelTOPSIS,
     {"12.5", "Speed"},
     {"A"},
     {},
     {},
     {"row box 12.5", "row box Speed", "col box A"},
     {},
     "Criteria",
     "Options",
     true},
    {"QelMatrix",
     qelTavrin3::qelQELMatrix,
     {"Cost"},
     {"A", "B"},
     {},
     {},
     {"row box Cost", "col box A", "col box B"},
     {},
     "Criteria",
     "Options",
     true},
    {"WhatImportance",
     qelTavrin3::qelWhatImportance,
     {"Open", "Light"},
     {"x"},
     {},
     {},
     {"row box Open", "row box Light"},
     {},
     "Whats",
     "",
     false},
    {"CriterionImportance",
     qelTavrin3::qelCriterionImportance,
     {"Cost"},
     {},
     {},
     {},
     {"row box Cost"},
     {},
     "Criteria",
     "",
     false},
    {"AhpItems", qelTavrin3::qelAHP, {"", "Safety"}, {}, {}, {}, {"row box Safety"}, {}, "Items", "", false},
};

// Every kind is run through both the list functions and the dialog, with the case name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, ImportLists, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& i) {
                             return std::string(i.param.name);
                         });

// The three layout names the import writes through, each put astray before
// the dialog opens: the load points it at its cell of the header row again,
// and the import's inserted rows leave it there.
struct LayoutNameCase {
    const char* name;
    const char* layoutName;
    const char* astray; // its reference before loading; empty: no such name
    // Counted from 0: Item is 0, Sub-item 1 and the cause 4.
    int destination;    // its entry in the row destination list
    long column;
    // In absolute form and without the sheet, which the test puts in front.
    const char* cell; // on the header row
};

void PrintTo(const LayoutNameCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportLayoutNames : public ImportTest, public ::testing::WithParamInterface<LayoutNameCase> {};

TEST_P(ImportLayoutNames, PointAtTheHeaderRowAfterLoadingAndAfterTheImport) {
    const LayoutNameCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(5);
    // The blank and the apostrophe force quoting: in a reference the sheet name must be enclosed
    // in quotes and its apostrophe doubled.
    ws.SetName("Bob's FMEA");
    Method("Matrix", 2, {"Light"}, {"A"});
    // An empty text stands for a missing name, which the load has to create anew instead of
    // moving.
    if (*c.astray)
        ws.Names().Add(c.layoutName, c.astray, false);
    else
        ws.Names().Item(c.layoutName).Delete();
    const std::string expected = std::string("='Bob''s FMEA'!") + c.cell;
    // The name may be missing altogether, so the pointer is asserted before use. The ASSERT leaves
    // just this lambda, and the test goes on.
    auto pointsAtItsHeader = [&](const char* when) {
        const qelxl::Name* n = ws.Names().Find(c.layoutName);
        ASSERT_NE(n, nullptr) << when;
        EXPECT_EQ(n->RefersTo(), expected) << when;
        // The stray names were added hidden, so a visible one shows that the load set this as
        // well.
        EXPECT_TRUE(n->Visible()) << when;
        // The name must belong to this worksheet and not to the workbook, where several FMEA
        // sheets would compete for it.
        EXPECT_EQ(n->Scope(), &ws) << when;
    };

    auto d = Open("Matrix");
    pointsAtItsHeader("after loading");
    d->dd_RowImportTo->setCurrentIndex(c.destination);
    Tick(*d, "Light");
    d->but_Import->click();
    // One ticked item adds one row: 5 + 1 = 6, and it stands in row 17.
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(Column(ws, 17, 17, c.column), std::vector<std::string>{"Light"});
    pointsAtItsHeader("after the import");
    EXPECT_TRUE(Reports().empty());
}

// The three ways to be astray: right column but a row too low, the header cell of the neighbouring
// column, and no name at all.
INSTANTIATE_TEST_SUITE_P(Astray, ImportLayoutNames,
                         ::testing::Values(LayoutNameCase{"ItemOneRowDown", "qelFMEA_ITEMCOL",
                                                          "='Bob''s FMEA'!$C$12", 0, col::Item, "$C$11"},
                                           LayoutNameCase{"SubItemOnTheFailureMode", "qelFMEA_SUBITEMCOL",
                                                          "='Bob''s FMEA'!$E$11", 1, col::SubItem, "$D$11"},
                                           LayoutNameCase{"CauseMissing", "qelFMEA_CAUSEOFFAILURECOL", "", 4,
                                                          col::Cause, "$I$11"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ImportTest, TheRowLimitWritesNothingAndKeepsTheDialogOpen) {
    qelxl::Worksheet& ws = NewFMEA(1);
    Method("Matrix", 2, {"Cost", "Speed", "Size"}, {"A"});
    // Raises the stored count without creating the rows, which is enough to reach the limit: 9998
    // + 3 items = 10001, one more than 10000.
    qelFMEA::m_Interface::SetNumberofRows(ws, 9998);
    auto d = Open("Matrix");
    // The answer is prepared beforehand, as the warning comes up in the middle of the click.
    boxes->Answer(qel::vbOK);
    d->but_All->click();
    d->but_Import->click();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Tavrin Warning: Maximum number of FMEA rows exceeded (10000)"});
    EXPECT_EQ(qelFMEA::m_Interface::GetNumberofRows(ws), 9998);
    // With 9998 rows counted from row 12 the first new one would be 12 + 9998 = 10010, so these
    // are the cells a import of three would have filled.
    EXPECT_EQ(Column(ws, 10010, 10012, col::Item), std::vector<std::string>(3, ""));
    EXPECT_EQ(Column(ws, 12, 12, col::Item), std::vector<std::string>{""});
    // A refusal has to restore these settings just as a finished import does.
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

TEST_F(ImportTest, FormulaTextsArriveAsText) {
    qelxl::Worksheet& ws = NewFMEA(1);
    Method("Matrix", 2, {"x"}, {"A"});
    qelxl::Worksheet& source = book->Worksheets().Item("Matrix");
    // The leading apostrophe marks the entry as text and is not part of the value: the cell holds
    // the text =1+1 and no formula. The column item becomes a true number for the contrast.
    source.Cells(9, 4).SetValue(qel::Variant(std::string("'=1+1")));
    source.Cells(8, 10).SetValue(qel::Variant(42.0));
    auto d = Open("Matrix");
    d->but_All->click();
    d->but_Import->click();
    const qel::Variant item = ws.Cells(13, col::Item).Value(), sub = ws.Cells(13, col::SubItem).Value();
    // The text must arrive without being evaluated; a formula would give the number 2 here.
    ASSERT_TRUE(item.IsString());
    EXPECT_EQ(item.AsString(), "=1+1");
    EXPECT_EQ(ws.Cells(13, col::Item).Formula(), "=1+1") << "a constant reads back as its text";
    EXPECT_FALSE(ws.Cells(13, col::Item).HasFormula().AsBool());
    // Numbers are passed on as numbers and are not turned into text on the way.
    ASSERT_TRUE(sub.IsDouble());
    EXPECT_EQ(sub.AsDouble(), 42);
}

// Texts arrive as they stand, whatever the format of the destination
// column: one formatted as Text keeps no mark of ours either.
struct FormatCase {
    const char* name;
    const char* format;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportFormats : public ImportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ImportFormats, TextsArriveAsTheyStand) {
    qelxl::Worksheet& ws = NewFMEA(1);
    // Set for the whole column before the import, so the inserted rows have this format when the
    // texts are written.
    ws.Columns(col::Item).SetNumberFormat(GetParam().format);
    // Each of these could be altered when entered as typed: a formula would calculate, 1/2 would
    // become a date, and a leading apostrophe would be taken for the text mark. Cost is the plain
    // case.
    const std::vector<std::string> texts = {"Cost", "=1+1", "1/2", "'quoted"};
    // The x entries just set the number of items; the loop below replaces them with the texts,
    // each behind an apostrophe of its own, so that 'quoted is given with two and keeps one.
    Method("Matrix", 2, std::vector<std::string>(texts.size(), "x"), {"A"});
    qelxl::Worksheet& source = book->Worksheets().Item("Matrix");
    for (size_t i = 0; i < texts.size(); ++i)
        source.Cells(9 + static_cast<long>(i), 4).SetValue(qel::Variant("'" + texts[i]));
    auto d = Open("Matrix");
    d->tb_RowColFilter->Click(2); // the row items only
    d->but_All->click();
    d->but_Import->click();
    ASSERT_EQ(Rows(), 1 + static_cast<long>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        const qel::Variant v = ws.Cells(13 + static_cast<long>(i), col::Item).Value();
        // Compares type and content together, so a 1/2 that had become a date serial would fail.
        EXPECT_EQ(v, qel::Variant(texts[i])) << texts[i];
    }
    // The import must not switch the format to get its texts in.
    EXPECT_EQ(ws.Cells(13, col::Item).NumberFormat(), std::optional<std::string>(GetParam().format));
    EXPECT_TRUE(Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Import, ImportFormats,
                         ::testing::Values(FormatCase{"GeneralColumn", "General"},
                                           FormatCase{"TextColumn", "@"}),
                         [](const ::testing::TestParamInfo<FormatCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(ImportTest, NothingTickedIsSaidAndKeepsTheDialogOpen) {
    NewFMEA(1);
    Method("Matrix", 2, {"Cost"}, {"A"});
    auto d = Open("Matrix");
    // Prepared before the click, since the warning waits for an answer.
    boxes->Answer(qel::vbOK);
    d->but_Import->click();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: No items were selected for Import."});
    // The refusal comes before any row is inserted.
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ImportTest, SelectAllTicksTheVisibleRowsOnly) {
    NewFMEA(1);
    Method("Matrix", 2, {"Cost", "Speed"}, {"A", "B"});
    auto d = Open("Matrix");
    // The button toggles; after this click its value is 0 and the column items are hidden, though
    // they remain in Rows().
    d->tb_RowColFilter->Click(2); // hide the options
    EXPECT_EQ(d->tb_RowColFilter->Value(2), 0);
    d->but_All->click();
    std::vector<int> checks;
    for (const forms::ImportRow& r : d->Rows())
        checks.push_back(r.check);
    // Rows() gives both kinds, first Cost and Speed, then the hidden A and B, which select all has
    // passed over.
    EXPECT_EQ(checks, (std::vector<int>{ic::Ticked, ic::Ticked, ic::Unticked, ic::Unticked}));
    d->but_None->click();
    for (const forms::ImportRow& r : d->Rows())
        EXPECT_EQ(r.check, ic::Unticked);
}

// The item list from the keyboard alone: the arrows move in it, Space ticks
// and clears the item, one Tab leaves it however many cells it has, Enter
// imports; the captions' access keys reach their lists.
TEST_F(ImportTest, TheItemListWorksFromTheKeyboardAlone) {
    qelxl::Worksheet& ws = NewFMEA(1);
    Method("Matrix", 2, {"Cost", "Speed"}, {"A"});
    auto d = Open("Matrix");
    // Open showed the dialog without a modal loop; it is hidden so that ShowModal can show it
    // again and run one.
    d->hide();
    // Reads the rows anew at each call, so it gives the state after the keys sent so far.
    const auto checks = [&] {
        std::vector<int> out;
        for (const forms::ImportRow& r : d->Rows())
            out.push_back(r.check);
        return out;
    };
    // Runs inside the loop of ShowModal, which does not return before the dialog closes.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(d.get());
        d->but_Close->setFocus();
        QTest::keyClick(d->but_Close, Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), d->dd_Workbook) << "Alt+W: the caption Workbook";
        d->sGrid1->setFocus(Qt::TabFocusReason);
        // Space ticks Cost, Down and Space tick Speed, then Down and two Spaces tick A and clear
        // it again, which leaves the first two ticked.
        for (const Qt::Key key :
             {Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Space})
            QTest::keyClick(d->sGrid1, key);
        EXPECT_EQ(checks(), (std::vector<int>{ic::Ticked, ic::Ticked, ic::Unticked}));
        QTest::keyClick(d->sGrid1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d->but_All) << "one Tab leaves the list";
        QTest::keyClick(d->but_All, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), d->sGrid1) << "one Shift+Tab goes back";
        QTest::keyClick(d->sGrid1, Qt::Key_Return); // Import, the default
        // Without this a failed Enter would leave the modal loop running and the test hanging.
        if (d->isVisible()) d->reject();            // not imported: the test fails, and goes on
    });
    EXPECT_EQ(qelFMEA::ShowModal(*d), QDialog::Accepted);
    EXPECT_EQ(Column(ws, 13, 14, col::Item), (std::vector<std::string>{"Cost", "Speed"}));
    // A was cleared again, so no column item comes along and Sub-item stays empty.
    EXPECT_EQ(Column(ws, 13, 14, col::SubItem), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ImportTest, NoSourceIsSaid) {
    NewFMEA(1);
    // The answer has to be there before the dialog is built, because the warning already appears
    // in its constructor.
    boxes->Answer(qel::vbOK);
    frm_Import d;
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Tavrin Warning: Could not find any QEL Tavrin worksheets in any open workbooks."});
    // The dialog can still be built without a source and just has an empty list.
    EXPECT_EQ(d.sGrid1->Rows(), 0);
}

} // namespace
} // namespace fmeatest
