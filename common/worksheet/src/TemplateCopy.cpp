/*
 * Copies a template sheet from the open add-in workbook to before the first sheet of a new or the
 * active workbook, then gives it its name and the add-in's 56 palette colours. A failure is handed
 * to the reporter and comes back as nullptr.
 */
#include "common/TemplateCopy.h"

#include "common/ErrorReporting.h"

#include "qel/error.h"

#include <string>

namespace qelcommon::m_Interface {

namespace {
constexpr std::string_view kAddinName = "qelTavrin.xla";
}

qelxl::Worksheet* CopyTemplate(qelxl::Application& app, std::string_view newName,
                               std::string_view templateName, bool newWorkbook, bool overwrite,
                               std::string_view library, ErrorReporter& reporter) {
    qelxl::Workbook* created = nullptr;
    qelxl::Worksheet* copy = nullptr;
    try {
        qelxl::Workbook& addin = app.GetWorkbooks().Item(kAddinName);
        qelxl::Worksheet& source = addin.Worksheets().Item(templateName);
        // `created` is set as soon as the workbook exists, so the handler can close it even if the
        // copy itself fails.
        qelxl::Workbook& target = newWorkbook ? *(created = &app.GetWorkbooks().Add()) : app.ActiveWorkbook();
        {
            QuietAlerts quiet(app);
            source.Copy(&target.Worksheets().Item(1));
        }
        copy = &target.ActiveSheet();
        if (overwrite && !newWorkbook) {
            // The old sheet goes before SetName, since two sheets of one workbook cannot share a
            // name.
            qelxl::Worksheet* replaced = target.Worksheets().Find(newName);
            if (replaced && replaced != copy) {
                QuietAlerts quiet(app);
                replaced->Delete();
            }
        }
        copy->SetName(newName);
        for (long i = 1; i <= 56; ++i)
            target.SetColors(i, addin.Colors(i));
        return copy;
    } catch (...) {
        // Taken first, because the clean-up below can raise errors of its own.
        qel::Error error = qel::CurrentError();
        try {
            QuietAlerts quiet(app);
            if (created)
                created->Close(false);
            else if (copy && !copy->Deleted())
                copy->Delete();
        } catch (...) {
            // The error being reported is the one that matters.
        }
        reporter.HandOver(std::string(library) + ".m_Interface.CopyTemplate", error);
        return nullptr;
    }
}

} // namespace qelcommon::m_Interface
