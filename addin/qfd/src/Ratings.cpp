// Validation and number format of the six rating columns (Importance, Current
// and Planned Internal Importance, the three competitor importances) and the
// number format of the Technical Importance row.
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/rounding.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/trail.h"

#include <algorithm>
#include <vector>

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace {

// One entry of the table in FormatRatings. `lower` is text because it serves as the validation
// bound, as part of the message and as the test for whether 0 is allowed.
struct RatingRange {
    qelxl::Range cells;
    const char* name;  // in the messages
    const char* lower; // of the range mode
    std::string list;  // of the list mode
    bool roundingErrorsIgnored;
};

// Mode 1 accepts any decimal from `lower` to 5; any other mode offers the list.
void Validate(const RatingRange& r, long mode) {
    qelxl::RangeValidation validation = r.cells.Validation();
    // Adding a rule to cells that already have one fails in the spreadsheet, so the old one goes
    // first.
    validation.Delete();
    const std::string name = r.name;
    std::string message;
    if (mode == 1) {
        validation.Add(qelxl::xlValidateDecimal, qelxl::xlValidAlertStop, qelxl::xlBetween, r.lower, "5");
        message = name + " must be greater than or equal to " + r.lower + " and less than or equal to 5.";
    } else {
        validation.Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, r.list);
        message = name + (std::string(r.lower) == "0" ? " must be 0, 1, 2, 3, 4, or 5." : " must be 1, 2, 3, 4, or 5.") +
                  "  Select from in-cell drop-down list.";
    }
    qelxl::Validation& rule = validation.Rule();
    // The message differs by mode, but a blank is not exempt from the rule in either.
    rule.IgnoreBlank = false;
    rule.InCellDropdown = mode != 1;
    rule.InputTitle = "";
    rule.ErrorTitle = "Importance Error";
    rule.InputMessage = "";
    rule.ErrorMessage = message;
    rule.ShowInput = true;
    rule.ShowError = true;
}

// A rating written back as a 16-bit whole number, halves to even; an empty
// cell stays empty. Text that is no number raises 13, numbers beyond 16 bits 6.
void RoundRating(const qelxl::Range& cell) {
    qel::Variant value = cell.Value();
    // Leaves before the conversion, which an empty text would fail.
    if (qel::CStr(value).empty()) return;
    // 2.5 becomes 2 and 3.5 becomes 4. A formula in the cell is replaced by its rounded value.
    cell.SetValue(static_cast<double>(qel::CheckedInt(qel::CDbl(value))));
}

} // namespace

namespace detail {

// Mode 0 means whole numbers picked from a list, mode 1 decimals; other modes change nothing.
// Validation checks only what is typed later, so mode 0 also rounds the ratings already present.
// Going back to mode 1 does not restore their decimals.
void FormatRatings(qelxl::Worksheet& ws, const Layout& l, long mode, long decimalPlaces, const std::string& sep) {
    if (mode != 0 && mode != 1) return;
    auto column = [&](long c) { return Cells(ws, Layout::kFirstWhatRow, c, l.LastWhatRow(), c); };
    // With ";" as separator this gives "1;2;3;4;5".
    std::string digits;
    for (const char* d : {"1", "2", "3", "4", "5"})
        digits += (digits.empty() ? "" : sep) + std::string(d);
    // The three competitor columns become one range of several areas, so they share one rule and
    // one message.
    std::vector<qelxl::Area> competitors;
    for (long n = 1; n <= 3; ++n)
        competitors.push_back(column(l.CompetitorImportanceColumn(n)).AreaList().front());
    const RatingRange ranges[] = {
        {column(Layout::kImportanceColumn), "Importance", "0", "0,1,2,3,4,5", false},
        {column(l.CurrentImportanceColumn()), "Current Internal Importance", "1", "1,2,3,4,5", true},
        {column(l.PlannedImportanceColumn()), "Planned Internal Importance", "1", "1,2,3,4,5", false},
        {qelxl::Range(ws, competitors), "Competitor Importance", "1", digits, false},
    };
    // Places outside 0 to 6 give FormatDec's empty text, as any such number does.
    const int places = static_cast<int>(std::clamp(decimalPlaces, -1L, 7L));
    // Mode 0 ignores decimalPlaces. The clamp above keeps a huge count from changing value in the
    // cast to int, while -1 and 7 still lie outside 0 to 6.
    const std::string format = mode == 1 ? m_Interface::FormatDec(places) : std::string("0");
    for (const RatingRange& r : ranges) {
        Validate(r, mode);
        if (mode == 0)
            for (long i = 1; i <= l.W; ++i)
                for (const qelxl::Range& part : r.cells.Areas()) {
                    // Row i is counted within the area, so 1 is the first What. Indexing the whole
                    // range would address only its first area, hence the loop over Areas.
                    qelxl::Range cell = part.Cells(i, 1);
                    // For Current Internal Importance an entry that cannot be rounded stays as it
                    // is and the loop goes on. In the other columns the error ends the procedure,
                    // with the columns handled before it already changed.
                    if (r.roundingErrorsIgnored)
                        qel::ResumeNext([&] { RoundRating(cell); });
                    else
                        RoundRating(cell);
                }
        r.cells.SetNumberFormat(format);
    }
    // This row gets the number format only, with no validation and no rounding.
    Cells(ws, l.TechnicalImportanceRow(), Layout::kFirstHowColumn, l.TechnicalImportanceRow(), l.LastHowColumn())
        .SetNumberFormat(format);
}

} // namespace detail

void SetQFDImportanceNumberFormat(qelxl::Worksheet& ws, const Layout& l, long mode, long decimalPlaces) {
    qelcommon::Trapped(HandOver, "m_QFD.SetQFDImportanceNumberFormat", [&] {
        // Read inside the trap so that a failure here is reported under the same procedure name.
        const std::string sep = m_Interface::GetListSeparator();
        FormatRatings(ws, l, mode, decimalPlaces, sep);
    });
}

// For callers without a sheet at hand. ReadLayout raises on a missing count before any cell is
// changed.
void SetQFDImportanceNumberFormat(long mode, long decimalPlaces) {
    OnCurrent("m_QFD.SetQFDImportanceNumberFormat", [&](qelxl::Worksheet& ws) {
        SetQFDImportanceNumberFormat(ws, ReadLayout(ws), mode, decimalPlaces);
    });
}

} // namespace qelTavrin3::m_QFD
