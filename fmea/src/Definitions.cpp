// The rating scales the definitions dialog shows, read from the add-in
// workbook's sheet "Settings".
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/addinbook.h"
#include "qel/variant.h"

namespace qelFMEA::m_Interface {

namespace {

// Ten rows of one scale: label, description and rank from column `column` on.
void ReadScale(qelxl::Worksheet& settings, long column, DefinitionTable& table) {
    // Emptied first, so that loading again gives ten entries and not twenty.
    table.clear();
    for (long k = 1; k <= 10; ++k) {
        Definition& d = table.emplace_back();
        // Row 7 + k runs from 8 to 17. The rank is kept as text like the other two, so a reader
        // that wants to calculate with it must convert it.
        d.label = qel::CStr(settings.Cells(7 + k, column).Value());
        d.description = qel::CStr(settings.Cells(7 + k, column + 1).Value());
        d.rank = qel::CStr(settings.Cells(7 + k, column + 2).Value());
    }
}

} // namespace

void LoadFMEADefinitions(qelxl::Application* app, DefinitionTable& severity, DefinitionTable& occurrence,
                         DefinitionTable& detectability) {
    qelcommon::Trapped(HandOver, "m_Interface.LoadFMEADefinitions", [&] {
        // Tested inside the trap and before any table is cleared, so without an application the
        // tables keep their contents.
        if (!app) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        qelxl::Worksheet& settings = app->Workbooks()
                                         .Item(qel::addinbook::kAddinName)
                                         .Worksheets()
                                         .Item(qel::addinbook::kSettingsSheet);
        // Each scale takes three adjacent columns: 2 to 4, 8 to 10 and 14 to 16.
        ReadScale(settings, 2, severity);
        ReadScale(settings, 8, occurrence);
        ReadScale(settings, 14, detectability);
    });
}

void LoadFMEADefinitions(DefinitionTable& severity, DefinitionTable& occurrence,
                         DefinitionTable& detectability) {
    // Passes the shared application pointer on unchecked, as the overload above tests it for null.
    LoadFMEADefinitions(State().ExcelInstance, severity, occurrence, detectability);
}

} // namespace qelFMEA::m_Interface
