// Risk colouring: the RPN and RRL cells of every FMEA row filled by one of
// three modes (absolute RPN thresholds, action thresholds on the ratings, a
// severity-by-occurrence matrix), the base fills put back, and the
// digits-only filter of the options dialog's threshold boxes.
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/sheet/rangeformat.h"
#include "qel/variant.h"

#include <cmath>
#include <locale>
#include <optional>

namespace qelFMEA::m_Interface {

using namespace detail;

namespace {

constexpr long kWhite = 16777215;
// No real colour is negative, so this can stand in a list of fills for a row that Fill must skip.
constexpr long kUnchanged = -1;

// The header row and one rating set's columns, each name looked up once.
struct SetColumns {
    long headerRow = 0;
    Layout::Set columns;
};

SetColumns ReadSet(qelxl::Worksheet& ws, long set) {
    namespace n = names;
    // Any number but 2 selects the first set; a caller that wants other numbers refused has to
    // test before calling.
    const bool second = set == 2;
    auto column = [&](const char* name) { return LayoutColumn(ws, name); };
    SetColumns s;
    s.headerRow = LayoutRow(ws, n::HeaderRow);
    // The values are matched to the fields of Layout::Set by position, so this order must follow
    // the declaration there.
    s.columns = {column(second ? n::SeverityCol2 : n::SeverityCol1),
                 column(second ? n::OccurenceCol2 : n::OccurenceCol1),
                 column(second ? n::DetectabilityCol2 : n::DetectabilityCol1),
                 column(second ? n::RPNCol2 : n::RPNCol1), column(second ? n::RRLCol2 : n::RRLCol1)};
    return s;
}

long RowsOf(qelxl::Worksheet& ws) {
    long n = GetNumberofRows(ws);
    // Stops before a range is built from the count. With a header in row 9 and a count of 0 the
    // range would run from row 10 back to row 9 and take in the header.
    if (n < 1) qel::Raise(1004, "qelFMEA", "The worksheet's FMEA row count (qelNumberofRows) is missing.");
    return n;
}

// A cell read as a number as the runtime converts it (empty 0, a numeric
// text its value); nothing for other texts and error values.
std::optional<double> Number(const qel::Variant& v) {
    // The error test and the text test come before the conversion, so that half-typed entries give
    // nothing instead of ending the whole pass.
    if (v.IsError() || (v.IsString() && !qel::IsNumeric(v))) return std::nullopt;
    return qel::CDbl(v);
}

// A rating read as a 16-bit whole number (halves to even); nothing when it
// is no number or beyond 16 bits.
std::optional<long> Rating(const qel::Variant& v) {
    std::optional<double> x = Number(v);
    if (!x) return std::nullopt;
    try {
        // 8.5 becomes 8 and 9.5 becomes 10; 40000 does not fit 16 bits, throws, and counts as no
        // rating.
        return qel::CheckedInt(*x);
    } catch (const qel::Error&) {
        return std::nullopt;
    }
}

// Reads the whole column in one call. Row first + i of the sheet is element [i][0] of the result.
qelxl::Grid Column(qelxl::Worksheet& ws, long first, long last, long column) {
    return Cells(ws, first, column, last, column).Values();
}

// Fills column `column` of rows first.. by `fills`, one call per run of equal colours.
void Fill(qelxl::Worksheet& ws, long first, long column, const std::vector<long>& fills) {
    const long n = static_cast<long>(fills.size());
    // With first = 10 and fills 255, 255, -1, 65280, rows 10 and 11 are filled in one call, row 12
    // is skipped and row 13 gets a call of its own.
    for (long i = 0; i < n;) {
        long j = i + 1;
        while (j < n && fills[static_cast<size_t>(j)] == fills[static_cast<size_t>(i)])
            ++j;
        if (fills[static_cast<size_t>(i)] != kUnchanged)
            Cells(ws, first + i, column, first + j - 1, column)
                .Interior()
                .SetColor(fills[static_cast<size_t>(i)]);
        i = j;
    }
}

// The colours of the severity-by-occurrence matrix (GetSeverityOccurrenceMatrix).
void ReadMatrix(qelxl::Worksheet& ws, SeverityOccurrenceMatrix& m) {
    // Ratings start at 1 and subscripts at 0, so ratings (1, 1) lie in m[0][0]. Each of the 100
    // cells costs one name look-up.
    for (long s = 1; s <= 10; ++s)
        for (long o = 1; o <= 10; ++o)
            m[static_cast<size_t>(s - 1)][static_cast<size_t>(o - 1)] = GetRPNColor(ws, s, o);
}

// One colouring pass over one rating set (FormatRPNColors).
void Colour(qelxl::Worksheet& ws, const RPNColoring& c) {
    using enum RPNColorMode;
    const SetColumns s = ReadSet(ws, c.set);
    const long n = RowsOf(ws);
    // A header in row 9 and 20 FMEA rows give rows 10 to 29.
    const long first = s.headerRow + 1, last = s.headerRow + n;
    const qelxl::Grid rpn = Column(ws, first, last, s.columns.rpn);
    qelxl::Grid severity, occurrence, detectability;
    // In the RPN mode these three grids stay empty and must not be indexed.
    if (c.mode == ActionThresholds || c.mode == SeverityOccurrence) {
        severity = Column(ws, first, last, s.columns.severity);
        occurrence = Column(ws, first, last, s.columns.occurrence);
        detectability = Column(ws, first, last, s.columns.detectability);
    }
    SeverityOccurrenceMatrix matrix{};
    if (c.mode == SeverityOccurrence) ReadMatrix(ws, matrix);

    // A row whose numbers cannot be read is filled white, as unrated, and
    // the pass goes on: the user may still be typing into it.
    std::vector<long> fills(static_cast<size_t>(n), kUnchanged);
    for (size_t i = 0; i < fills.size(); ++i) {
        // Read in every mode: a row with an unreadable RPN turns white even when its ratings are
        // good.
        std::optional<double> value = Number(rpn[i][0]);
        long& fill = fills[i];
        // Both bounds belong to their colour. With 100 and 600, an RPN of 100 is low, 101 medium
        // and 600 high. The low test comes first and wins should the bounds overlap. An empty cell
        // counts as 0.
        if (c.mode == RPNThresholds) {
            if (!value)
                fill = kWhite;
            else if (*value <= c.lowValue)
                fill = c.lowColor;
            else if (*value >= c.highValue)
                fill = c.highColor;
            else
                fill = c.mediumColor;
        } else if (c.mode == ActionThresholds) {
            std::optional<long> S = Rating(severity[i][0]), O = Rating(occurrence[i][0]),
                                D = Rating(detectability[i][0]);
            // Set before the continue below, so white covers both the unreadable row and the row
            // that reaches no threshold.
            fill = kWhite;
            if (!value || !S || !O || !D) continue;
            // The thresholds may be fractions, so the comparison is made in double: 6.5 excludes a
            // rating of 6 and admits 7.
            const double sev = static_cast<double>(*S), occ = static_cast<double>(*O),
                         det = static_cast<double>(*D);
            // The first match decides. With high 9, medium 6 and 5, low 7: severity 9 is high
            // whatever the rest; occurrence 6 with severity 5 is medium; severity 4, occurrence
            // 10, detectability 7 is low, and with detectability 6 stays white.
            if (sev >= c.highValue)
                fill = c.highColor;
            else if (occ >= c.mediumValue1 && sev >= c.mediumValue2)
                fill = c.mediumColor;
            else if (det >= c.lowValue)
                fill = c.lowColor;
        } else if (c.mode == SeverityOccurrence) {
            std::optional<long> S = Rating(severity[i][0]), O = Rating(occurrence[i][0]);
            fill = kWhite;
            // The range test guards the subscripts; an empty rating reads as 0 and would otherwise
            // index before the array.
            if (value && S && O && *S >= 1 && *S <= 10 && *O >= 1 && *O <= 10)
                fill = matrix[static_cast<size_t>(*S - 1)][static_cast<size_t>(*O - 1)];
        }
    }
    // All reading and deciding is done by now, so a failure up to this point leaves the old fills
    // in place.
    FaultPoint("FormatRPNColors");
    Fill(ws, first, s.columns.rpn, fills);
    // The RRL cells repeat the colours worked out from the RPN row; their own values are never
    // read.
    if (c.colorRRL) Fill(ws, first, s.columns.rrl, fills);
}

} // namespace

void AddRPNColors(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.AddRPNColors", [&] {
        const auto mode = static_cast<RPNColorMode>(GetRPNColorMode(ws));
        // Leaves before anything is filled, and before the sheet is marked as coloured.
        if (mode == RPNColorMode::None) return;
        const double low = GetRPNColorLowValue(ws), high = GetRPNColorHighValue(ws);
        const long lowColor = GetRPNColorLowColor(ws), mediumColor = GetRPNColorMediumColor(ws),
                   highColor = GetRPNColorHighColor(ws);
        // Both sets share the settings read above. A failure in set 2 ends the loop, so set 1 is
        // not coloured either.
        for (long set : {2L, 1L}) {
            switch (mode) {
            case RPNColorMode::RPNThresholds:
                Colour(ws, {.mode = mode,
                            .set = set,
                            .lowValue = low,
                            .highValue = high,
                            .lowColor = lowColor,
                            .mediumColor = mediumColor,
                            .highColor = highColor});
                break;
            case RPNColorMode::ActionThresholds:
                Colour(ws, {.mode = mode,
                            .set = set,
                            .lowValue = low,
                            .highValue = high,
                            .mediumValue1 = GetRPNColorMediumValue1(ws),
                            .mediumValue2 = GetRPNColorMediumValue2(ws),
                            .lowColor = lowColor,
                            .mediumColor = mediumColor,
                            .highColor = highColor});
                break;
            // None has already returned, so only the matrix mode arrives here; Colour reads its
            // colours from the sheet.
            default:
                // The matrix gives the colours; the thresholds go unused.
                Colour(ws, {.mode = RPNColorMode::SeverityOccurrence, .set = set});
                break;
            }
        }
        // Reached only when both passes succeeded.
        SetColored(ws, true);
    });
}

