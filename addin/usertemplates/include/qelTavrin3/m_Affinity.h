// The affinity flow-down without a window: an affinity diagram read from its
// shapes into an affinity document, and chosen texts of it written into a new
// or an existing method worksheet. The dialog frm_AffinityFlowDown shows the
// document as a tree and runs the export.
//
// Reading never writes into the diagram. An export that cannot write every
// text (the overwrite declined, a destination full) writes none; a new
// worksheet it had made is removed again.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qelTavrinObjects3/Affinity.h"

#include "qel/sheet/sheet.h"
#include "qel/xml.h"

#include <memory>
#include <string>
#include <vector>

namespace qelTavrin3::m_Affinity {

// True when a shape of `ws` is named exactly "Heading".
bool ProblemStatementExists(qelxl::Worksheet& ws);
// The shapes named "G_" n (n a whole number).
long GetNumberofGroups(qelxl::Worksheet& ws);
// The shapes named "G_" n "#" m.
short GetNumberofIdeasinGroup(qelxl::Worksheet& ws, short n);

// Fills `af` from the diagram on `ws` and hands back, in `doc`, a new
// document holding it under "qelAffinity". A missing title box, group, frame
// or idea shape, or a date box that holds no date, is reported; what was
// read by then stays in `af` and `doc` is left as it was.
void CreateXMLfromWorksheet(qelxl::Worksheet& ws, std::unique_ptr<qelXML3::XMLDocument>& doc,
                            qelTavrinObjects3::cAF& af);

// A method worksheet of an open workbook that an export may append to.
struct ExistingWorksheet {
    std::string text; // workbook name, "!", worksheet name
    WorksheetType kind;
};
// Every AHP, QFD, Pugh, TOPSIS and Qel worksheet of every open workbook, in
// the application's order.
std::vector<ExistingWorksheet> ExistingWorksheets(qelxl::Application& app);

// What Export asks for.
struct ExportRequest {
    std::vector<std::string> texts; // in tree order, at least one
    bool rows = true;               // Whats, Criteria or Items; else Hows or Options
    bool newWorksheet = true;
    // A new worksheet: its kind ("AHP (Importance)", "QFD", "Pugh", "TOPSIS",
    // "QEL"), the catalogue key of a user template ("Template_" n) when one
    // was chosen, its name and the Overwrite box.
    std::string type;
    std::string templateKey;
    std::string name;
    bool overwrite = false;
    // An existing worksheet: as ExistingWorksheet::text.
    std::string existing;
};

enum class Outcome {
    Exported,    // the destination is the current worksheet
    RefusedName, // refused with a message; the name wants correcting
    NotExported, // declined, failed or full: every worksheet as before
};

// Export from the affinity diagram `affinity`.
Outcome Export(qelxl::Worksheet& affinity, const ExportRequest& request);

} // namespace qelTavrin3::m_Affinity
