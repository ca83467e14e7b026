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

struct KindWord {
    const char* word;
    long kind;
};
constexpr KindWord kKinds[] = {
    {"Pugh", 1},        {"TOPSIS", 2},   {"QEL", 3},          {"WhatImportance", 4}, {"QFD", 5},
    {"CriterionImportance", 6}, {"TRIZ", 7}, {"Affinity", 8}, {"Morphological", 9}, {"AHP", 11}, {"FMEA", 20},
};

void Note(const std::string& entry) {
    Calls().Note(entry);
}

Action Recorder(std::string name) {
    return [name = std::move(name)] { Note(name); };
}

template <class F> void Fill(F& entry, F stand) {
    if (!entry) entry = std::move(stand);
}

long ReadCount(const std::string& typed, long fallback) {
    try {
        return typed.empty() ? fallback : std::stol(typed);
    } catch (...) {
        return fallback;
    }
}

// The new-worksheet dialog: the kind, name and size asked in turn.
void NewWorksheet() {
    Note("frm_New");
    std::string word = qel::InputBox("Kind of worksheet (QFD, Pugh, TOPSIS, QEL, AHP, WhatImportance, "
                                     "CriterionImportance, TRIZ, Affinity, Morphological, FMEA):",
                                     "New Worksheet", "QFD");
    long kind = KindFromWord(word);
    if (kind == 0) return;
    std::string name = qel::InputBox("Worksheet name:", "New Worksheet",
                                     qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, word));
    if (name.empty() || !mi::IsGoodWorksheetName(name)) return;
    long rows = ReadCount(qel::InputBox("Number of rows:", "New Worksheet", "1"), 1);
    long columns = ReadCount(qel::InputBox("Number of columns:", "New Worksheet", "1"), 1);
    if (mi::CreateTavrinWorksheet(static_cast<qelTavrin3::WorksheetType>(kind), name, false, false) ==
        mi::Creation::NotCreated)
        return;
    mi::AddRowToWorksheet(rows - 1);
    mi::AddColumnToWorksheet(columns - 1);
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

long KindFromWord(std::string_view word) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const KindWord& k : kKinds)
        if (same(k.word, word)) return k.kind;
    return 0;
}

void InstallStandInServices() {
    qelTavrin3::ServiceTable& s = Services();
    // The worksheet dialogs.
    for (auto& [entry, name] : std::initializer_list<std::pair<Action*, const char*>>{
             {&s.frm_Formatting, "frm_Formatting"},
             {&s.frm_MultiSort, "frm_MultiSort"},
         })
        Fill(*entry, Recorder(name));
    Fill(s.frm_New, Action(NewWorksheet));
    Fill(s.frm_CommentHyperlink, Action(CommentDialog));
}

} // namespace qelWorkbench::fakes