void AddRPNColors() {
    // Sheet() is called inside the trap, so a failure to get the sheet is handled under this
    // command's name.
    qelcommon::Trapped(HandOver, "m_Interface.AddRPNColors", [&] { AddRPNColors(Sheet()); });
}

// Takes thresholds and colours from the caller instead of the stored settings, though the matrix
// mode still reads its colours from the sheet. It does not mark the sheet as coloured.
void FormatRPNColors(qelxl::Worksheet& ws, const RPNColoring& c) {
    qelcommon::Trapped(HandOver, "m_Interface.FormatRPNColors", [&] { Colour(ws, c); });
}

void RemoveRPNColors(qelxl::Worksheet& ws, long set) {
    qelcommon::Trapped(HandOver, "m_Interface.RemoveRPNColors", [&] {
        // Needed because ReadSet would take a wrong number for set 1 and clear the wrong columns.
        if (set != 1 && set != 2) return;
        const SetColumns s = ReadSet(ws, set);
        const long n = RowsOf(ws);
        for (long column : {s.columns.rpn, s.columns.rrl})
            Cells(ws, s.headerRow + 1, column, s.headerRow + n, column)
                .Interior()
                .SetColorIndex(BaseFill(set));
    });
}

void GetSeverityOccurrenceMatrix(qelxl::Worksheet& ws, SeverityOccurrenceMatrix& m) {
    qelcommon::Trapped(HandOver, "m_Interface.GetSeverityOccurrenceMatrix", [&] { ReadMatrix(ws, m); });
}

