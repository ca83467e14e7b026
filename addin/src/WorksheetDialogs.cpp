/*
 * Fills the service table's entries for the four worksheet dialogs, so that other code opens one
 * by calling its entry; each function goes through ShowForm and builds nothing before that call.
 */
#include "qelTavrin3/WorksheetDialogs.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/frm_MultiSort.h"
#include "qelTavrin3/frm_CommentHyperlink.h"
#include "qelTavrin3/frm_Formatting.h"
#include "qelTavrin3/frm_New.h"

namespace qelTavrin3 {

void RegisterWorksheetDialogs(ServiceTable& table) {
    table.frm_New = [] { ShowForm<frm_New>("frm_New.Show"); };
    table.frm_MultiSort = [] { ShowForm<frm_MultiSort>("frm_MultiSort.Show"); };
    table.frm_CommentHyperlink = [] { ShowForm<frm_CommentHyperlink>("frm_CommentHyperlink.Show"); };
    table.frm_Formatting = [] { ShowForm<frm_Formatting>("frm_Formatting.Show"); };
}

} // namespace qelTavrin3
