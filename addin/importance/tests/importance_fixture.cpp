/*
 * Builds and fills importance worksheets for the tests, and stands in for the selection templates,
 * the adding of criteria and the user's QFD templates that a flow-down calls on. NewSheet creates
 * a sheet through Tavrin, and the typing helpers then enter names and judgements as a user would.
 * They share Tavrin's current worksheet, so they act on whichever sheet that is at the time. Seeds
 * and caches are reset around each test to keep results repeatable. Invariants reads a finished
 * sheet directly and lists the rules it breaks.
 */
#include "importance_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "importance_internal.h"

#include "common/WorksheetSettings.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/xml.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ahptest {

namespace {

std::string Where(long r, long c) {
    return qelxl::ColumnLetters(c) + std::to_string(r);
}

// toupper is undefined for negative values, which a plain char may hold, so each character is
// taken as unsigned.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

// The name refers to a constant such as "=5"; dropping the first character leaves the number. A
// missing name gives -1, which Invariants reports as a wrong count.
long Count(qelxl::Worksheet& ws, const char* name) {
    qelxl::Name* n = ws.Names().Find(name);
    return n ? std::stol(n->RefersTo().substr(1)) : -1L;
}

// Lays out the least a flow-down needs: headings in row 8 and one item in row 9, with the
// importance in column 8 for Pugh and 9 otherwise. Row 9 is the row later copied for further
// items, so its unlocked cells carry over to them.
void SelectionTemplate(qelxl::Worksheet& ws, qelTavrin3::WorksheetType kind) {
    qelTavrin3::m_Interface::AddTavrinNames(ws, kind);
    qel::addinbook::AddTitleBlock(ws);
    const long importance = kind == qelTavrin3::qelPugh ? 8 : 9;
    ws.Cells(8, 4).SetValue("Criteria");
    ws.Cells(8, importance).SetValue("Importance");
    ws.Cells(8, 10).SetValue("Option 1");
    ws.Cells(9, 3).SetValue(1.0);
    ws.Cells(9, importance).SetValue(1.0);
    ws.Range(ws.Cells(9, 3), ws.Cells(9, 10)).SetLocked(false);
}

} // namespace

void RegisterSelectionStandIns(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_Pugh", [](qelxl::Worksheet& ws) { SelectionTemplate(ws, qelTavrin3::qelPugh); });
    registry.Add("template_TOPSIS",
                 [](qelxl::Worksheet& ws) { SelectionTemplate(ws, qelTavrin3::qelTOPSIS); });
    registry.Add("template_QEL",
                 [](qelxl::Worksheet& ws) { SelectionTemplate(ws, qelTavrin3::qelQELMatrix); });
}

void AddCriterionStandIn(long count, bool& openBracket) {
    qelxl::Worksheet& ws = *qelTavrin3::State().ExcelWorksheet;
    // With openBracket true the protection is lifted here and put back at the end; with false the
    // caller must already have unprotected the sheet.
    if (openBracket) ws.Unprotect(qelTavrin3::WorksheetPassword());
    const long n = qelTavrin3::m_Interface::GetNumberofRows();
    if (count > 0) {
        // The copies go in directly under the last item. With one row present and two to add, rows
        // 10 and 11 are inserted and the count becomes 3. For a count of 0 the two corners would
        // be in reverse order, hence the test before it.
        ws.Rows(9).Copy();
        ws.Range(ws.Cells(n + 9, 1), ws.Cells(n + 8 + count, 1)).EntireRow().Insert();
    }
    qelTavrin3::m_Interface::SetNumberofRows(n + count);
    if (openBracket) ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
}

// Starting from an empty catalogue means the loader has something to return even before a file has
// been written.
UserTemplatesStandIn::UserTemplatesStandIn(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    catalogue_ = std::make_shared<qelTavrinObjects3::cTavrinTemplates>();
}

UserTemplatesStandIn::~UserTemplatesStandIn() = default;

void UserTemplatesStandIn::Install(qelTavrin3::ServiceTable& table) {
    // The file is read again at each call, into a new object so that entries do not pile up. If
    // reading fails, the catalogue loaded last is returned. The pointer belongs to catalogue_ and
    // holds only until the next successful load.
    table.LoadUserTemplateCatalogue = [this]() -> const qelTavrinObjects3::cTavrinTemplates* {
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load((folder_ / "userTemplates.xml").string(), ok);
        if (ok) {
            auto fresh = std::make_shared<qelTavrinObjects3::cTavrinTemplates>();
            doc.ReadObject(*fresh, "myTemplates");
            catalogue_ = fresh;
        }
        return catalogue_.get();
    };
    table.FormatUserQFD = [this](const std::string& key) {
        // The number after the underscore is the entry's position in the catalogue: "Template_4"
        // gives 4.
        const long n = std::stol(key.substr(key.find('_') + 1));
        auto entry = catalogue_->Item(static_cast<double>(n));
        // Checked before the worksheet is touched, so a missing file leaves the sheet and the
        // applied list as they were.
        if (!std::filesystem::exists(std::filesystem::path(entry->FileLocation()) / entry->FileName())) {
            qel::MsgBox("Error loading user QFD Template.", qel::vbExclamation, "Tavrin Warning");
            return;
        }
        qelxl::Worksheet& ws = *qelTavrin3::State().ExcelWorksheet;
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        ws.Cells(8, 9).SetValue(entry->Name());
        ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
        applied.push_back({key, qelTavrin3::m_Interface::GetNumberofRows()});
    };
}

