/*
 * Builds the next worksheet, a QFD or a selection matrix, from those Hows of the current QFD that
 * pass a filter, and exports a QFD as an unprotected copy. Build checks the name, gets the How
 * numbers from FlowingHows and passes them to CreateNextQFD or CreateNextSelection, where each How
 * becomes one row. The row and column counts are read from State().ExcelWorksheet, so the source's
 * layout is taken before a new sheet becomes current. If a build fails, Discard deletes the new
 * sheet and makes the source current again.
 */
#include "qelTavrin3/NextQFD.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/ShortDate.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/trail.h"

#include <algorithm>
#include <cctype>

namespace qelTavrin3::m_NextQFD {

using detail::App;
using detail::Sheet;
using m_QFD::Layout;

namespace {

constexpr const char* kWarning = "Tavrin Warning";
// Excel's limit for the length of a sheet name.
constexpr std::size_t kMaxSheetName = 31;
// With the five characters of " |EX|" this makes 30, within the limit.
constexpr std::size_t kExportBase = 25;

bool SameName(std::string_view a, std::string_view b) {
    // The lengths are compared first because std::equal reads as much of b as a is long.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The counts of `qfd`, which need not be the current worksheet (after a build
// the new one is).
Layout LayoutOf(qelxl::Worksheet& qfd) {
    // The count functions take no sheet and read the current one, so `qfd` is made current for the
    // two calls.
    qelxl::Worksheet* current = State().ExcelWorksheet;
    State().ExcelWorksheet = &qfd;
    Layout l;
    l.W = m_Interface::GetNumberofRows();
    l.H = m_Interface::GetNumberofColumns();
    // Put back before the check below, which may raise.
    State().ExcelWorksheet = current;
    // A layout that gets past this has at least one What and one How.
    if (l.W < 1 || l.H < 1) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return l;
}

bool Inside(const qel::Variant& score, const ScoreWindow& w) {
    // A text or an error value is never inside.
    if (score.IsString() || score.IsError()) return false;
    // An empty cell counts as 0, so it passes a window from 0 to 5 but not one from 3 to 9. Both
    // limits belong to the window.
    const double v = score.IsEmpty() ? 0.0 : qel::CDbl(score);
    return w.minimum <= v && v <= w.maximum;
}

// A How's Technical Importance as the importance it carries on. The house
// shows it blank, an empty text, when every How weighs the same; it goes on
// as an empty cell, as text it would break the next level's products.
qel::Variant CarriedImportance(const qelxl::Range& technicalImportance) {
    qel::Variant value = technicalImportance.Value();
    return value.IsDouble() ? value : qel::Variant();
}

// A heading goes over as its formula when that makes a link, else as its value.
void CopyHeading(const qelxl::Range& from, const qelxl::Range& to) {
    const std::string formula = from.Formula();
    // Any other formula would go on calculating with references meant for the source sheet, so its
    // result is taken instead.
    if (formula.find("HYPERLINK") != std::string::npos)
        to.SetFormula(formula);
    else
        to.SetValue(from.Value());
}

// Whether the importance cell of the first What takes decimals from a range.
bool DecimalImportance(qelxl::Worksheet& source) {
    // Stays false when the validation cannot be read, which then counts as no decimals.
    bool decimal = false;
    qel::ResumeNext([&] {
        decimal = source.Cells(Layout::kFirstWhatRow, Layout::kImportanceColumn).Validation().Type() ==
                  qelxl::xlValidateDecimal;
    });
    return decimal;
}

void CopyTitles(qelxl::Worksheet& source, qelxl::Worksheet& target) {
    qelcommon::m_Interface::CopyTitleBlock(source, target);
    // Must follow the copy, which brings the source's date along; the new sheet carries today's.
    qelcommon::m_Interface::SetTitleText(target, "TB_Date", qelcommon::m_Interface::ShortDate(qelxl::TodaySerial()));
}

// Removes a worksheet the build made and makes the source current again.
void Discard(qelxl::Worksheet* made, qelxl::Worksheet& source) {
    // `made` is null when the failure came before the copy, and may be the source when no new
    // sheet became active; neither may be deleted. The two guarded steps are separate, so a failed
    // deletion does not keep the source from becoming current.
    qel::ResumeNext([&] {
        qelcommon::m_Interface::QuietAlerts quiet(App());
        if (made && made != &source && !made->Deleted()) made->Delete();
    });
    State().ExcelWorksheet = &source;
    qel::ResumeNext([&] { source.Activate(); });
}

void Warn(const std::string& text, int icon) {
    qel::MsgBox(text, qel::vbOKOnly | icon, kWarning);
}

// Overwriting the source would delete what the build copies from.
bool RefuseSourceName(const std::string& name, qelxl::Worksheet& source) {
    // Sheet names compare without regard to case: "house" would overwrite House.
    if (!SameName(name, source.GetName())) return false;
    Warn("New worksheet name cannot be the same as the active QFD worksheet.", qel::vbExclamation);
    return true;
}

} // namespace

// Returns How numbers, counted from 1, in column order, which is also the order of the rows in the
// new sheet. With a window the Technical Importance decides and the flags are ignored; without one
// the flags in the flow row decide.
std::vector<long> FlowingHows(qelxl::Worksheet& qfd, const std::optional<ScoreWindow>& window) {
    const Layout l = LayoutOf(qfd);
    std::vector<long> hows;
    for (long i = 1; i <= l.H; ++i) {
        const bool flows =
            window ? Inside(qfd.Cells(l.TechnicalImportanceRow(), l.HowColumn(i)).Value(), *window)
                   : qelxl::IsListItem(qfd.Cells(l.FlowRow(), l.HowColumn(i)).Value(), "flow");
        if (flows) hows.push_back(i);
    }
    return hows;
}

// Uses the same test as FlowingHows, so a later run without a window picks the same Hows while the
// scores stay the same. Every flag is overwritten, also those that were set before.
void WriteFlags(qelxl::Worksheet& qfd, const ScoreWindow& window) {
    const Layout l = LayoutOf(qfd);
    for (long i = 1; i <= l.H; ++i) {
        const bool inside = Inside(qfd.Cells(l.TechnicalImportanceRow(), l.HowColumn(i)).Value(), window);
        qfd.Cells(l.FlowRow(), l.HowColumn(i)).SetValue(inside ? "flow" : "stop");
    }
}

// Copies the whole source sheet, cuts it down to one What and one How, and lets it grow again to
// one What per number in `hows`. The list must not be empty, since one What is always left; Build
// sees to that.
Outcome CreateNextQFD(const Request& request, const std::vector<long>& hows) {
    qelxl::Worksheet& source = Sheet();
    if (RefuseSourceName(request.name, source)) return Outcome::RefusedName;
    // Layout and decimal places are read while the source is still the current worksheet.
    const Layout l = LayoutOf(source);
    const long places = m_Interface::GetDecPlaces();
    const long count = static_cast<long>(hows.size());
    if (!m_Interface::IsGoodWorksheetName(request.name)) return Outcome::RefusedName;
    qelxl::Workbook& book = source.Parent();
    // The sheet being replaced goes only once its successor is built.
    const bool replace = request.overwrite && book.Worksheets().Find(request.name) != nullptr;
    if (replace && qel::MsgBox("Overwrite existing worksheet named " + request.name +
                                   "?\nThis operation cannot be undone.",
                               qel::vbYesNo | qel::vbExclamation, kWarning) == qel::vbNo)
        return Outcome::NotBuilt;

    // Both are declared ahead of the scope guard, which reads them on every way out, early returns
    // included.
    qelxl::Worksheet* copy = nullptr;
    bool built = false;
    // A build that does not finish leaves no worksheet behind.
    const qel::ScopeExit discard([&] {
        if (!built) Discard(copy, source);
    });
    return qelcommon::Trapped(HandOver, "frm_NextQFD.CreateNextQFD", Outcome::NotBuilt, [&] {
        source.Copy(nullptr, &source);
        // Excel makes a copied sheet the active one, which is how the copy is found.
        copy = &book.ActiveSheet();
        // If the source is still active there is no copy to work on, and the deletions below would
        // strike the source.
        if (copy == &source) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        // From here on the counts and the editing routines work on the copy.
        State().ExcelWorksheet = copy;
        {
            m_Interface::EditBracket bracket;
            copy->SetName(replace ? m_Interface::StandInWorksheetName() : request.name);
            bracket.finish();
        }
        // Down to one emptied What and one emptied How flagged "flow", then
        // up to one What per flowing How.
        copy->Range(copy->Cells(Layout::kFirstWhatRow, Layout::kFirstHowColumn),
                    copy->Cells(l.LastWhatRow(), l.LastHowColumn()))
            .Select();
        // The call names no rows; the selection made just before covers all Whats.
        m_QFD::DeleteWhat();
        // Only the first What row is left by now, so this selection spans all Hows in that single
        // row.
        copy->Range(copy->Cells(Layout::kFirstWhatRow, Layout::kFirstHowColumn),
                    copy->Cells(Layout::kFirstWhatRow, l.LastHowColumn()))
            .Select();
        m_QFD::DeleteHow();
        // The QFD routines report their own failures: a build that finds their
        // work undone ends without a second report.
        if (m_Interface::GetNumberofRows() != 1 || m_Interface::GetNumberofColumns() != 1)
            return Outcome::NotBuilt;
        bool openBracket = true;
        // One What is already there, so three Hows need two more. The count is checked afterwards,
        // before any row is filled.
        m_QFD::AddWhat(count - 1, openBracket);
        if (m_Interface::GetNumberofRows() != count) return Outcome::NotBuilt;

        m_Interface::EditBracket bracket;
        // The layout of the new sheet, used for target rows, while `l` still describes the source.
        Layout to;
        to.W = count;
        to.H = 1;
        for (long k = 1; k <= count; ++k) {
            // `k` counts from 1 and the vector from 0. With Hows 2 and 5 flowing, How 5 is read
            // from its own column and becomes What 2.
            const long column = l.HowColumn(hows[static_cast<std::size_t>(k - 1)]);
            qelxl::Range heading = source.Cells(Layout::kHowTextRow, column);
            qelxl::Range text = copy->Cells(to.WhatRow(k), Layout::kWhatTextColumn);
            CopyHeading(heading, text);
            copy->Cells(to.WhatRow(k), Layout::kImportanceColumn)
                .SetValue(CarriedImportance(source.Cells(l.TechnicalImportanceRow(), column)));
            if (request.copyComments) m_Interface::CopyCellComment(heading, text);
        }
        CopyTitles(source, *copy);
        if (DecimalImportance(source))
            m_QFD::SetQFDImportanceNumberFormat(1, places);
        else
            m_QFD::SetQFDImportanceNumberFormat(0, 2);
        bracket.finish();
        // Comes after the bracket is finished and before `built` is set, so a replacement that
        // fails still has the new sheet discarded.
        if (replace) m_Interface::ReplaceWorksheet(*copy, request.name);
        built = true;
        return Outcome::Built;
    });
}

// Starts from a newly created sheet of the given kind and not from a copy, then adds criteria
// until there is one for each How. As in CreateNextQFD, `hows` must not be empty.
Outcome CreateNextSelection(const Request& request, const std::vector<long>& hows, WorksheetType kind) {
    qelxl::Worksheet& source = Sheet();
    if (RefuseSourceName(request.name, source)) return Outcome::RefusedName;
    const Layout l = LayoutOf(source);
    const long places = m_Interface::GetDecPlaces();
    const long count = static_cast<long>(hows.size());
    if (!m_Interface::IsGoodWorksheetName(request.name)) return Outcome::RefusedName;
    const std::string sourceName = source.GetName();
    // A ticked but disabled Overwrite replaces nothing.
    const bool replace = request.overwrite && source.Parent().Worksheets().Find(request.name) != nullptr;
    // Built under a stand-in name: the sheet being replaced goes only once its successor is built.
    if (replace && !m_Interface::ConfirmOverwrite(request.name)) return Outcome::NotBuilt;
    if (m_Interface::CreateTavrinWorksheet(kind, replace ? m_Interface::StandInWorksheetName() : request.name,
                                           false, false) == m_Interface::Creation::NotCreated)
        return Outcome::NotBuilt;
    // Creating the sheet makes it the current one, and this is the only way it is handed back.
    qelxl::Worksheet* made = State().ExcelWorksheet;
    try {
        // Were the source still current, the writing below would overwrite the QFD itself.
        if (made == &source) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        {
            m_Interface::EditBracket bracket;
            // Puts the new sheet directly behind the source.
            made->Move(nullptr, &made->Parent().Worksheets().Item(sourceName));
            bracket.finish();
        }
        bool openBracket = true;
        detail::Call(Services().AddCriterion, count - 1, openBracket);
        // Checked before anything is written. The error leads to the catch block below, which
        // discards the sheet.
        if (m_Interface::GetNumberofRows() != count)
            qel::Raise(qel::vb::ApplicationDefined, "qelTavrin3",
                       "The new worksheet did not take every How.");

        m_Interface::EditBracket bracket;
        // The importance column depends on the kind: 8 in a Pugh sheet, 9 in the others.
        const long importance = kind == qelPugh ? 8 : 9;
        for (long k = 1; k <= count; ++k) {
            const long column = l.HowColumn(hows[static_cast<std::size_t>(k - 1)]);
            // The first criterion stands in row 9.
            const long row = k + 8;
            // Copies one cell from the How's column in the source into the row of its criterion,
            // as a value. `comment` says whether its cell comment may go along, which the request
            // must also ask for.
            auto carry = [&](long fromRow, long toColumn, bool comment) {
                qelxl::Range from = source.Cells(fromRow, column);
                qelxl::Range to = made->Cells(row, toColumn);
                to.SetValue(from.Value());
                if (comment && request.copyComments) m_Interface::CopyCellComment(from, to);
            };
            qelxl::Range heading = source.Cells(Layout::kHowTextRow, column);
            CopyHeading(heading, made->Cells(row, 4));
            if (request.copyComments) m_Interface::CopyCellComment(heading, made->Cells(row, 4));
            made->Cells(row, importance)
                .SetValue(CarriedImportance(source.Cells(l.TechnicalImportanceRow(), column)));
            if (kind == qelTOPSIS) carry(l.UnitsRow(), 8, true);
            // The three limits of the How fill columns 5 to 7. Its units go to column 8 as in
            // TOPSIS, but here without their comment.
            if (kind == qelQELMatrix) {
                carry(l.LSLRow(), 5, true);
                carry(l.TargetRow(), 6, true);
                carry(l.USLRow(), 7, true);
                carry(l.UnitsRow(), 8, false);
            }
        }
        CopyTitles(source, *made);
        if (DecimalImportance(source))
            m_Selection::SetSelectionImportanceNumberFormat(*made, 1, places);
        else
            m_Selection::SetSelectionImportanceNumberFormat(*made, 0, 2);
        bracket.finish();
        if (replace) m_Interface::ReplaceWorksheet(*made, request.name);
        made->Activate();
        return Outcome::Built;
    } catch (...) {
        HandOver("frm_NextQFD.CreateNextSelection");
        Discard(made, source);
        return Outcome::NotBuilt;
    }
}

// Runs the checks first, so a refused name or an empty filter result ends before any sheet is
// made. The outcome tells the caller which of these happened.
Outcome Build(const Request& request) {
    qelxl::Worksheet& source = Sheet();
    const std::string& name = request.name;
    if (RefuseSourceName(name, source)) return Outcome::RefusedName;
    // A name already in use is accepted only together with overwrite.
    if (!m_Interface::IsUniqueWorksheetName(name) && !request.overwrite) {
        Warn("Worksheet name already exists.\n\nEither change the worksheet name or select Overwrite.",
             qel::vbInformation);
        return Outcome::RefusedName;
    }
    const std::vector<long> hows = FlowingHows(source, request.window);
    if (hows.empty()) {
        Warn("No Hows pass the selected filter.  Cannot create the next QFD Level.", qel::vbInformation);
        return Outcome::KeepOpen;
    }
    // Stays NotBuilt for a destination that is none of the four below.
    Outcome outcome = Outcome::NotBuilt;
    if (request.destination == "QFD")
        outcome = CreateNextQFD(request, hows);
    else if (request.destination == "Pugh")
        outcome = CreateNextSelection(request, hows, qelPugh);
    else if (request.destination == "TOPSIS")
        outcome = CreateNextSelection(request, hows, qelTOPSIS);
    else if (request.destination == "QEL")
        outcome = CreateNextSelection(request, hows, qelQELMatrix);
    // The window becomes the source's flags only once something was built.
    if (outcome == Outcome::Built && request.window) WriteFlags(source, *request.window);
    return outcome;
}

// Gives a free sheet name made of the source's name and " |EX|", with a number when that is taken.
std::string ExportName(const std::string& source) {
    // The base, cut to `keep` bytes without cutting a character in two.
    auto base = [&](std::size_t keep) {
        keep = std::min(keep, source.size());
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. If the cut
        // falls before such a byte it moves back to the start of the character, which is then
        // dropped whole.
        while (keep > 0 && keep < source.size() && (static_cast<unsigned char>(source[keep]) & 0xC0) == 0x80)
            --keep;
        return source.substr(0, keep) + " |EX|";
    };
    const std::string first = base(kExportBase);
    if (m_Interface::IsUniqueWorksheetName(first)) return first;
    // Numbered as GetUniqueWorksheetName numbers, the base shortened to fit.
    for (long n = 1;; ++n) {
        const std::string number = " (" + std::to_string(n) + ")";
        // " (1)" takes 4 characters and the suffix 5, which leaves 22 for the base: 22 + 5 + 4 =
        // 31. From " (10)" on it is 21.
        const std::size_t room = kMaxSheetName - std::string(" |EX|").size() - number.size();
        const std::string name = base(std::min(kExportBase, room)) + number;
        if (m_Interface::IsUniqueWorksheetName(name)) return name;
    }
}

// Returns false both when the user cancels and when the export fails; in the second case the copy
// is removed.
bool Export() {
    if (qel::MsgBox("Export will copy the current QFD worksheet to an unprotected Excel worksheet. \n\n"
                    "After export, the Tavrin editing functions will not be available and reimport to a \n"
                    "Tavrin QFD worksheet will not be allowed.",
                    qel::vbOKCancel | qel::vbExclamation, kWarning) == qel::vbCancel)
        return false;
    qelxl::Worksheet& source = Sheet();
    qelxl::Worksheet* copy = nullptr;
    try {
        // Found before the copy is made, so a failure here leaves no sheet to delete.
        const std::string name = ExportName(source.GetName());
        source.Copy(nullptr, &source);
        copy = &source.Parent().ActiveSheet();
        if (copy == &source) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        copy->SetName(name);
        // Unprotected first: a protected sheet keeps its validation.
        copy->Unprotect(WorksheetPassword());
        copy->Cells().Validation().Delete();
        // A sheet without this shape is exported all the same, only without the mark.
        if (qelxl::Shape* roof = copy->Shapes().Find("Roof")) {
            roof->TextFrame.SetText("EXPORTED");
            qelxl::FontFormat& font = roof->TextFrame.Characters();
            font.Color = qelxl::RGB(255, 0, 0);
            font.AutomaticColor = false;
            font.Size = 12;
            font.Bold = true;
            roof->TextFrame.HorizontalAlignment = qelxl::xlCenter;
            roof->TextFrame.VerticalAlignment = qelxl::xlCenter;
            roof->Line.Visible = true;
            roof->Line.ForeColor.SetRGB(qelxl::RGB(255, 0, 0));
            roof->Line.Weight = 2;
        }
        // The copy is the active sheet at this point, so the row and column headings appear there.
        App().ActiveWindow().DisplayHeadings = true;
        // Takes the worksheet type off the copy, in keeping with the notice that it can no longer
        // be edited as a QFD.
        if (qelxl::Name* type = copy->Names().Find("qelWorksheetType")) type->Delete();
        // The add-in goes on working with the source, although Excel shows the copy.
        State().ExcelWorksheet = &source;
        return true;
    } catch (...) {
        HandOver("frm_NextQFD.but_Export_Click");
        Discard(copy, source);
        return false;
    }
}

} // namespace qelTavrin3::m_NextQFD
