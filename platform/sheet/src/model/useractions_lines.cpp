// The user's entry path for rows and columns: heights and widths, hiding,
// inserting and deleting, under the sheet's protection and with the question
// before a deletion breaks formulas.
#include "qel/sheet/useractions.h"

#include "engine.h"
#include "model.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qelxl {

using namespace detail;

// Carries out a user's commands on rows and columns, turning refusals into messages. Sizing and
// hiding check protection, make the change and turn a qel::Error into a message and false.
// Inserting and deleting hand their edit as a callback to Restructure, which checks protection and
// the number of areas before running it through Applied. A deletion also hands over a question
// that must be agreed to first.
bool UserActions::SetRowHeight(const Range& rows, double points) {
    return Resize(rows, true, points);
}

bool UserActions::SetColumnWidth(const Range& columns, double width) {
    return Resize(columns, false, width);
}

bool UserActions::Resize(const Range& lines, bool rows, double size) {
    if (lines.Parent().ProtectContents() && !LinesAllowed(lines.Parent(), rows, LineEdit::Format)) {
        Tell(kProtectedText, qel::vbExclamation);
        return false;
    }
    try {
        // Widening to entire rows or columns lets a selection of a few cells size the whole lines
        // it touches.
        rows ? lines.EntireRow().SetRowHeight(size) : lines.EntireColumn().SetColumnWidth(size);
    } catch (const qel::Error& err) {
        Tell(err.Description(), qel::vbExclamation);
        return false;
    }
    return true;
}

bool UserActions::SetHidden(const Range& lines, bool hidden) {
    const Worksheet& ws = lines.Parent();
    // Each area is checked before anything changes, so one disallowed area refuses the whole
    // selection.
    if (ws.ProtectContents() &&
        !std::all_of(lines.AreaList().begin(), lines.AreaList().end(),
                     [&](const Area& a) { return LinesAllowed(ws, a, LineEdit::Format); })) {
        Tell(kProtectedText, qel::vbExclamation);
        return false;
    }
    try {
        lines.SetHidden(hidden);
    } catch (const qel::Error& err) {
        Tell(err.Description(), qel::vbExclamation);
        return false;
    }
    return true;
}

EntryResult UserActions::Insert(const Range& range, long shift) {
    return Restructure(range, true, [&] {
        // A plain insert: cells a program copied stay copied, not inserted.
        const Range copied = app_->CutCopyRange();
        app_->ClearClipboard();
        try {
            range.Insert(shift);
        } catch (...) {
            // A failed insert must also put the copied range back, and the rethrow leaves the
            // error to the caller.
            if (!copied.IsNothing()) copied.Copy();
            throw;
        }
        if (!copied.IsNothing()) copied.Copy();
    });
}

EntryResult UserActions::Delete(const Range& range, long shift) {
    return Restructure(range, false, [&] { range.Delete(shift); }, [&] { return DeletionAgreed(range, shift); });
}

bool UserActions::DeletionAgreed(const Range& range, long shift) const {
    // With alerts off the deletion counts as agreed, and the search for broken formulas is
    // skipped.
    if (!app_->DisplayAlerts()) return true;
    Worksheet& ws = range.Parent();
    // Taking the first area is enough, as Restructure has already refused selections with several.
    const StructuralEdit e = DeletionOf(ws, range.AreaList().front(), shift);
    const std::vector<TableCut> cuts = TableCutsBy(ws, e);
    const std::vector<HeldFormula> broken = FormulasBrokenBy(ws.Parent(), ws, cuts, &e);
    // No broken formulas means no question. The second button, Cancel, is the default, so pressing
    // Enter keeps the cells.
    return broken.empty() ||
           qel::MsgBox(BrokenFormulasQuestion(broken, cuts), qel::vbOKCancel | qel::vbExclamation | qel::vbDefaultButton2,
                       app_->Name()) == qel::vbOK;
}

EntryResult UserActions::Restructure(const Range& range, bool insert, const std::function<void()>& edit,
                                     const std::function<bool()>& agreed) {
    // Cleared before the checks, so a refused command does not leave the previous command's
    // changes here.
    changes_ = {};
    Worksheet& ws = range.Parent();
    if (ws.ProtectContents() &&
        !LinesAllowed(ws, range.AreaList().front(), insert ? LineEdit::Insert : LineEdit::Delete)) {
        Tell(kProtectedText, qel::vbExclamation);
        return EntryResult::Refused;
    }
    if (range.AreaList().size() != 1) {
        Tell("That command cannot be used on multiple selections.", qel::vbExclamation);
        return EntryResult::Refused;
    }
    return Applied(ws, range, [&] {
        // Insert passes no question, so agreed is empty and must be tested before the call. A
        // false answer returns before the edit runs.
        if (agreed && !agreed()) return false;
        edit();
        return true;
    });
}

} // namespace qelxl