void UserTemplatesStandIn::WriteCatalogue(const std::vector<Entry>& entries) {
    qelTavrinObjects3::cTavrinTemplates catalogue;
    for (const Entry& e : entries) {
        auto t = catalogue.Add(std::make_shared<qelTavrinObjects3::cTavrinTemplate>());
        t->Name(e.name);
        t->TemplateType(e.type);
        t->Available(e.available);
        t->FileLocation(folder_.string() + "/");
        t->FileName(e.file);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the catalogue naming it is saved.
        if (e.fileExists) std::ofstream(folder_ / e.file) << "<PropertyBag/>";
    }
    qelXML3::XMLDocument doc;
    doc.WriteObject(catalogue, "myTemplates");
    bool ok = false;
    doc.Save((folder_ / "userTemplates.xml").string(), ok);
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(ok);
}

void UserTemplatesStandIn::RemoveCatalogue() {
    std::filesystem::remove(folder_ / "userTemplates.xml");
}

void ImportanceTest::SetUp() {
    QfdTest::SetUp();
    // Repeatable eigenvalue starts and simulations.
    qelTavrin3::m_Importance::SetSeedSource([next = std::uint64_t{1}]() mutable { return next++; });
    qelTavrin3::m_Importance::ClearRandomIndexCache();
}

void ImportanceTest::AddTemplates(qel::addinbook::TemplateRegistry& registry) {
    qelTavrin3::m_Importance::RegisterTemplates(registry);
    RegisterSelectionStandIns(registry);
}

void ImportanceTest::AddServices() {
    qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    qelTavrin3::Services().AddCriterion = AddCriterionStandIn;
}

void ImportanceTest::TearDown() {
    qelTavrin3::m_Importance::detail::SetFaultHook({});
    qelTavrin3::m_Importance::SetSeedSource({});
    qelTavrin3::m_Importance::ClearRandomIndexCache();
    QfdTest::TearDown();
}

qelxl::Worksheet& ImportanceTest::NewSheet(long items, qelTavrin3::WorksheetType kind,
                                           const std::string& name) {
    // The template brings the first item with it, so only the others are asked for: NewSheet(5)
    // adds 4.
    tavrin->CreateWorksheet(kind, name, false, false, "Title", "Project", "Owner", items - 1, 0);
    qelxl::Worksheet& ws = Sheet();
    EXPECT_EQ(ws.GetName(), name);
    user->ActivateSheet(ws);
    return ws;
}

Layout ImportanceTest::Counts() const {
    Layout l;
    l.n = qelTavrin3::m_Interface::GetNumberofRows();
    return l;
}

// Both numbers count from 1 and the matrix starts in column 10, so Judge(3, 2) types into row 11,
// column 11. Entries belong below the diagonal, where i is greater than j.
qelxl::EntryResult ImportanceTest::Judge(long i, long j, const std::string& text) {
    return Type(8 + i, 9 + j, text);
}

void ImportanceTest::NameItems() {
    for (long i = 1; i <= Counts().n; ++i)
        Type(8 + i, Layout::kTextColumn, "Item " + std::to_string(i));
}

void ImportanceTest::SetScale(const std::string& scale) {
    qelTavrin3::m_Interface::EditBracket bracket;
    // The setting is stored before the matrix is formatted, so that the formatting works from the
    // new scale.
    qelcommon::m_Interface::AddSetting(Sheet(), "qelImportanceScale",
                                       qelcommon::m_Interface::TextSetting(scale));
    qelTavrin3::m_Importance::FormatWhatImportanceMatrix();
    bracket.finish();
}

// Goes through (2,1), (3,1), (3,2), (4,1) and so on. A short list leaves the remaining cells
// alone.
void ImportanceTest::JudgeAll(const std::vector<std::string>& below) {
    size_t k = 0;
    for (long i = 1; i <= Counts().n; ++i)
        for (long j = 1; j < i && k < below.size(); ++j)
            EXPECT_EQ(Judge(i, j, below[k++]), qelxl::EntryResult::Accepted) << i << "," << j;
}

