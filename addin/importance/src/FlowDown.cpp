// The flow-down of an importance worksheet into a new QFD worksheet or
// selection matrix. The source is only read, except for the ends of its
// scaled range during a QFD flow-down, which go back on every path; a build
// that fails after the new worksheet exists removes it again.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_NextImportance.h"
#include "qelTavrin3/m_QFD.h"

#include "importance_internal.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qelTavrin3 {

using ImportanceLayout = m_Importance::Layout;
using m_Importance::detail::App;
using m_Importance::detail::FaultPoint;
using m_Importance::detail::Sheet;

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void Tell(const std::string& text, const char* title = "Tavrin Warning") {
    qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, title);
}

// Rows 6 and 7 of the source's Scaled Importance column set to 5 and 1 for
// a QFD flow-down, and their earlier values written back when it ends, however
// it ends.
class Remap {
public:
    Remap(qelxl::Worksheet& source, const ImportanceLayout& l)
        : upper_(source.Cells(ImportanceLayout::kUpperRow, l.ScaledImportanceColumn())),
          lower_(source.Cells(ImportanceLayout::kLowerRow, l.ScaledImportanceColumn())),
          upperWas_(upper_.Value()), lowerWas_(lower_.Value()) {
        upper_.SetValue(5.0);
        lower_.SetValue(1.0);
    }
    ~Remap() {
        qel::ResumeNext([&] { upper_.SetValue(upperWas_); });
        qel::ResumeNext([&] { lower_.SetValue(lowerWas_); });
    }
    Remap(const Remap&) = delete;
    Remap& operator=(const Remap&) = delete;

private:
    qelxl::Range upper_, lower_;
    qel::Variant upperWas_, lowerWas_;
};

// The source rows whose items flow, in worksheet order.
std::vector<long> FlowingRows(qelxl::Worksheet& source, const ImportanceLayout& l, bool selectedRows) {
    std::vector<long> rows;
    std::optional<qelxl::Range> selection;
    if (selectedRows) selection = App().Selection();
    for (long i = 1; i <= l.n; ++i) {
        const long r = l.ItemRow(i);
        bool flows = !selectedRows;
        if (selection && !selection->IsNothing() && &selection->Parent() == &source)
            for (const qelxl::Area& a : selection->AreaList())
                flows = flows || (a.row1 <= r && r <= a.row2);
        if (flows) rows.push_back(r);
    }
    return rows;
}

// What every build shares: the worksheet made from its template after the
// source, grown to `count` rows by `grow`, then filled by `fill` inside the
// bracket. A refused or declined creation builds nothing; a failure after it
// removes the new worksheet and makes the source current again.
bool Build(const char* procedure, WorksheetType kind, const FlowDownRequest& request, long count,
           const std::function<void(qelxl::Worksheet& created)>& beforeGrowth,
           const std::function<void(long count)>& grow,
           const std::function<void(qelxl::Worksheet& source, qelxl::Worksheet& created)>& fill) {
    qelxl::Worksheet& source = Sheet();
    const std::string sourceName = source.GetName();
    // Built under a stand-in name: the sheet being replaced goes only once its successor is built.
    if (request.overwrite && !m_Interface::ConfirmOverwrite(request.name)) return false;
    if (m_Interface::CreateTavrinWorksheet(
            kind, request.overwrite ? m_Interface::StandInWorksheetName() : request.name, false, false) ==
        m_Interface::Creation::NotCreated)
        return false;
    qelxl::Worksheet* created = State().ExcelWorksheet;
    const bool built = qelcommon::Trapped(HandOver, procedure, false, [&] {
        if (created == &source) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        {
            m_Interface::EditBracket bracket;
            State().ExcelWorksheet = &App().ActiveSheet();
            created->Move(nullptr, &created->Parent().Worksheets().Item(sourceName));
            bracket.finish();
        }
        beforeGrowth(*created);
        grow(count - 1);
        if (m_Interface::GetNumberofRows() != count)
            qel::Raise(qel::vb::ApplicationDefined, "qelTavrin3",
                       "The new worksheet did not take every item.");
        m_Interface::EditBracket bracket;
        fill(source, *created);
        // The title block.
        qelcommon::m_Interface::CopyTitleBlock(source, *created);
        m_Interface::SetToolbarandMenus();
        bracket.finish();
        if (request.overwrite) m_Interface::ReplaceWorksheet(*created, request.name);
        return true;
    });
    if (built) return true;
    // No half-built worksheet stays behind.
    qel::ResumeNext([&] {
        qelcommon::m_Interface::QuietAlerts quiet(App());
        if (created && created != &source && !created->Deleted()) created->Delete();
    });
    State().ExcelWorksheet = &source;
    qel::ResumeNext([&] { source.Activate(); });
    return false;
}

// The item's text and, when asked, its note, into row `k` of the new worksheet.
void FlowText(qelxl::Worksheet& source, long r, qelxl::Worksheet& created, long k, bool comments) {
    qelxl::Range to = created.Cells(k + 8, 4);
    to.SetValue(source.Cells(r, ImportanceLayout::kTextColumn).Text());
    if (comments) m_Interface::CopyCellComment(source.Cells(r, ImportanceLayout::kTextColumn), to);
}

} // namespace

