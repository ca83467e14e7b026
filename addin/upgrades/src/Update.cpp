// The version check in front of every typed command and the helpers the
// upgrades share.
#include "qelTavrin3/m_Update.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "upgrade_internal.h"

#include "common/EntryTrap.h"
#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/variant.h"

namespace qelTavrin3::m_Update {

namespace detail {

// The owner's text lives in the box named TB_Name, the one place where box and field names differ.
// WriteTitleBlock uses the same pairing, so the two must change together or a copied header lands
// in the wrong boxes.
TitleBlock ReadTitleBlock(qelxl::Worksheet& ws) {
    qelxl::Shapes& shapes = ws.Shapes();
    TitleBlock t;
    t.project = shapes.TextBoxes("TB_Project").TextFrame.Text;
    t.owner = shapes.TextBoxes("TB_Name").TextFrame.Text;
    t.title = shapes.TextBoxes("TB_Title").TextFrame.Text;
    return t;
}

void WriteTitleBlock(qelxl::Worksheet& ws, const TitleBlock& titles) {
    qelxl::Shapes& shapes = ws.Shapes();
    shapes.TextBoxes("TB_Project").TextFrame.SetText(titles.project);
    shapes.TextBoxes("TB_Name").TextFrame.SetText(titles.owner);
    shapes.TextBoxes("TB_Title").TextFrame.SetText(titles.title);
}

std::string Text(qelxl::Worksheet& ws, long row, long column) {
    return qel::CStr(ws.Cells(row, column).Value());
}

double Number(qelxl::Worksheet& ws, long row, long column) {
    return qel::CDbl(ws.Cells(row, column).Value());
}

// Raises error 9 for zero or a negative count and returns 1 or more unchanged.
long AtLeastOne(long count) {
    if (count < 1) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return count;
}

// An empty cell reads as 0 in Number and so ends in error 9, while text that is no number has
// already failed there with error 13.
long Count(qelxl::Worksheet& ws, long row, long column) {
    return AtLeastOne(qel::CheckedLong(Number(ws, row, column)));
}

// The index counts from 0 and the comparison is case-sensitive: with the symbols "+", "S", "-" the
// value "-" gives 2 and "s" gives nothing. If two symbols are equal, the earlier index wins.
std::optional<std::size_t> SymbolIndex(const std::string& value, const std::array<std::string, 3>& symbols) {
    for (std::size_t k = 0; k < symbols.size(); ++k)
        if (!symbols[k].empty() && value == symbols[k]) return k;
    return std::nullopt;
}

bool CreateInNewWorkbook(WorksheetType kind, const std::string& name) {
    return m_Interface::CreateTavrinWorksheet(kind, name, true, false) == m_Interface::Creation::Created;
}

void SetScreenUpdating(bool on) {
    qelTavrin3::detail::App().SetScreenUpdating(on);
}

// On success nothing is switched back here, so an upgrade that turns off screen updating must turn
// it on itself before it returns.
void Guarded(std::string_view procedure, const std::function<void()>& upgrade) {
    try {
        upgrade();
    } catch (...) {
        // Without an application there is nothing to switch, but the failure is still reported
        // below. HandOver is called inside the handler, while the exception is still the current
        // one.
        if (qelxl::Application* app = State().ExcelInstance) {
            app->SetScreenUpdating(true);
            app->SetEnableEvents(true);
        }
        HandOver("m_Update." + std::string(procedure));
    }
}

} // namespace detail

namespace {

constexpr int kWarning = qel::vbExclamation;
constexpr const char* kTitle = "Tavrin Warning";

// Only Yes returns true. Any other answer brings a second box with just an OK button before the
// refusal is returned.
bool Agreed(const std::string& question) {
    if (qel::MsgBox(question, qel::vbYesNo | kWarning, kTitle) == qel::vbYes) return true;
    qel::MsgBox("You will not be able to work with this worksheet in this version of Tavrin.",
                qel::vbOKOnly | kWarning, kTitle);
    return false;
}

std::string Replaced(const char* kind) {
    return std::string("This ") + kind +
           " worksheet has been replaced with a new worksheet called AHP/Importance.\nPress Yes to copy the "
           "information to a new AHP/Importance worksheet.";
}

} // namespace

bool NameExists(const std::string& text, qelxl::Worksheet* ws) {
    return qelcommon::m_Update::NameExists(text, ws, HandOver);
}

VersionType GetVersion(qelxl::Worksheet* ws) {
    return qelcommon::m_Update::GetVersion(ws, HandOver);
}

VersionType VersionStringtoVersionType(const std::string& stamp) {
    return qelcommon::m_Update::VersionStringtoVersionType(stamp, HandOver);
}

// Returns whether the command may go on. The result starts as true, so a failure before any No is
// reported but does not block the command.
bool CheckForOlderVerion() {
    bool result = true;
    qelcommon::Trapped(HandOver, "m_Update.CheckForOlderVerion", [&] {
        const VersionType v = GetVersion(State().ExcelWorksheet);
        // Only the first two parts of the stamp count, compared as text: "3.1.120" gives "3.1". An
        // updated sheet stamped 3.10.395 gives "3.10", which matches no branch and is left alone.
        const std::string key = v.Major + "." + v.Minor;
        if (key == "2.5" || key == "2.6") {
            if (Agreed("This worksheet was created in a previous version of Tavrin\nand needs to be updated "
                       "(a new "
                       "worksheet will be created).\n\nPress Yes to continue."))
                UpdateWorksheet();
            else
                result = false;
        } else if (key == "3.0" || key == "3.1" || key == "3.2") {
            // These releases are updated in place without a question, so the result stays true.
            // Other kinds, such as a Pugh matrix stamped 3.0.0, pass without a box.
            const WorksheetType type = m_Interface::GetWorksheetType();
            if (type == qelQFD || type == qelQELMatrix) {
                qel::MsgBox("Updating worksheet from Tavrin version " + key + " to " +
                                std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + ".",
                            qel::vbOKOnly | kWarning, kTitle);
                if (type == qelQFD)
                    UpdateQFD3Worksheet();
                else
                    UpdateQEL3Worksheet();
            }
        }
        // The retired importance kinds are replaced whatever their release.
        const WorksheetType type = m_Interface::GetWorksheetType();
        // The kind is read again after the branches above, because an update may have made another
        // worksheet the current one.
        if (type == qelCriterionImportance || type == qelWhatImportance) {
            // The same number picks the wording of the question and tells
            // UpdateImportanceWorksheet which kind it converts: 1 for What Importance, 0 for
            // Criterion Importance.
            long oldKind = type == qelWhatImportance ? 1 : 0;
            result = Agreed(Replaced(oldKind ? "What Importance" : "Criterion Importance"));
            if (result) UpdateImportanceWorksheet(oldKind);
        }
    });
    return result;
}

// Chooses the rebuild by the kind word in A3, compared exactly, so "qfd" starts none.
void UpdateWorksheet() {
    qelcommon::Trapped(HandOver, "m_Update.UpdateWorksheet", [&] {
        const qel::Variant kind = qelTavrin3::detail::Sheet().Range("A3").Value();
        // An empty or numeric A3 ends here without an error, before AsString is called.
        if (!kind.IsString()) return;
        if (kind.AsString() == "QFD")
            UpdateQFDWorksheet();
        else if (kind.AsString() == "TO")
            UpdateQELWorksheet();
        else if (kind.AsString() == "Pugh")
            UpdatePughWorksheet();
    });
}

void RegisterServices(ServiceTable& table) {
    table.CheckForOlderVerion = CheckForOlderVerion;
}

} // namespace qelTavrin3::m_Update
