// The Pugh matrix's completeness and its next round: the datum exchanged with
// an Option on a copy of the matrix, the old round left as it was.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/NextPugh.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"

#include "qel/msgbox.h"
#include "qel/shown_text.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <algorithm>
#include <cctype>

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void Warn(const std::string& text) {
    qel::MsgBox(text, qel::vbOKOnly | qel::vbExclamation, "Tavrin Warning");
}

// The refusals, each with its message; true when the round may be made.
bool Acceptable(qelxl::Worksheet& ws, const NextRound& round) {
    if (!m_Interface::IsGoodWorksheetName(round.name)) return false;
    if (round.name.empty()) {
        Warn("Enter a name for the new worksheet.");
        return false;
    }
    if (SameName(round.name, ws.GetName())) {
        Warn("New worksheet name cannot be the same as the active Pugh worksheet.");
        return false;
    }
    const bool exists = ws.Parent().Worksheets().Find(round.name) != nullptr;
    if (round.overwrite && (!round.overwriteEnabled || !exists)) {
        Warn("There is no worksheet named " + round.name + " to overwrite.");
        return false;
    }
    if (exists && !round.overwrite) {
        Warn("A worksheet named " + round.name + " exists already.  Tick Overwrite to replace it.");
        return false;
    }
    if (round.overwrite && qel::MsgBox("Overwrite existing worksheet named " + round.name +
                                           "?\nThis operation cannot be undone.",
                                       qel::vbYesNo | qel::vbExclamation, "Tavrin Warning") == qel::vbNo)
        return false;
    return true;
}

std::string Today() {
    std::optional<qelxl::DateTimeParts> d = qelxl::SplitSerial(qelxl::TodaySerial());
    if (!d) qel::RaiseRuntime(qel::vb::Overflow);
    return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
}

bool HasHyperlink(const qelxl::Range& cell) {
    return cell.Formula().find("HYPERLINK") != std::string::npos;
}

// The exchange on the copy: the chosen Option becomes the datum, the old datum
// an Option judged the other way round, the other Options to be judged again.
void Exchange(qelxl::Worksheet& ws, const PughLayout& l, long c, const std::string& newName) {
    qelxl::Range option = ws.Cells(Matrix::kOptionNameRow, c);
    qelxl::Range datum = ws.Cells(Matrix::kOptionNameRow, PughLayout::kDatumColumn);
    const std::string link = HasHyperlink(option) ? option.Formula() : std::string();
    if (!HasHyperlink(datum)) {
        option.SetValue(datum.Value());
        option.Font().SetUnderline(qelxl::xlUnderlineStyleNone);
    } else {
        option.SetFormula(datum.Formula());
    }
    // Still listed next round: the list looks at the fill, not the font.
    option.Font().SetColorIndex(kDatumFill);
    if (link.empty()) {
        datum.SetValue(newName);
        datum.Font().SetUnderline(qelxl::xlUnderlineStyleNone);
        datum.Font().SetColor(0);
    } else {
        datum.SetFormula(link);
    }
    for (long r = Matrix::kFirstCriterionRow; r <= l.LastCriterionRow(); ++r) {
        qelxl::Range cell = ws.Cells(r, c);
        // Each mark as its list takes it, whatever its case.
        const qel::Variant v = cell.Value();
        if (qelxl::IsListItem(v, "B"))
            cell.SetValue("W");
        else if (qelxl::IsListItem(v, "W"))
            cell.SetValue("B");
        else if (qelxl::IsListItem(v, "S"))
            cell.SetValue("S");
    }
    qelcommon::m_Interface::SetTitleText(ws, "TB_Date", Today());
    for (long j = 1; j <= l.m; ++j)
        if (l.OptionColumn(j) != c)
            Cells(ws, Matrix::kFirstCriterionRow, l.OptionColumn(j), l.LastCriterionRow(), l.OptionColumn(j))
                .ClearContents();
}

} // namespace

long Pugh_CheckforCompleteness(qelxl::Worksheet& ws) {
    long empty = 0;
    qelcommon::Trapped(HandOver, "m_Selection.Pugh_CheckforCompleteness", [&] {
        const long n = m_Interface::GetNumberofRows(), m = m_Interface::GetNumberofColumns();
        for (long i = 1; i <= n; ++i)
            for (long j = 1; j <= m; ++j) {
                const qel::Variant v = ws.Cells(i + 8, j + 9).Value();
                if (v.IsEmpty() || v == qel::Variant("")) ++empty;
            }
    });
    return empty;
}

std::vector<PughCandidate> PughCandidates(qelxl::Worksheet& ws) {
    const PughLayout l = ReadPugh(ws);
    std::vector<PughCandidate> list;
    for (long j = 1; j <= l.m; ++j) {
        const long c = l.OptionColumn(j);
        if (ws.Cells(Matrix::kOptionNameRow, c).Interior().ColorIndex() == kDatumFill) continue;
        auto sum = [&](long row) {
            return qelxl::FormatText(ws.Cells(row, c).Value(), m_Interface::FormatDec(2));
        };
        // As the sheet shows them: a name typed as a failing formula is its error's text.
        auto shown = [&](long row) { return qel::ShownText(ws.Cells(row, c).Value()); };
        PughCandidate p;
        p.number = shown(Matrix::kOptionNumberRow);
        p.name = shown(Matrix::kOptionNameRow);
        p.better = sum(l.BetterRow());
        p.same = sum(l.SameRow());
        p.worse = sum(l.WorseRow());
        p.column = c;
        list.push_back(std::move(p));
    }
    return list;
}

qelxl::Worksheet* MakeNextRound(qelxl::Worksheet& ws, const NextRound& round) {
    qelxl::Worksheet* copy = nullptr;
    qelxl::Application* app = nullptr;
    qelxl::Worksheet* const result =
        qelcommon::Trapped(HandOver, "frm_NextPugh.but_OK_Click", nullptr, [&]() -> qelxl::Worksheet* {
            OnSheet current(ws);
            const PughLayout l = ReadPugh(ws);
            if (!Acceptable(ws, round)) return nullptr;
            app = &App();
            m_Interface::EditBracket bracket;
            {
                qelcommon::m_Interface::QuietAlerts quiet(*app);
                ws.Copy(nullptr, &ws);
                copy = &ws.Parent().ActiveSheet();
                // The round being replaced goes only once its successor is built.
                copy->SetName(round.overwrite ? m_Interface::StandInWorksheetName() : round.name);
            }
            Exchange(*copy, l, round.column, round.datumName);
            // Both rounds end protected, each with its chart.
            State().ExcelWorksheet = copy;
            m_Interface::FinishWorksheet();
            State().ExcelWorksheet = &ws;
            bracket.finish();
            if (round.overwrite) m_Interface::ReplaceWorksheet(*copy, round.name);
            State().ExcelWorksheet = copy;
            qelxl::Worksheet* made = copy;
            copy = nullptr;
            // The copy stays the current worksheet.
            current.Keep(made);
            return made;
        });
    // No stray copy.
    if (copy && copy != &ws && !copy->Deleted() && app)
        qel::ResumeNext([&] {
            qelcommon::m_Interface::QuietAlerts quiet(*app);
            copy->Delete();
        });
    return result;
}

} // namespace qelTavrin3::m_Selection
