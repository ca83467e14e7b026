// The FMEA worksheet engine: creating FMEA worksheets with their hidden
// settings, reading their layout, growing and shrinking the block of FMEA
// rows, grouping equal cells, the risk-colour settings and the colouring, and
// the rating definitions of the add-in workbook.
//
// An FMEA worksheet keeps its FMEA rows in rows 12 to 11 + N (N =
// qelNumberofRows, 1 to 9,999); its columns come from the template's layout
// names below. Procedures that work on a worksheet take it as their first
// argument; the forms without one work on State().ExcelWorksheet, as the
// commands do. Every procedure traps its errors and reports them as
// "qelFMEA.m_Interface.<procedure>"; the getters of settings never fail.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qelFMEA::m_Interface {

// ---- the worksheet and its layout --------------------------------------

inline constexpr long qelFMEAWS = 20; // qelWorksheetType of an FMEA worksheet
inline constexpr long kFirstFMEARow = 12;
inline constexpr long kHeaderRow = 11;
inline constexpr long kMaxFMEARows = 9999;
inline constexpr const char* kTemplateName = "template_FMEA";
inline constexpr const char* kScratchSheet = "delme12345678910!#$";

// Layout names: worksheet-level names that the template gives every FMEA
// worksheet, each referring to a cell of the header row (OCCURENCE has one R).
namespace names {
inline constexpr const char* HeaderRow = "qelFMEA_HEADERROW";
inline constexpr const char* FirstCol = "qelFMEA_FIRSTCOL";
inline constexpr const char* LastCol = "qelFMEA_LASTCOL";
inline constexpr const char* ItemCol = "qelFMEA_ITEMCOL";
inline constexpr const char* SubItemCol = "qelFMEA_SUBITEMCOL";
inline constexpr const char* FailureModeCol = "qelFMEA_FAILUREMODECOL";
inline constexpr const char* EffectOfFailureCol = "qelFMEA_EFFECTOFFAILURECOL";
inline constexpr const char* CauseOfFailureCol = "qelFMEA_CAUSEOFFAILURECOL";
inline constexpr const char* TargetDateCol = "qelFMEA_TARGETDATECOL";
inline constexpr const char* SeverityCol1 = "qelFMEA_SEVERITYCOL1";
inline constexpr const char* OccurenceCol1 = "qelFMEA_OCCURENCECOL1";
inline constexpr const char* DetectabilityCol1 = "qelFMEA_DETECTABILITYCOL1";
inline constexpr const char* RPNCol1 = "qelFMEA_RPNCOL1";
inline constexpr const char* RRLCol1 = "qelFMEA_RRLCOL1";
inline constexpr const char* SeverityCol2 = "qelFMEA_SEVERITYCOL2";
inline constexpr const char* OccurenceCol2 = "qelFMEA_OCCURENCECOL2";
inline constexpr const char* DetectabilityCol2 = "qelFMEA_DETECTABILITYCOL2";
inline constexpr const char* RPNCol2 = "qelFMEA_RPNCOL2";
inline constexpr const char* RRLCol2 = "qelFMEA_RRLCOL2";
} // namespace names

// Copies "template_FMEA" of the add-in workbook in front of the first sheet
// of the active workbook (through the scratch copy kScratchSheet), gives it
// the hidden names of a new FMEA worksheet and today's date in TB_Date, and
// makes it State().ExcelWorksheet. Only `type` 20 is made. False after a
// reported failure or a declined overwrite: then no names were written
// anywhere, no scratch sheet or stray copy is left and the current worksheet
// is the one from before.
bool CreateTavrinWorksheet(long type, std::string_view WorksheetName, bool NewWorkbook, bool Overwrite);
// The template copy of common/TemplateCopy.h, reported as this library's; the
// copy becomes State().ExcelWorksheet. nullptr after a reported failure.
qelxl::Worksheet* CopyTemplate(std::string_view name, std::string_view templateName, bool NewWorkbook,
                               bool Overwrite);
// The 112 hidden names of a new FMEA worksheet (version stamp, kind, row
// count, grouping flag and the colour settings); nothing for another type.
void AddTavrinNamestoWorksheet(qelxl::Worksheet& ws, long type);
// Sheet names of the active workbook, compared without regard to case.
std::string GetUniqueWorksheetName(std::string_view base);
bool IsUniqueWorksheetName(std::string_view name);

