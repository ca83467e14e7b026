/*
 * Turns the named shapes of an affinity worksheet into a cAF object and an XML document, and
 * writes chosen texts into the item rows or columns of another worksheet. Reading and counting go
 * through a DiagramIndex that is built afresh for the call and resolves shapes by name. Export
 * branches to a new or an existing destination; both branches grow the sheet first, compare its
 * item count with the wanted one and only then write. State().ExcelWorksheet is shared with the
 * m_Interface calls that grow and count, which take no sheet argument, so it must point at the
 * destination before them and back at the diagram after a failed export.
 */
#include "qelTavrin3/m_Affinity.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

namespace qelTavrin3::m_Affinity {

using detail::App;
using qelTavrinObjects3::AFElement;
using qelTavrinObjects3::cAF;
using qelTavrinObjects3::cIdea;

namespace {

constexpr const char* kAffinityWarning = "Tavrin Warning";
// Red is the low byte of a colour value, so 255 is full red without green or blue. ReadIdea
// compares for equality, so an outline in a slightly different red does not make an idea active.
constexpr long kPureRed = 255;
// Item rows or matrix columns a destination holds at most; not every growth
// routine refuses more on its own.
constexpr long kMostItems = 200;

void Tell(const std::string& text) {
    qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, kAffinityWarning);
}

// A whole number written as the digits of std::to_string (no sign, no leading
// zero), read from `text` starting at `at` up to `end`; 0 when it is none.
long WholeNumber(const std::string& text, std::size_t at, std::size_t end) {
    // Nine digits at most keep n within a 32-bit long. Refusing a leading zero also refuses "0"
    // itself, which leaves 0 free to mean "no number", and keeps "G_01" from counting as group 1,
    // whose shape is looked up as "G_1".
    if (at >= end || end - at > 9 || text[at] == '0') return 0;
    long n = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// What a shape name says of its item: group n ("G_" n), idea m of group n
// ("G_" n "#" m), or neither (n = 0). "G_10#2" is an idea of group 10 only.
struct GroupName {
    long group = 0;
    long idea = 0;
};
GroupName ParseGroupName(const std::string& name) {
    if (name.rfind("G_", 0) != 0) return {};
    const std::size_t hash = name.find('#');
    if (hash == std::string::npos) return {WholeNumber(name, 2, name.size()), 0};
    // In "G_3#12" the "#" is at 3, so the digits from 2 to 3 give group 3 and those from 4 to 6
    // give idea 12. If either half is no number, as in "G_3#", the whole name is dropped; it does
    // not fall back to group 3.
    const long n = WholeNumber(name, 2, hash), m = WholeNumber(name, hash + 1, name.size());
    return n && m ? GroupName{n, m} : GroupName{};
}

// The diagram's shapes looked at once: by exact name, the ungrouped ideas in
// shape order, and the counts of groups and of each group's ideas.
struct DiagramIndex {
    // The pointers are borrowed from the worksheet, so an index must not be used after shapes have
    // been deleted.
    std::unordered_map<std::string, qelxl::Shape*> byName;
    std::vector<qelxl::Shape*> ungrouped;
    long groups = 0;
    // Keyed by group number. A group without ideas has no entry, so readers have to handle a
    // failed find as a count of 0.
    std::map<long, long> ideas;

    explicit DiagramIndex(qelxl::Worksheet& ws) {
        for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
            const std::string& name = s->Name();
            // emplace keeps the first shape of a name in z-order, but the counts below include
            // duplicates. Two shapes named "G_1" and no other group give groups = 2, and
            // ReadDiagram then raises an error at "G_2".
            byName.emplace(name, s);
            if (name.find('I') != std::string::npos) ungrouped.push_back(s);
            const GroupName g = ParseGroupName(name);
            if (g.group && !g.idea) ++groups;
            if (g.idea) ++ideas[g.group];
        }
    }
    // The shape of that exact name; the engine's error when there is none.
    qelxl::Shape& Shape(const std::string& name) const {
        auto it = byName.find(name);
        if (it == byName.end())
            qel::Raise(qel::vb::ApplicationDefined, "qelTavrin3",
                       "The diagram has no shape named " + name + ".");
        return *it->second;
    }
};

// Gives the document's style number from the position in the list, so "Italic" gives 3. The match
// is exact, and 0 tells ReadElement to skip the setter.
long StyleOf(const std::string& text) {
    const char* names[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    for (long s = 0; s < 4; ++s)
        if (text == names[s]) return s + 1;
    return 0;
}

// As with StyleOf, 0 stands for an alignment without a counterpart, such as justified, and
// ReadElement then skips the setter.
long AlignmentOf(long horizontal) {
    switch (horizontal) {
    case qelxl::xlLeft:
        return qelTavrinObjects3::AFLeft;
    case qelxl::xlCenter:
        return qelTavrinObjects3::AFCenter;
    case qelxl::xlRight:
        return qelTavrinObjects3::AFRight;
    default:
        return 0;
    }
}

// Text, font, fill, alignment and name of an item's shape; a style or an
// alignment the document has no value for leaves the property as it was.
void ReadElement(const qelxl::Shape& shape, AFElement& e) {
    const qelxl::FontFormat& font = shape.TextFrame.Font();
    e.Description(shape.TextFrame.Text);
    e.FontName(font.Name);
    e.FontSize(font.Size);
    e.Color(shape.Fill.ForeColor.RGB);
    e.FontColor(font.Color);
    if (long style = StyleOf(font.FontStyle())) e.FontStyle(style);
    if (long align = AlignmentOf(shape.TextFrame.HorizontalAlignment)) e.TextAlignment(align);
    e.ID(shape.Name());
}

void ReadIdea(const qelxl::Shape& shape, cIdea& idea) {
    ReadElement(shape, idea);
    idea.Active(shape.Line.ForeColor.RGB == kPureRed);
}

bool SameSheetName(std::string_view a, std::string_view b) {
    // The size check has to come first, because this form of std::equal reads b for as long as a
    // runs. The casts to unsigned char are needed since tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The texts are matched exactly. "QFD" has no test of its own: it is the result for every text not
// listed here.
WorksheetType KindOfType(const std::string& type) {
    if (type == "AHP (Importance)") return qelAHP;
    if (type == "Pugh") return qelPugh;
    if (type == "TOPSIS") return qelTOPSIS;
    if (type == "QEL") return qelQELMatrix;
    return qelQFD;
}

// Makes the diagram the current worksheet again.
void BackTo(qelxl::Worksheet& affinity) {
    // Set before the activations and outside ResumeNext, so the shared state points at the diagram
    // even when a window cannot be activated.
    State().ExcelWorksheet = &affinity;
    qel::ResumeNext([&] {
        affinity.Parent().Activate();
        affinity.Activate();
    });
}

void TellFull(const std::string& destination) {
    Tell("Not every selected Affinity Group or Idea fits into the worksheet " + destination +
         ".  Nothing was exported.");
}

// Grows the current worksheet by `more` rows or columns and says whether it
// then holds `want` of them; the editors refuse a growth past their limit
// whole, with their own message.
bool Grow(bool rows, long more, long want) {
    // `more` is 0 when a new sheet gets a single text, since the sheet starts with one item; then
    // only the count is checked. The count afterwards is the sole sign of a refused growth.
    if (more > 0) {
        if (rows)
            m_Interface::AddRowToWorksheet(more);
        else
            m_Interface::AddColumnToWorksheet(more);
    }
    return (rows ? m_Interface::GetNumberofRows() : m_Interface::GetNumberofColumns()) == want;
}

// Text j into the j-th row or column after the `before` ones already there.
void WriteTexts(qelxl::Worksheet& ws, const ExportRequest& request, long before) {
    // With `before` 0 the first text goes to row 9 of column 4, or to column 10 of row 8; with 5
    // rows already there it goes to row 14. The sheet must have been grown to hold all the texts
    // beforehand.
    long j = 0;
    for (const std::string& text : request.texts) {
        ++j;
        if (request.rows)
            ws.Cells(before + 8 + j, 4).SetValue(text);
        else
            ws.Cells(8, before + 9 + j).SetValue(text);
    }
}

// Everything that can refuse the request without asking comes first, then the overwrite question,
// then the creation. Once the sheet is created, every way out except success runs discard.
Outcome ExportToNew(qelxl::Worksheet& affinity, const ExportRequest& request) {
    // The titles are read before anything is made, so an error here leaves nothing to undo. The
    // new sheet has boxes of the same names, which receive them at the end.
    const char* boxes[] = {"TB_Project", "TB_Title", "TB_Name"};
    std::vector<std::string> titles;
    for (const char* box : boxes)
        titles.push_back(qelcommon::m_Interface::TitleText(affinity, box));
    const std::string& name = request.name;
    // Names compare without regard to case: "affinity" would replace Affinity.
    if (SameSheetName(name, affinity.GetName())) {
        Tell("New worksheet name cannot have the same name as the active Affinity worksheet.\n\n"
             "Enter a unique Worksheet Name.");
        return Outcome::RefusedName;
    }
    const bool taken = !m_Interface::IsUniqueWorksheetName(name);
    if (taken && !request.overwrite) {
        Tell("New worksheet name cannot have the same name as an existing worksheet.\n\n"
             "Enter a unique Worksheet Name or check Overwrite.");
        return Outcome::RefusedName;
    }
    // No message is given here, although RefusedName stands for a refusal with one, so
    // IsGoodWorksheetName is relied on to tell the user.
    if (!m_Interface::IsGoodWorksheetName(name)) return Outcome::RefusedName;
    const long n = static_cast<long>(request.texts.size());
    // Checked before the overwrite question, so nobody confirms an export that cannot fit: 200
    // texts pass, 201 are refused.
    if (n > kMostItems) {
        TellFull(name);
        return Outcome::NotExported;
    }
    // A ticked Overwrite replaces only a sheet that is there, and only once
    // its successor is built (under a stand-in name until then).
    const bool replace = request.overwrite && taken;
    if (replace && !m_Interface::ConfirmOverwrite(name)) {
        BackTo(affinity);
        return Outcome::NotExported;
    }
    if (m_Interface::CreateTavrinWorksheet(KindOfType(request.type),
                                           replace ? m_Interface::StandInWorksheetName() : name, false,
                                           false) == m_Interface::Creation::NotCreated) {
        BackTo(affinity);
        return Outcome::NotExported;
    }
    // Creation leaves the new sheet in the shared state. The pointer is copied because BackTo
    // overwrites that state.
    qelxl::Worksheet* made = State().ExcelWorksheet;
    // Undoes the creation and returns to the diagram. The comparison with `affinity` matters when
    // creation left the current sheet unchanged: without it the diagram itself would be deleted.
    // BackTo stands outside ResumeNext so that it runs even after a failed deletion.
    auto discard = [&] {
        qel::ResumeNext([&] {
            qelcommon::m_Interface::QuietAlerts quiet(App());
            if (made && made != &affinity && !made->Deleted()) made->Delete();
        });
        BackTo(affinity);
    };
    try {
        if (!made || made == &affinity) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        if (KindOfType(request.type) == qelAHP) m_Interface::SetForcedConsistency(false);
        // The template has to be applied before Grow, because added What rows copy their formats
        // and formulas from the first one.
        if (!request.templateKey.empty()) m_QFDTemplate::FormatUserQFD(request.templateKey);
        // A new sheet already has one row or column, so 5 texts need 4 more and the count must
        // then be 5.
        if (!Grow(request.rows, n - 1, n)) {
            TellFull(name);
            discard();
            return Outcome::NotExported;
        }
        m_Interface::EditBracket bracket;
        WriteTexts(*made, request, 0);
        for (std::size_t k = 0; k < titles.size(); ++k)
            made->Shapes().TextBoxes(boxes[k]).TextFrame.SetText(titles[k]);
        bracket.finish();
        if (replace) m_Interface::ReplaceWorksheet(*made, name);
        return Outcome::Exported;
    } catch (...) {
        HandOver("frm_AffinityFlowDown.but_Export_Click");
        discard();
        return Outcome::NotExported;
    }
}

Outcome ExportToExisting(qelxl::Worksheet& affinity, const ExportRequest& request) {
    // The text is split at the first "!", so "Plan!QFD!2" means sheet "QFD!2" of workbook "Plan".
    // A text without "!" or with a name no longer open raises its error outside the try and
    // reaches the caller instead of becoming NotExported.
    const std::size_t bang = request.existing.find('!');
    if (bang == std::string::npos) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    qelxl::Workbook& book = App().GetWorkbooks().Item(request.existing.substr(0, bang));
    qelxl::Worksheet& ws = book.Worksheets().Item(request.existing.substr(bang + 1));
    book.Activate();
    ws.Activate();
    // Must precede the counts below, which are taken from the current worksheet.
    State().ExcelWorksheet = &ws;
    try {
        const long r = m_Interface::GetNumberofRows(), c = m_Interface::GetNumberofColumns();
        const long n = static_cast<long>(request.texts.size());
        const long before = request.rows ? r : c;
        // Here all n items are added, as no starting row is reused. With 195 rows, 5 texts make
        // 200 and go on to Grow; 6 make 201 and are refused before Grow changes anything.
        if (before + n > kMostItems || !Grow(request.rows, n, before + n)) {
            TellFull(ws.GetName());
            BackTo(affinity);
            return Outcome::NotExported;
        }
        m_Interface::EditBracket bracket;
        WriteTexts(ws, request, before);
        bracket.finish();
        m_Interface::SetToolbarandMenus();
        return Outcome::Exported;
    } catch (...) {
        HandOver("frm_AffinityFlowDown.but_Export_Click");
        BackTo(affinity);
        return Outcome::NotExported;
    }
}

} // namespace

bool ProblemStatementExists(qelxl::Worksheet& ws) {
    for (const qelxl::Shape* s : ws.Shapes().InZOrder())
        if (s->Name() == "Heading") return true;
    return false;
}

long GetNumberofGroups(qelxl::Worksheet& ws) {
    // Counts names, not the highest number: "G_1" and "G_3" give 2.
    return DiagramIndex(ws).groups;
}

short GetNumberofIdeasinGroup(qelxl::Worksheet& ws, short n) {
    const DiagramIndex index(ws);
    auto it = index.ideas.find(n);
    return it == index.ideas.end() ? short{0} : static_cast<short>(it->second);
}

namespace {

// The title block, the problem statement, the ungrouped ideas in shape order
// and the groups with their ideas, in that order.
void ReadDiagram(qelxl::Worksheet& ws, cAF& af) {
    const DiagramIndex index(ws);
    auto text = [&](const char* box) -> std::string { return index.Shape(box).TextFrame.Text; };
    // The date is checked before `af` is touched, so a bad date box leaves `af` unchanged. Text
    // that parses but holds no date is refused as well.
    const std::optional<qelxl::ParsedDateTime> date = qelxl::ParseDateTime(text("TB_Date"));
    if (!date || !date->hasDate) qel::RaiseRuntime(qel::vb::TypeMismatch);
    af.DateCreated(date->serial);
    af.ProjectName(text("TB_Project"));
    af.UserName(text("TB_Name"));
    af.Title(text("TB_Title"));

    qelTavrinObjects3::ProblemStatement& statement = *af.ProblemStatement();
    if (index.byName.count("Heading")) {
        ReadElement(index.Shape("Heading"), statement);
    } else {
        // The heading is optional, unlike the title boxes. Every property is set here so that
        // nothing `af` held before shows through.
        statement.Description("");
        statement.FontName("Arial");
        statement.FontSize(12);
        statement.Color(0xFFC0C0);
        statement.FontColor(0);
        statement.FontStyle(qelTavrinObjects3::Regular);
        statement.TextAlignment(qelTavrinObjects3::AFLeft);
        statement.ID("Heading");
    }

    for (const qelxl::Shape* s : index.ungrouped)
        ReadIdea(*s, *af.Ideas()->Add());

    // The count drives the lookup, so groups must be numbered from 1 without gaps: with "G_1" and
    // "G_3" the count is 2 and the missing "G_2" raises an error. The ideas of a group follow the
    // same rule.
    for (long n = 1; n <= index.groups; ++n) {
        const std::string group = "G_" + std::to_string(n);
        const qelxl::Shape& title = index.Shape(group);
        const auto g = af.Groups()->Add();
        ReadElement(title, *g);
        const qelxl::Shape& frame = index.Shape("F_" + std::to_string(n));
        // The frame's text names what can be done next, so "Collapse" means the group is expanded
        // now.
        g->Expanded(frame.TextFrame.Text == "Collapse");
        g->FrameColor(frame.Fill.ForeColor.RGB);
        auto ideas = index.ideas.find(n);
        const long count = ideas == index.ideas.end() ? 0 : ideas->second;
        for (long m = 1; m <= count; ++m)
            ReadIdea(index.Shape(group + "#" + std::to_string(m)), *g->Ideas()->Add());
    }
}

} // namespace

void CreateXMLfromWorksheet(qelxl::Worksheet& ws, std::unique_ptr<qelXML3::XMLDocument>& doc, cAF& af) {
    qelcommon::Trapped(HandOver, "m_Affinity.CreateXMLfromWorksheet", [&] {
        ReadDiagram(ws, af);
        // The document is built aside and moved into `doc` as the last step, so an error in
        // reading or writing cannot replace the caller's document with a partial one.
        auto made = std::make_unique<qelXML3::XMLDocument>();
        made->WriteObject(af, "qelAffinity");
        doc = std::move(made);
    });
}

std::vector<ExistingWorksheet> ExistingWorksheets(qelxl::Application& app) {
    std::vector<ExistingWorksheet> list;
    qelxl::Workbooks& books = app.GetWorkbooks();
    for (long b = 1; b <= books.Count(); ++b) {
        qelxl::Workbook& book = books.Item(b);
        for (long s = 1; s <= book.Worksheets().Count(); ++s) {
            qelxl::Worksheet& ws = book.Worksheets().Item(s);
            if (!m_Interface::IsTavrinWorksheetWS(&ws)) continue;
            const WorksheetType kind = m_Interface::GetWorksheetTypeWS(&ws);
            // ExportToExisting splits this text again at "!" to find the sheet, so the two must
            // change together.
            if (kind == qelAHP || kind == qelPugh || kind == qelTOPSIS || kind == qelQELMatrix ||
                kind == qelQFD)
                list.push_back({book.GetName() + "!" + ws.GetName(), kind});
        }
    }
    return list;
}

Outcome Export(qelxl::Worksheet& affinity, const ExportRequest& request) {
    return request.newWorksheet ? ExportToNew(affinity, request) : ExportToExisting(affinity, request);
}

} // namespace qelTavrin3::m_Affinity