long GetNumberFlow(long flow) {
    const ImportanceLayout l = m_Importance::detail::ReadLayout();
    if (flow == 0) return l.n;
    if (flow != 1) return 0;
    return static_cast<long>(FlowingRows(Sheet(), l, true).size());
}

bool AcceptFlowDownName(const FlowDownRequest& request, const std::string& sourceName) {
    const std::string& name = request.name;
    if (name.empty()) {
        Tell("Worksheet name must not be empty.", "Excel Worksheet Name Error");
        return false;
    }
    if (!m_Interface::IsGoodWorksheetName(name)) return false;
    const bool exists = !m_Interface::IsUniqueWorksheetName(name);
    if (exists && !request.overwrite) {
        Tell("The worksheet " + name + " already exists.  Check Overwrite to replace it.");
        return false;
    }
    if (request.overwrite && SameName(name, sourceName)) {
        Tell("The worksheet " + name + " is the worksheet flowing down and cannot be overwritten.");
        return false;
    }
    if (request.overwrite && (!exists || !request.overwriteEnabled)) {
        Tell("No worksheet named " + name + " exists to overwrite.  Clear Overwrite to create it.");
        return false;
    }
    return true;
}

bool CreateNextQFD(const FlowDownRequest& request, long count) {
    const ImportanceLayout l = m_Importance::detail::ReadLayout();
    qelxl::Worksheet& source = Sheet();
    const std::vector<long> rows = FlowingRows(source, l, request.selectedRows);
    const long d = request.decPlaces;
    return Build(
        "frm_NextImportance.CreateNextQFD", qelQFD, request, count,
        [&](qelxl::Worksheet&) {
            m_Interface::SetDecPlaces(d);
            FaultPoint("template");
            if (!request.templateKey.empty()) detail::Call(Services().FormatUserQFD, request.templateKey);
        },
        [](long more) {
            bool standalone = true;
            detail::Call(Services().AddWhat, more, standalone);
        },
        [&](qelxl::Worksheet& from, qelxl::Worksheet& to) {
            long k = 0;
            for (long r : rows) {
                ++k;
                FlowText(from, r, to, k, request.copyComments);
                FaultPoint("flow");
                // The scaled importance as shown, with the QFD's places.
                const std::string shown = from.Cells(r, l.ScaledImportanceColumn()).Text();
                std::optional<double> value = qel::ParseNumber(shown);
                to.Cells(k + 8, 9).SetValue(
                    value ? qelxl::FormatText(*value, m_Interface::FormatDec(static_cast<int>(d))) : shown);
            }
            if (d >= 1)
                m_QFD::SetQFDImportanceNumberFormat(1, d);
            else
                m_QFD::SetQFDImportanceNumberFormat(0, 2);
        });
}

bool CreateNextSelection(const FlowDownRequest& request, long count, WorksheetType kind) {
    const ImportanceLayout l = m_Importance::detail::ReadLayout();
    qelxl::Worksheet& source = Sheet();
    const std::vector<long> rows = FlowingRows(source, l, request.selectedRows);
    const long importance = kind == qelPugh ? 8 : 9;
    return Build(
        "frm_NextImportance.CreateNextSelection", kind, request, count, [](qelxl::Worksheet&) {},
        [](long more) {
            bool standalone = true;
            detail::Call(Services().AddCriterion, more, standalone);
        },
        [&](qelxl::Worksheet& from, qelxl::Worksheet& to) {
            long k = 0;
            for (long r : rows) {
                ++k;
                FlowText(from, r, to, k, request.copyComments);
                // As shown, unchanged.
                to.Cells(k + 8, importance)
                    .SetValue(from.Cells(r, l.RowTotalColumn() + request.scoreSource).Text());
            }
        });
}

bool RunFlowDown(const FlowDownRequest& request) {
    qelxl::Worksheet& source = Sheet();
    const long count = GetNumberFlow(request.selectedRows ? 1 : 0);
    if (count == 0) {
        Tell("No Items pass the selected filter.  Cannot flow down Items.");
        return false;
    }
    if (!AcceptFlowDownName(request, source.GetName())) return false;
    const struct {
        const char* text;
        WorksheetType kind;
    } selections[] = {{"Pugh", qelPugh}, {"TOPSIS", qelTOPSIS}, {"QEL", qelQELMatrix}};
    if (request.destination == "QFD" || !request.templateKey.empty()) {
        if (qel::MsgBox(
                "The Minimum and Maximum values for Scaled Importance must be remapped to 1 and 5 before "
                "flowdown to a QFD worksheet.",
                qel::vbOKCancel | qel::vbInformation, "Tavrin Warning") == qel::vbCancel)
            return false;
        bool built = false;
        {
            Remap remap(source, m_Importance::detail::ReadLayout());
            built = CreateNextQFD(request, count);
        }
        // Applied again to the finished worksheet, over the importance format.
        if (built && !request.templateKey.empty())
            detail::Call(Services().FormatUserQFD, request.templateKey);
        return true;
    }
    for (const auto& s : selections)
        if (request.destination == s.text) CreateNextSelection(request, count, s.kind);
    return true;
}

} // namespace qelTavrin3