// The row count, -1 when the name is missing or unreadable; its writer
// changes only a name that exists.
long GetNumberofRows(qelxl::Worksheet& ws);
void SetNumberofRows(qelxl::Worksheet& ws, long n);
// The row count a command that works on the FMEA rows can trust: raises 1004
// when the name is missing or the count lies outside 1 to 9,999, so that no
// command reaches into the caption rows above the block.
long CheckedNumberofRows(qelxl::Worksheet& ws);
// The grouping flag (1 grouped, 0 not), -1 when missing or unreadable.
long GetIsGrouped(qelxl::Worksheet& ws);
void SetIsGrouped(qelxl::Worksheet& ws, long v);
// The other method kinds' column count: -1 on every FMEA worksheet.
long GetNumberofColumns(qelxl::Worksheet& ws);
std::string WorksheetNametoString(std::string_view text);

// The kind of a worksheet: 1 to 8, 11 or 20; 0 for none, a sheet without
// qelWorksheetType or any other value (9, 10, 9999).
long GetWorksheetType(qelxl::Worksheet* ws);
// True for the kinds the import reads from: 1 to 6, 8 and 11.
bool IsTavrinWorksheet(qelxl::Worksheet* ws);
long GetTavrinWorksheetCount(qelxl::Workbook& wb);

// The column (row) of the cell a layout name refers to, looked up anew at
// every call; 0 after a report when the name is missing.
long GetColumnNumber(qelxl::Worksheet& ws, std::string_view name);
long GetRowNumber(qelxl::Worksheet& ws, std::string_view name);
long GetColumnNumber(std::string_view name);
long GetRowNumber(std::string_view name);

// The look of an FMEA cell: white fill (palette 2), Arial 9, black, regular.
void SetDefaultFonts(const qelxl::Range& range);
// Hands the keyboard focus back to the spreadsheet's main window.
void SetFocustoExcel();

// ---- errors --------------------------------------------------------------

// A new error-handler object for the library's reporter.
void SetupErrorHandling();
// Shows and logs the error the handler holds.
void HandleErrors();

// ---- rows ------------------------------------------------------------------

// Inserts as many FMEA rows as the first area of the application's selection
// has rows: in front of its first row when that lies in the block, after the
// last FMEA row when it is the row just below. `flag` set: the caller has
// switched screen updating and calculation and they stay as it set them.
// Returns the rows added: 0 when it refused (too many rows, with a message),
// the selection lay elsewhere, or it failed. A grouped sheet is grouped again
// and automatic colouring runs once afterwards.
long InsertWhat(qelxl::Worksheet& ws, bool flag);
long InsertWhat(bool flag);
// Appends `count` rows after the last FMEA row (in front of the only row when
// the block has one row, the selection starts on it and `flag` is clear).
// Nothing for a count below 1.
void AddWhat(qelxl::Worksheet& ws, long count, bool flag);
// After the user's Yes, deletes the FMEA rows the first area of the
// selection covers; the last remaining row is rebuilt as a new row instead.
void DeleteFMEARow(qelxl::Worksheet& ws);
void DeleteFMEARow();

// ---- grouping ----------------------------------------------------------------

// Merges every run of two or more FMEA rows whose cells in a descriptive
// column (from qelFMEA_FIRSTCOL up to the first severity column) show the
// same non-empty text and hold the same value; the flag becomes 1.
void GroupFMEAonWorksheet(qelxl::Worksheet& ws);
void GroupFMEAonWorksheet();
// Splits every merged cell of the descriptive columns and writes its value
// into each of its rows; the flag becomes 0.
void UnGroupFMEAonWorksheet(qelxl::Worksheet& ws);
void UnGroupFMEAonWorksheet();

// ---- colour settings -----------------------------------------------------------

// Every setter writes its hidden name and creates it when it is missing; the
// getters give the fallback for a missing or unreadable name.
void SetRPNColor(qelxl::Worksheet& ws, long s, long o, long color);
void SetRPNColorLowColor(qelxl::Worksheet& ws, long color);
void SetRPNColorMediumColor(qelxl::Worksheet& ws, long color);
void SetRPNColorHighColor(qelxl::Worksheet& ws, long color);
void SetRPNColorMediumValue1(qelxl::Worksheet& ws, double value);
void SetRPNColorMediumValue2(qelxl::Worksheet& ws, double value);
void SetRPNColorLowValue(qelxl::Worksheet& ws, double value);
void SetRPNColorHighValue(qelxl::Worksheet& ws, double value);
void SetRPNColorMode(qelxl::Worksheet& ws, long mode);
void SetAutoColor(qelxl::Worksheet& ws, bool flag);
void SetColored(qelxl::Worksheet& ws, bool flag);
long GetRPNColor(qelxl::Worksheet& ws, long s, long o); // 16777215 (white)
long GetRPNColorLowColor(qelxl::Worksheet& ws);         // 65280
long GetRPNColorMediumColor(qelxl::Worksheet& ws);      // 65535
long GetRPNColorHighColor(qelxl::Worksheet& ws);        // 255
double GetRPNColorLowValue(qelxl::Worksheet& ws);       // 100
double GetRPNColorMediumValue1(qelxl::Worksheet& ws);   // 6
double GetRPNColorMediumValue2(qelxl::Worksheet& ws);   // 5
double GetRPNColorHighValue(qelxl::Worksheet& ws);      // 600
long GetRPNColorMode(qelxl::Worksheet& ws);             // 1, 2 or 3; 0 for another number; 1
bool GetAutoColor(qelxl::Worksheet& ws);                // TRUE

