/*
 * Saves the TRIZ window's entries as rows of a session worksheet and reads back what such a sheet
 * holds. Settings stored with the sheet give its type and its record count, and that count decides
 * which row comes next. WriteRow ties the helpers together: it lifts the protection, settles which
 * sheet receives the row, writes and merges the cells, raises the count and protects again. The
 * noexcept helpers swallow their errors, and those that read fall back to 0, empty text or false.
 */
#include "qelTRIZ3/Session.h"

#include "qelTRIZ3/State.h"

#include "common/MethodBlocks.h"
#include "common/TemplateCopy.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <optional>

namespace qelTRIZ3 {

namespace {

using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::NumberSetting;
using qelcommon::m_Interface::ReadSetting;

constexpr const char* kType = "qelWorksheetType";
constexpr const char* kCount = "qelTRIZCount";

// A whole number the way the runtime reads a name's value.
std::optional<long> WholeNumber(std::optional<std::string> text) {
    if (!text) return std::nullopt;
    std::optional<double> value = qel::ParseNumber(*text);
    if (!value) return std::nullopt;
    std::optional<long> out;
    // A value that does not fit a long raises here; out then stays empty, and callers fall back as
    // if there were no setting.
    qel::ResumeNext([&] { out = qel::CheckedLong(*value); });
    return out;
}

// Maps a sheet column to its text: 4 is the improving feature, 8 the example. Whatever is not 4 to
// 8 yields the idea, so callers must stay within the session columns.
const std::string& Field(const TRIZSessionRow& row, long column) {
    switch (column) {
    case 4:
        return row.ImprovingFeature;
    case 5:
        return row.DegradedFeature;
    case 6:
        return row.Principle;
    case 7:
        return row.Explanation;
    case 8:
        return row.Example;
    default:
        return row.Idea;
    }
}

// What a session cell holds, read from the top cell of its merged block.
qel::Variant BlockValue(qelxl::Worksheet& ws, long row, long column) {
    qelxl::Range cell = ws.Cells(row, column);
    if (cell.MergeCells().value_or(false)) return cell.MergeArea().Cells(1, 1).Value();
    return cell.Value();
}

// A cell's value as the row's text compares with it: an empty cell equals the
// empty text, a number its text.
bool Holds(const qel::Variant& value, const std::string& text) {
    if (value.IsEmpty()) return text.empty();
    if (value.IsString()) return value.AsString() == text;
    if (value.IsError()) return false;
    return qel::CStr(value) == text;
}

// Step 8 of a save: the cells above the new one in `column` that hold its
// value join it; a run of them directly above becomes one merged block with it.
void MergeWithEqualAbove(qelxl::Worksheet& ws, long row, long column) {
    qelxl::Application& app = ws.Parent().Parent();
    qelxl::Range cell = ws.Cells(row, column);
    const qel::Variant value = cell.Value();
    std::vector<qelxl::Range> members{cell};
    // The scan goes on past a different value, and it meets a merged block once for each of its
    // rows, so members can hold separate runs and the same block repeatedly before Union combines
    // them.
    for (long q = row - 1; q >= session::kFirstRow; --q) {
        qelxl::Range above = ws.Cells(q, column);
        // A merged block counts by its value, the one in its top cell.
        qelxl::Range block = above.MergeCells().value_or(false) ? above.MergeArea() : above;
        if (block.Cells(1, 1).Value() == value) members.push_back(block);
    }
    const qelxl::Range joined = app.Union(members);
    // The rows are fitted before the merge, since Excel's AutoFit takes no account of merged
    // cells.
    for (const qelxl::Range& area : joined.Areas())
        area.EntireRow().AutoFit();
    if (joined.RowsCount() > 1) {
        qelcommon::m_Interface::QuietAlerts quiet(app);
        qel::ResumeNext([&] { joined.Merge(); });
    }
}

} // namespace

namespace session {

long WorksheetType(qelxl::Worksheet* ws) noexcept {
    std::optional<long> type;
    qel::ResumeNext([&] {
        if (ws) type = WholeNumber(ReadSetting(*ws, kType));
    });
    // A setting outside 1 to 8, a missing one and a null sheet all read as 0.
    return type && *type >= 1 && *type <= 8 ? *type : 0;
}

long Count(qelxl::Worksheet& ws) noexcept {
    std::optional<long> count;
    qel::ResumeNext([&] { count = WholeNumber(ReadSetting(ws, kCount)); });
    return count.value_or(0);
}

void SetCount(qelxl::Worksheet& ws, long count) noexcept {
    qel::ResumeNext([&] { AddSetting(ws, kCount, NumberSetting(count)); });
}

std::string Contradiction(qelxl::Worksheet& ws) noexcept {
    std::string text;
    qel::ResumeNext([&] { text = ws.Shapes().TextBoxes(kContradictionBox).TextFrame.Text; });
    return text;
}

void SetContradiction(qelxl::Worksheet& ws, std::string_view text) noexcept {
    qel::ResumeNext([&] { ws.Shapes().TextBoxes(kContradictionBox).TextFrame.SetText(text); });
}

bool HoldsTexts(qelxl::Worksheet& ws, const TRIZSessionRow& row) noexcept {
    if (WorksheetType(&ws) != kTRIZSession || Contradiction(ws) != row.Contradiction) return false;
    if (row.Idea.empty()) return true;
    bool holds = false;
    qel::ResumeNext([&] {
        const long count = Count(ws);
        // With a count of 3 the last record stands in row kFirstRow + 2, and only its idea is
        // compared.
        holds = count > 0 && Holds(ws.Cells(kFirstRow + count - 1, kLastColumn).Value(), row.Idea);
    });
    return holds;
}

void AddNames(qelxl::Worksheet& ws, long type) {
    AddSetting(ws, "qelTavrinVersion", qelcommon::m_Interface::TextSetting(VersionText()));
    AddSetting(ws, kType, NumberSetting(type));
    // The type is read back through WorksheetType, so only a sheet that now reads as a session
    // gets a record count.
    if (WorksheetType(&ws) == kTRIZSession) AddSetting(ws, kCount, NumberSetting(0));
}

qelxl::Worksheet& WriteRow(qelxl::Worksheet& ws, const TRIZSessionRow& row, std::string_view password) {
    if (WorksheetType(&ws) != kTRIZSession) return ws;
    // Rows inserted or deleted among the records elsewhere: the next one would land on an old one.
    if (!qelcommon::BlocksAgree(ws)) return ws;
    qelxl::Worksheet* target = &ws;
    bool unprotected = false;
    try {
        ws.Unprotect(password);
        // Set only once Unprotect has returned, so the handler below does not protect a sheet that
        // was not opened here.
        unprotected = true;
        // Read before any fork: the copy carries the same records, so the number holds for either
        // target.
        const long count = Count(ws);

        const std::string shown = Contradiction(ws);
        if (!shown.empty() && shown != row.Contradiction &&
            qel::MsgBox("Project Contradiction has changed.  Create a new TRIZ Session worksheet?",
                        qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") == qel::vbYes) {
            // The session forks: the copy carries the rows so far and goes on.
            ws.Copy(nullptr, &ws);
            // Excel makes the new copy the active sheet. It was copied while unprotected, so it
            // can be written at once, and the old sheet is protected again with its contradiction
            // unchanged.
            qelxl::Worksheet& copy = ws.Parent().ActiveSheet();
            target = &copy;
            ws.Protect(password);
        }
        qelxl::Worksheet& sheet = *target;
        SetContradiction(sheet, row.Contradiction);

        const long r = count + kFirstRow;
        // Saving the same entries twice in a row adds no record. The last record is read through
        // its merged blocks, because the lower cells of a block hold no value of their own.
        bool repeat = true;
        for (long c = kFirstColumn; c <= kLastColumn && repeat; ++c)
            repeat = Holds(BlockValue(sheet, r - 1, c), Field(row, c));
        if (!repeat) {
            // Columns 4 to 6 are written even when empty; from 7 on an empty text leaves the cell
            // untouched.
            for (long c = kFirstColumn; c <= kLastColumn; ++c)
                if (c <= 6 || !Field(row, c).empty()) sheet.Cells(r, c).SetValue(Field(row, c));
            sheet.Range(sheet.Cells(r, kFirstColumn), sheet.Cells(r, kLastColumn))
                .Borders()
                .SetLineStyle(qelxl::xlContinuous);
            for (long c = kFirstColumn; c <= kLastMergedColumn; ++c)
                MergeWithEqualAbove(sheet, r, c);
            // The count rises only after the row is written and merged. A failure before this
            // point leaves it as it was, and the next save uses the same row again.
            SetCount(sheet, count + 1);
            qel::ResumeNext([&] { qelcommon::NameBlocks(sheet); });
        }
        sheet.Protect(password);
        return sheet;
    } catch (...) {
        // What was written stays; no sheet stays open to the user.
        if (unprotected) {
            qel::ResumeNext([&] { ws.Protect(password); });
            if (target != &ws) qel::ResumeNext([&] { target->Protect(password); });
        }
        qel::MsgBox(
            "Cannot write information to the active TRIZ worksheet.\nVerify that there are no cells being "
            "edited -- if so, complete or cancel edit and press Save.",
            qel::vbOKOnly | qel::vbExclamation, "Tavrin Warning");
        return *target;
    }
}

} // namespace session

SessionColumns ReadSessionColumns(qelxl::Worksheet& ws) {
    SessionColumns columns;
    for (long c = session::kFirstColumn; c <= session::kLastColumn; ++c)
        columns.Shown[static_cast<std::size_t>(c - session::kFirstColumn)] = !ws.Columns(c).Hidden();
    return columns;
}

void ApplySessionColumns(qelxl::Worksheet& ws, const SessionColumns& columns, std::string_view password) {
    qelxl::Application& app = ws.Parent().Parent();
    // Outside the try block: if Unprotect raises, no column or screen setting has changed yet.
    ws.Unprotect(password);
    const bool updating = app.ScreenUpdating();
    try {
        app.SetScreenUpdating(false);
        for (long c = session::kFirstColumn; c <= session::kLastColumn; ++c)
            ws.Columns(c).SetHidden(!columns.Shown[static_cast<std::size_t>(c - session::kFirstColumn)]);
        ws.Protect(password);
        app.SetScreenUpdating(true);
    } catch (...) {
        qel::ResumeNext([&] { ws.Protect(password); });
        app.SetScreenUpdating(updating);
        throw;
    }
}

} // namespace qelTRIZ3