qel::Variant ImportanceTest::A(long i, long j) const {
    return Cell(8 + i, 9 + j);
}

qel::Variant ImportanceTest::Cell(long row, long column) const {
    return Sheet().Cells(row, column).Value();
}

// Returns one sentence for each broken rule, and an empty list when the sheet is sound.
std::vector<std::string> Invariants(qelxl::Worksheet& ws) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& s) { broken.push_back(s); };
    Layout l;
    l.n = Count(ws, "qelNumberofRows");
    if (l.n < 1 || Count(ws, "qelNumberofColumns") != l.n) {
        fail("the counts are " + std::to_string(l.n) + " and " +
             std::to_string(Count(ws, "qelNumberofColumns")));
        // Every position checked below is worked out from the count, so there is no point in going
        // on with a wrong one.
        return broken;
    }
    qelxl::SheetObjects& so = ws.Objects();
    const bool forced =
        qelcommon::m_Interface::ReadBooleanSetting(ws, "qelForcedConsistency").value_or(false);
    for (long i = 1; i <= l.n; ++i) {
        if (ws.Cells(l.ItemRow(i), Layout::kNumberColumn).Value() != qel::Variant(static_cast<double>(i)))
            fail("item " + std::to_string(i) + " is not numbered " + std::to_string(i));
        if (Upper(ws.Cells(l.ItemRow(i), l.RowTotalColumn()).Formula()).find("SUM(OFFSET($I") ==
            std::string::npos)
            fail("item " + std::to_string(i) + " has no row total in " +
                 Where(l.ItemRow(i), l.RowTotalColumn()));
        for (long j = 1; j <= l.n; ++j) {
            const long r = l.ItemRow(i), c = l.MatrixColumn(j);
            qelxl::Range cell = ws.Cells(r, c);
            const std::string at = Where(r, c);
            const bool locked = cell.Locked() == qel::Variant(true);
            const std::string formula = Upper(cell.Formula());
            if (i == j) {
                if (so.Formats.At(r, c).Interior.Color != 0 || !locked || cell.Value() != qel::Variant(1.0))
                    fail("diagonal cell " + at + " is not a black, locked 1");
            } else if (i < j) {
                // The formula must point at the mirrored cell. For items 1 and 3 the cell is L9,
                // and two rows down and two columns left is J11, where item 3 is judged against
                // item 1.
                const std::string mirror = "OFFSET(" + cell.Address() + "," + std::to_string(j - i) + "," +
                                           std::to_string(i - j) + ")";
                if (formula.find(mirror) == std::string::npos || !locked)
                    fail("reciprocal cell " + at + " holds " + formula);
            } else if (forced && i > j + 1) {
                // Under forced consistency only the cells just below the diagonal are typed. The
                // others to their left are locked and calculated with the help of the cell on
                // their right, so (3,1) uses (3,2).
                if (formula.find("OFFSET(" + cell.Address() + ",0,1)") == std::string::npos || !locked)
                    fail("derived cell " + at + " holds " + formula);
            } else {
                const qelxl::Validation* rule = so.Validation.At(r, c);
                if (locked || !rule || rule->Type != qelxl::xlValidateList)
                    fail("input cell " + at + " is locked or has no list");
            }
        }
    }
    if (!ws.Cells(l.LastItemRow() + 1, l.RowTotalColumn()).Formula().empty())
        fail("the row under the last item carries a row total");
    if (ws.Cells(Layout::kTextHeadingRow, l.ScaledImportanceColumn()).Value() !=
        qel::Variant("Scaled Importance"))
        fail("column n + 12 is not headed Scaled Importance");
    const qelxl::Area band{Layout::kCaptionRow, Layout::kFirstMatrixColumn, Layout::kCaptionRow,
                           l.LastMatrixColumn()};
    // With a single item the band is one cell, which cannot be merged, so the rule applies from
    // two items on.
    if (l.n > 1 && !(so.Formats.MergeArea(Layout::kCaptionRow, Layout::kFirstMatrixColumn) == band))
        fail("the caption is not merged over the matrix");
    const qelxl::Area items{Layout::kFirstItemRow, Layout::kCaptionColumn, l.LastItemRow(),
                            Layout::kCaptionColumn};
    if (l.n > 1 && !(so.Formats.MergeArea(Layout::kFirstItemRow, Layout::kCaptionColumn) == items))
        fail("\"Items\" is not merged beside the items");
    if (ws.Cells(Layout::kFirstItemRow, Layout::kCaptionColumn).Value() != qel::Variant("Items"))
        fail("\"Items\" is missing beside the items");
    if (!ws.ProtectContents()) fail("the worksheet is not protected");
    return broken;
}

} // namespace ahptest
