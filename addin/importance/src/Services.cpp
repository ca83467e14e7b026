// The importance entries of the library's service table.
#include "qelTavrin3/m_Importance.h"

namespace qelTavrin3::m_Importance {

void RegisterServices(ServiceTable& table) {
    table.InsertImportanceRow = InsertImportanceRow;
    table.DeleteImportanceRow = DeleteImportanceRow;
}

} // namespace qelTavrin3::m_Importance
