#include "qelTavrin3/Windows.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/frm_About.h"
#include "qelTavrin3/frm_Splash.h"
#include "qelTavrin3/frm_Toolbar.h"

namespace qelTavrin3 {

namespace {

template <class Window> void ShowWindowModally(const char* procedure) {
    try {
        Window window(HostWindow());
        ShowModal(window);
    } catch (...) {
        HandOver(procedure);
    }
}

} // namespace

void RegisterWindows(ServiceTable& table) {
    table.frm_About = [] { ShowWindowModally<frm_About>("frm_About.Show"); };
    table.frm_Splash = [] { ShowWindowModally<frm_Splash>("frm_Splash.Show"); };
    table.frm_Toolbar = [] { ShowWindowModally<frm_Toolbar>("frm_Toolbar.Show"); };
}

} // namespace qelTavrin3
