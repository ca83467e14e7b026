/*
 * Fills the about, splash and toolbar entries of the service table with functions that each open
 * one window through ShowForm when called.
 */
#include "qelTavrin3/Windows.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/frm_About.h"
#include "qelTavrin3/frm_Splash.h"
#include "qelTavrin3/frm_Toolbar.h"

namespace qelTavrin3 {

void RegisterWindows(ServiceTable& table) {
    table.frm_About = [] { ShowForm<frm_About>("frm_About.Show"); };
    table.frm_Splash = [] { ShowForm<frm_Splash>("frm_Splash.Show"); };
    table.frm_Toolbar = [] { ShowForm<frm_Toolbar>("frm_Toolbar.Show"); };
}

} // namespace qelTavrin3
