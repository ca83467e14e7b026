// The importance entries of the library's service table.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/frm_CriterionImportanceOptions.h"
#include "qelTavrin3/frm_ImportanceCheckQuick.h"
#include "qelTavrin3/frm_NextImportance.h"
#include "qelTavrin3/m_Importance.h"

#include "importance_internal.h"

namespace qelTavrin3::m_Importance {

// Sets the importance entries and leaves the rest of the table alone. The row operations are
// entered directly. The forms go in as lambdas without captures, so registering shows nothing:
// ShowForm runs when an entry is called, with the text naming that form.
void RegisterServices(ServiceTable& table) {
    table.InsertImportanceRow = InsertImportanceRow;
    table.DeleteImportanceRow = DeleteImportanceRow;
    table.frm_CriterionImportanceOptions = [] {
        ShowForm<frm_CriterionImportanceOptions>("frm_CriterionImportanceOptions.Show");
    };
    table.frm_ImportanceCheckQuick = [] {
        ShowForm<frm_ImportanceCheckQuick>("frm_ImportanceCheckQuick.Show");
    };
    table.frm_NextImportance = [] { ShowForm<frm_NextImportance>("frm_NextImportance.Show"); };
}

} // namespace qelTavrin3::m_Importance
