/*
 * Carries the importance worksheet's options between the sheet and the options dialog's model. The
 * sheet itself is the store: column visibility holds the view options, a defined name the scale,
 * and m_Interface settings the rest. ReadImportanceOptions turns these into an ImportanceOptions.
 * On the way back the caller runs CheckCustomScale first, so that it can withhold a refused scale
 * before ApplyImportanceOptions writes everything out.
 */
#include "qelTavrin3/ImportanceOptions.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/ImportanceMaths.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"

#include "importance_internal.h"

#include "qel/sheet/sheet.h"
#include "qel/trail.h"

namespace qelTavrin3 {

using m_Importance::Layout;
using m_Importance::detail::Cells;
using m_Importance::detail::Sheet;

namespace {

// Compared as whole texts when read back, so the same numbers in another order or spacing go
// through CheckScale as a custom scale.
constexpr const char* kQEL = "10;5;1";
constexpr const char* kSaaty = "9;8;7;6;5;4;3;2;1";

// Stores the scale as a text constant: 10;5;1 becomes the formula ="10;5;1". The delete runs under
// ResumeNext, so that a sheet without the name still gets one.
void WriteScale(qelxl::Worksheet& ws, const std::string& scale) {
    qel::ResumeNext([&] { ws.Names().Item("qelImportanceScale").Delete(); });
    ws.Names().Add("qelImportanceScale", "=\"" + scale + "\"", false);
}

} // namespace

ImportanceOptions ReadImportanceOptions() {
    ImportanceOptions o;
    const Layout l = m_Importance::detail::ReadLayout();
    qelxl::Worksheet& ws = Sheet();
    o.rowTotal = !ws.Columns(l.RowTotalColumn()).Hidden();
    o.relativeImportance = !ws.Columns(l.RelativeImportanceColumn()).Hidden();
    // This column answers for the QFD importance column too, since both are hidden and shown
    // together on Apply.
    o.scaledImportance = !ws.Columns(l.ScaledImportanceColumn()).Hidden();
    o.matrixElements = !ws.Columns(Layout::kFirstMatrixColumn).Hidden();
    const std::string s = m_Interface::GetImportanceScale();
    if (s == kQEL || s.empty()) {
        o.scale = ImportanceOptions::Scale::QEL;
    } else if (s == kSaaty) {
        o.scale = ImportanceOptions::Scale::Saaty;
    } else {
        // CheckScale gets a copy, so that s stays exactly as the sheet stores it.
        std::string copy = s, message;
        bool valid = false;
        m_Importance::CheckScale(copy, message, valid);
        o.scale = valid ? ImportanceOptions::Scale::Custom : ImportanceOptions::Scale::None;
        // Kept in the box, so that Apply stores it again rather than refusing an empty one.
        if (valid) o.customScale = s;
    }
    o.forcedConsistency = m_Interface::GetForcedConsistency();
    const long places = m_Interface::GetDecPlaces();
    // The form lists 0 to 6 places; a stored 7 or -1 falls back to 2.
    o.decPlaces = places >= 0 && places <= 6 ? static_cast<int>(places) : 2;
    return o;
}

// Gives the refusal message, or nothing when the scale passes or is not custom. The check works on
// the caller's own customScale, so the caller should go on with that text afterwards.
std::optional<std::string> CheckCustomScale(ImportanceOptions& options) {
    if (options.scale != ImportanceOptions::Scale::Custom) return std::nullopt;
    std::string message;
    bool valid = false;
    m_Importance::CheckScale(options.customScale, message, valid);
    if (valid) return std::nullopt;
    return message;
}

// An empty choices.forcedConsistency leaves both the stored setting and remembered untouched;
// otherwise remembered follows what was just stored.
void ApplyImportanceOptions(const ImportanceOptions& o, const ImportanceApplyChoices& choices, bool& remembered) {
    const Layout l = m_Importance::detail::ReadLayout();
    {
        m_Interface::EditBracket bracket;
        qelxl::Worksheet& ws = Sheet();
        m_Importance::detail::FaultPoint("options");
        ws.Columns(l.RowTotalColumn()).SetHidden(!o.rowTotal);
        ws.Columns(l.RelativeImportanceColumn()).SetHidden(!o.relativeImportance);
        Cells(ws, 1, l.ScaledImportanceColumn(), 1, l.QFDImportanceColumn())
            .EntireColumn()
            .SetHidden(!o.scaledImportance);
        Cells(ws, Layout::kTextHeadingRow, Layout::kFirstMatrixColumn, Layout::kTextHeadingRow,
              l.LastMatrixColumn())
            .EntireColumn()
            .SetHidden(!o.matrixElements);
        // Without storeScale, or with Scale::None, the name on the sheet keeps its old scale.
        if (choices.storeScale) {
            switch (o.scale) {
            case ImportanceOptions::Scale::QEL:
                WriteScale(ws, kQEL);
                break;
            case ImportanceOptions::Scale::Saaty:
                WriteScale(ws, kSaaty);
                break;
            case ImportanceOptions::Scale::Custom:
                WriteScale(ws, o.customScale);
                break;
            case ImportanceOptions::Scale::None:
                break;
            }
        }
        if (choices.forcedConsistency) {
            m_Interface::SetForcedConsistency(*choices.forcedConsistency);
            remembered = *choices.forcedConsistency;
        }
        const std::string format = m_Interface::FormatDec(o.decPlaces);
        // Covers the item rows only, so the headings above them keep their formats.
        auto results = [&](long column) { return Cells(ws, l.ItemRow(1), column, l.LastItemRow(), column); };
        results(l.RowTotalColumn()).SetNumberFormat(format);
        // Shares are fractions: the percent sign shows 0.25 as 25 percent.
        results(l.RelativeImportanceColumn()).SetNumberFormat(format + "%");
        results(l.ScaledImportanceColumn()).SetNumberFormat(format);
        m_Interface::SetDecPlaces(o.decPlaces);
        bracket.finish();
    }
    // The formatting pass gets a bracket of its own, opened after the first one is finished and
    // destroyed.
    m_Interface::EditBracket bracket;
    m_Importance::FormatWhatImportanceMatrix();
    bracket.finish();
}

} // namespace qelTavrin3