// ---- colouring ---------------------------------------------------------------------

// Colours the RPN and RRL cells of both rating sets (set 2 first) by the
// sheet's mode and sets qelFMEARPNColored; modes other than 1 to 3 do nothing.
void AddRPNColors(qelxl::Worksheet& ws);
void AddRPNColors();
// How a pass chooses a row's fill. The values are those qelFMEARPNColorMode
// stores (GetRPNColorMode); None is any other stored number.
enum class RPNColorMode : long {
    None = 0,
    RPNThresholds = 1,      // the RPN against lowValue and highValue
    ActionThresholds = 2,   // the severity, occurrence and detectability ratings
    SeverityOccurrence = 3, // the colour matrix of severity by occurrence
};
// One rating set's pass. The defaults are the sheet settings' own defaults
// (see the getters above).
struct RPNColoring {
    RPNColorMode mode = RPNColorMode::RPNThresholds;
    long set = 1; // the rating set, 1 or 2
    // RPNThresholds: an RPN at or below lowValue is low, at or above highValue
    // high. ActionThresholds: a severity at or above highValue is high, else an
    // occurrence at or above mediumValue1 with a severity at or above
    // mediumValue2 is medium, else a detectability at or above lowValue is low.
    double lowValue = 100;
    double highValue = 600;
    double mediumValue1 = 6;
    double mediumValue2 = 5;
    long lowColor = 65280;    // green
    long mediumColor = 65535; // yellow
    long highColor = 255;     // red
    bool colorRRL = true;     // the RRL cells take their row's fill too
};
// A row whose ratings (or RPN) cannot be read as numbers, or under
// SeverityOccurrence lie outside 1 to 10, is filled white as unrated.
void FormatRPNColors(qelxl::Worksheet& ws, const RPNColoring& coloring);
// The base fills: palette 35 for set 1, 36 for set 2; another set does nothing.
void RemoveRPNColors(qelxl::Worksheet& ws, long set);
// m[s - 1][o - 1] = GetRPNColor(ws, s, o).
using SeverityOccurrenceMatrix = std::array<std::array<long, 10>, 10>;
void GetSeverityOccurrenceMatrix(qelxl::Worksheet& ws, SeverityOccurrenceMatrix& m);
// The numeric values of a set's RPN cells, one per FMEA row.
void GetRPNArray(qelxl::Worksheet& ws, std::vector<double>& values, long set);

// A text box whose typing is filtered; the dialogs adapt their boxes to it.
// Positions and lengths count characters.
class NumericTextBox {
public:
    virtual ~NumericTextBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0; // may raise the box's change event again
    virtual long SelStart() const = 0;
    virtual void SetSelStart(long start) = 0;
    virtual long SelLength() const = 0;
    virtual void SetSelLength(long length) = 0;
    virtual void Beep() = 0;
};
// Drops every character the box may not hold (digits always; one minus sign,
// first or last, while negatives are allowed; one decimal separator while
// decimals are allowed), with a beep, keeping the caret and selection in place.
void ValidateNumericEntry(NumericTextBox& box, bool allowNegative, bool allowDecimal);
void ValidateNumericEntry(NumericTextBox& box, bool allowNegative, bool allowDecimal,
                          std::string_view decimalSeparator);
// The decimal separator of the user's locale.
std::string UserDecimalSeparator();

// ---- rating definitions --------------------------------------------------------------

// One level of a rating scale on the add-in workbook's sheet "Settings".
struct Definition {
    std::string label;
    std::string description;
    std::string rank;
    friend bool operator==(const Definition&, const Definition&) = default;
};
using DefinitionTable = std::vector<Definition>;
// The three scales of "Settings", rows 8 to 17 in sheet order: severity from
// column B, occurrence from H, detectability from N (label, description,
// rank). A missing add-in workbook or sheet leaves the tables untouched.
void LoadFMEADefinitions(qelxl::Application* app, DefinitionTable& severity, DefinitionTable& occurrence,
                         DefinitionTable& detectability);
void LoadFMEADefinitions(DefinitionTable& severity, DefinitionTable& occurrence,
                         DefinitionTable& detectability);

} // namespace qelFMEA::m_Interface
