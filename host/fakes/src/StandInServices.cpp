// Stand-ins for the entries of qelTavrin3's service table that no landed
// library fills: the template and flow-down dialogs and the worksheet dialogs.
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

} // namespace

void InstallStandInServices() {
    qelTavrin3::ServiceTable& s = Services();
    // The flow-down and worksheet dialogs.
    for (auto& [entry, name] : std::initializer_list<std::pair<Action*, const char*>>{
             {&s.frm_AffinityFlowDown, "frm_AffinityFlowDown"},
             {&s.frm_MultiSort, "frm_MultiSort"},
         })
        Fill(*entry, Recorder(name));
}

} // namespace qelWorkbench::fakes