void GetRPNArray(qelxl::Worksheet& ws, std::vector<double>& values, long set) {
    qelcommon::Trapped(HandOver, "m_Interface.GetRPNArray", [&] {
        const SetColumns s = ReadSet(ws, set);
        const long n = RowsOf(ws);
        const qelxl::Grid rpn = Column(ws, s.headerRow + 1, s.headerRow + n, s.columns.rpn);
        // Sized and zeroed before the conversion. Unlike the colouring pass, this one does not go
        // through Number: a cell that fails to convert ends the loop, and the entries from there
        // on stay 0.
        values.assign(static_cast<size_t>(n), 0.0);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = qel::CDbl(rpn[i][0]);
    });
}

// ---- the threshold boxes ------------------------------------------------------

namespace {

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue the character before them, so "5é", three bytes,
        // gives two entries. A stray one at the very start becomes an entry of its own.
        if ((byte & 0xC0) == 0x80 && !out.empty())
            out.back() += text[i];
        else
            out.emplace_back(1, text[i]);
    }
    return out;
}

// Shared by all boxes: while one is being filtered, a change event of any other returns at once
// too.
bool g_validating = false;

} // namespace

std::string UserDecimalSeparator() {
    try {
        // An empty locale name means the user's environment, and constructing it throws when that
        // names an unknown locale.
        return std::string(1, std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point());
    } catch (const std::exception&) {
        return "."; // no usable locale in the environment
    }
}

void ValidateNumericEntry(NumericTextBox& box, bool allowNegative, bool allowDecimal) {
    ValidateNumericEntry(box, allowNegative, allowDecimal, UserDecimalSeparator());
}

void ValidateNumericEntry(NumericTextBox& box, bool allowNegative, bool allowDecimal,
                          std::string_view decimalSeparator) {
    // Setting the text raises the box's change event, which calls here again.
    if (g_validating) return;
    g_validating = true;
    // Clears the flag on every way out, an exception from the box included; left set, it would
    // switch the filter off for good.
    struct Done {
        ~Done() { g_validating = false; }
    } done;
    // Taken before the text is replaced, since the caret has to be worked out from the old
    // positions.
    const long p = box.SelStart(), l = box.SelLength();
    const std::vector<std::string> chars = Characters(box.Text());
    const long count = static_cast<long>(chars.size());
    std::string kept;
    long caret = p, length = l;
    bool dropped = false;
    for (long i = 1; i <= count; ++i) {
        const std::string& ch = chars[static_cast<size_t>(i - 1)];
        bool keep = ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
        // A minus may stand first or last, and once: "-5" and "5-" pass, while "-5-" loses the
        // second. Clearing the flag, a local copy, is what marks it as used.
        if (!keep && ch == "-" && allowNegative && (i == 1 || i == count)) {
            keep = true;
            allowNegative = false;
        } else if (!keep && ch == decimalSeparator && allowDecimal) {
            keep = true;
            allowDecimal = false;
        }
        if (keep) {
            kept += ch;
            continue;
        }
        dropped = true;
        // The selection covers characters p + 1 to p + l. For "1a2b" with p = 2 and l = 2,
        // dropping "a" moves the caret to 1 and dropping "b" shortens the selection to 1, so "2"
        // stays selected in "12".
        if (p < i && i <= p + l) --length;
        if (i <= p) --caret;
    }
    // An acceptable text is not written back, which spares the beep and a needless change event.
    if (!dropped) return;
    box.Beep();
    box.SetText(kept);
    if (caret > 0) box.SetSelStart(caret);
    if (length > 0) box.SetSelLength(length);
}

} // namespace qelFMEA::m_Interface
