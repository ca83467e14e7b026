// Stand-ins for the entries of qelTavrin3's service table that no landed
// library fills: the worksheet dialogs.
// Every call is noted; the few that scenarios build
// on do the least the real routine leaves behind.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetNames.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <cctype>

namespace qelWorkbench::fakes {

namespace {

namespace mi = qelTavrin3::m_Interface;
using qelTavrin3::Action;
using qelTavrin3::Services;
using qelTavrin3::State;

void Note(const std::string& entry) {
    Calls().Note(entry);
}

Action Recorder(std::string name) {
    return [name = std::move(name)] { Note(name); };
}

template <class F> void Fill(F& entry, F stand) {
    if (!entry) entry = std::move(stand);
}

// The comment dialog: the active cell's note text asked in an input box.
void CommentDialog() {
    Note("frm_CommentHyperlink");
    if (!State().ExcelInstance) return;
    qelxl::Application& app = *State().ExcelInstance;
    qelxl::Range cell = app.ActiveCell();
    std::string text = qel::InputBox("Comment:", "Comment and Hyperlink", cell.NoteText());
    if (text.empty()) return;
    qelxl::Worksheet& ws = cell.Parent();
    const bool wasProtected = ws.ProtectContents();
    if (wasProtected) ws.Unprotect(qelTavrin3::WorksheetPassword());
    cell.SetNoteText(text);
    if (wasProtected) ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
}

} // namespace

void InstallStandInServices() {
    qelTavrin3::ServiceTable& s = Services();
    // The worksheet dialogs.
    for (auto& [entry, name] : std::initializer_list<std::pair<Action*, const char*>>{
             {&s.frm_Formatting, "frm_Formatting"},
         })
        Fill(*entry, Recorder(name));
    Fill(s.frm_CommentHyperlink, Action(CommentDialog));
}

} // namespace qelWorkbench::fakes
