/*
 * Settings live in the worksheet itself as defined names, and this code creates, reads and writes
 * them. AddTavrinNames lays down the names a worksheet kind starts with. The getters then read the
 * worksheet held in State() through one template that turns each failure into a fallback, while
 * the setters rewrite an existing name, either silently or with an error report. The stored type
 * code decides whether the add-in treats a sheet as its own, so the type queries at the end sit on
 * the same reading path.
 */
#include "qelTavrin3/Settings.h"

#include "qelTavrin3/Bracket.h"

#include "internal.h"

#include "common/CellLook.h"

#include "common/EntryTrap.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qelTavrin3::m_Interface {

using namespace qelcommon::m_Interface;
using detail::Sheet;

namespace {

// A getter's value, or its fallback when the worksheet, the name or the value is missing.
template <class T, class Read> T Get(Read read, std::string_view name, T fallback) {
    try {
        // The worksheet is looked up at each call and nothing is cached, so a getter follows a
        // change of the current worksheet at once.
        if (qelxl::Worksheet* ws = State().ExcelWorksheet) {
            std::optional<T> value = read(*ws, name);
            if (value) return *value;
        }
    } catch (...) {
        // A getter never fails: a sheet that cannot be read gives the fallback.
    }
    return fallback;
}

long Number(std::string_view name, long fallback) {
    return Get<long>(ReadNumberSetting, name, fallback);
}
bool Boolean(std::string_view name, bool fallback) {
    return Get<bool>(ReadBooleanSetting, name, fallback);
}

// A silent setter: nothing happens when the name (or the worksheet) is missing.
void SetSilently(std::string_view name, const std::string& formula) {
    // The caller gets no sign that nothing was written. On a sheet without qelHowTrend,
    // SetHowTrend(false) changes nothing and GetHowTrend still answers its fallback, true.
    qel::ResumeNext([&] {
        if (qelxl::Name* n = Sheet().Names().Find(name)) n->SetRefersTo(formula);
    });
}

// A reporting setter: a missing name is an error.
void SetOrReport(std::string_view name, const std::string& formula, std::string_view procedure) {
    qelcommon::Trapped(HandOver, procedure, [&] { Sheet().Names().Item(name).SetRefersTo(formula); });
}

// Turns the stored type code into a kind, or qelNone for a null sheet, a missing name, text that
// is no number, an unlisted code or an error. Codes 9 and 10 are recognised only when `all` is
// true: the same sheet can be qelNone to one caller and a real kind to another.
WorksheetType TypeOf(qelxl::Worksheet* ws, bool all) {
    static constexpr std::array<long, 10> kMethodKinds = {1, 2, 3, 4, 5, 6, 7, 8, 11, 20};
    static constexpr std::array<long, 12> kAllKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20};
    try {
        if (!ws) return qelNone;
        std::optional<std::string> text = ReadSetting(*ws, "qelWorksheetType");
        std::optional<double> value = text ? qel::ParseNumber(*text) : std::nullopt;
        if (!value) return qelNone;
        auto match = [&](const auto& kinds) -> WorksheetType {
            for (long k : kinds)
                if (static_cast<double>(k) == *value) return static_cast<WorksheetType>(k);
            return qelNone;
        };
        return all ? match(kAllKinds) : match(kMethodKinds);
    } catch (...) {
        return qelNone;
    }
}

bool IsMethodKind(WorksheetType t) {
    return t != qelNone && t != qelMorph && t != qelMorphReport;
}

} // namespace

// Works on the current worksheet and hands errors over; AddTavrinNames itself lets them reach its
// caller.
void AddTavrinNamestoWorksheet(WorksheetType type) {
    qelcommon::Trapped(HandOver, "m_Interface.AddTavrinNamestoWorksheet",
                       [&] { AddTavrinNames(Sheet(), type); });
}

void AddTavrinNames(qelxl::Worksheet& ws, WorksheetType type) {
    auto add = [&](std::string_view name, const std::string& formula) { AddSetting(ws, name, formula); };
    add("qelTavrinVersion", TextSetting(VersionText()));
    // Has to come before the qelAutoCalculate test below, which reads the type back from the sheet
    // rather than from the parameter.
    add("qelWorksheetType", NumberSetting(type));
    // A TRIZ session gets no matrix settings, so GetNumberofRows answers -1 there until something
    // else adds the name.
    if (type != qelTRIZSession) {
        add("qelNumberofRows", NumberSetting(1));
        add("qelNumberofColumns", NumberSetting(1));
        // Row 9, column 4 is the description of the first item: the sorts take their rows from row
        // 9 and their Description key from column 4.
        add("qelActiveRow", NumberSetting(9));
        add("qelActiveColumn", NumberSetting(4));
        add("qelAutoNumber", BooleanSetting(true));
        add("qelPareto", BooleanSetting(false));
        add("qelNavigator", BooleanSetting(false));
        add("qelCalculated", BooleanSetting(false));
        add("qelDecPlaces", NumberSetting(type == qelWhatImportance ? 0 : 2));
    }
    if (type == qelQFD) {
        add("qelWhatPareto", BooleanSetting(false));
        add("qelWhatParetoIndex", NumberSetting(1));
        add("qelHowPareto", BooleanSetting(false));
        add("qelWhatTrend", BooleanSetting(false));
        add("qelHowTrend", BooleanSetting(false));
    }
    if (type == qelTOPSIS || GetWorksheetTypeWS(&ws) == qelQELMatrix) add("qelAutoCalculate", BooleanSetting(true));
    if (type == qelTRIZSession) add("qelTRIZCount", NumberSetting(0));
    if (type == qelFMEAWS) {
        // These names exist on FMEA sheets only. The limits 100 and 600 go with three colours, and
        // the grid below starts with the same value as the low colour.
        add("qelFMEAGrouped", NumberSetting(0));
        add("qelFMEARPNColorMode", NumberSetting(1));
        add("qelFMEARPNColorLowValue", NumberSetting(100));
        add("qelFMEARPNColorHighValue", NumberSetting(600));
        add("qelFMEARPNColorLowColor", NumberSetting(65280));
        add("qelFMEARPNColorMediumColor", NumberSetting(65535));
        add("qelFMEARPNColorHighColor", NumberSetting(255));
        add("qelFMEARPNAutoColor", BooleanSetting(true));
        add("qelFMEARPNColored", BooleanSetting(false));
        // Gives 100 names, from qelFMEARPNColor_1_1 to qelFMEARPNColor_10_10; both indexes count
        // from 1.
        for (int i = 1; i <= 10; ++i)
            for (int j = 1; j <= 10; ++j)
                add("qelFMEARPNColor_" + std::to_string(i) + "_" + std::to_string(j), NumberSetting(65280));
    }
}

// The fallback -1 can be no real count, so a caller can tell an unreadable setting from an empty
// matrix. Test for less than 1 before building a range from it.
long GetNumberofRows() {
    return Number("qelNumberofRows", -1);
}
long GetNumberofColumns() {
    return Number("qelNumberofColumns", -1);
}
// Changes the stored number only. No row is inserted or deleted, so whoever changes the rows must
// keep the count in step.
void SetNumberofRows(long n) {
    SetSilently("qelNumberofRows", NumberSetting(n));
}
void SetNumberofColumns(long n) {
    SetSilently("qelNumberofColumns", NumberSetting(n));
}
bool GetAutoNumber() {
    return Boolean("qelAutoNumber", true);
}
void SetAutoNumber(bool b) {
    SetSilently("qelAutoNumber", BooleanSetting(b));
}
// The fallback is true although AddTavrinNames stores false: a missing name reads differently from
// a new sheet.
bool GetPareto() {
    return Boolean("qelPareto", true);
}
void SetPareto(bool b) {
    SetSilently("qelPareto", BooleanSetting(b));
}
bool GetWhatTrend() {
    return Boolean("qelWhatTrend", true);
}
void SetWhatTrend(bool b) {
    SetSilently("qelWhatTrend", BooleanSetting(b));
}
bool GetHowTrend() {
    return Boolean("qelHowTrend", true);
}
void SetHowTrend(bool b) {
    SetSilently("qelHowTrend", BooleanSetting(b));
}
bool GetHowPareto() {
    return Boolean("qelHowPareto", true);
}
void SetHowPareto(bool b) {
    SetSilently("qelHowPareto", BooleanSetting(b));
}
bool GetAutoCalculate() {
    return Boolean("qelAutoCalculate", true);
}
void SetAutoCalculate(bool b) {
    SetSilently("qelAutoCalculate", BooleanSetting(b));
}
bool GetWhatPareto() {
    return Boolean("qelWhatPareto", true);
}
void SetWhatPareto(bool b) {
    SetSilently("qelWhatPareto", BooleanSetting(b));
}
// The fallback 0 differs from the 1 that a new QFD sheet starts with.
long GetWhatParetoIndex() {
    return Number("qelWhatParetoIndex", 0);
}
void SetWhatParetoIndex(long n) {
    SetSilently("qelWhatParetoIndex", NumberSetting(n));
}
// The fallback 2 is the starting value of every kind that gets this name except qelWhatImportance,
// which starts with 0.
long GetDecPlaces() {
    return Number("qelDecPlaces", 2);
}
void SetDecPlaces(long n) {
    SetSilently("qelDecPlaces", NumberSetting(n));
}
// AddTavrinNames does not create this name and SetImportanceScale cannot add it, so the answer is
// an empty string until other code does.
std::string GetImportanceScale() {
    return Get<std::string>(ReadTextSetting, "qelImportanceScale", std::string());
}
void SetImportanceScale(std::string_view s) {
    SetSilently("qelImportanceScale", TextSetting(s));
}
bool GetForcedConsistency() {
    return Boolean("qelForcedConsistency", false);
}

// Unlike the other setters, this one creates its name when it is missing, because new worksheets
// do not get it. Only that first call goes through PrepareWorksheet and FinishWorksheet; later
// calls just rewrite the value.
void SetForcedConsistency(bool b) {
    qelcommon::Trapped(HandOver, "m_Interface.SetForcedConsistency", [&] {
        if (qelxl::Name* n = Sheet().Names().Find("qelForcedConsistency")) {
            n->SetRefersTo(BooleanSetting(b));
            return;
        }
        PrepareWorksheet();
        AddSetting(Sheet(), "qelForcedConsistency", BooleanSetting(b));
        FinishWorksheet();
    });
}

void SetActiveRow(long n) {
    SetOrReport("qelActiveRow", NumberSetting(n), "m_Interface.SetActiveRow");
}
void SetActiveColumn(long n) {
    SetOrReport("qelActiveColumn", NumberSetting(n), "m_Interface.SetActiveColumn");
}

void SetCalculated(bool b) {
    qelcommon::Trapped(HandOver, "m_Interface.SetCalculated", [&] {
        // Comes before the mark is touched: if the name is missing, the error leaves the mark as
        // it was. Passing false stores the value but does not bring a hidden mark back.
        Sheet().Names().Item("qelCalculated").SetRefersTo(BooleanSetting(b));
        // A matrix whose file lacked its drawing has no mark to hide.
        if (qelxl::Shape* mark = Sheet().Shapes().Find("qelCalculator"); b && mark) mark->Visible = false;
    });
}

void SetCurrentWorksheetVersion() {
    SetOrReport("qelTavrinVersion", TextSetting(VersionText()), "m_Interface.SetCurrentWorksheetVersion");
}

// Uses the short list, so codes 9 and 10 come back as qelNone; GetWorksheetTypeWS returns them as
// kinds.
WorksheetType GetWorksheetType() {
    return TypeOf(State().ExcelWorksheet, false);
}

WorksheetType GetWorksheetTypeWS(qelxl::Worksheet* sheet) {
    return TypeOf(sheet, true);
}

// The false handed to Trapped is the answer after an error, so a failed check counts as a foreign
// sheet and the typed commands stay idle.
bool IsTavrinWorksheet() {
    return qelcommon::Trapped(HandOver, "m_Interface.IsTavrinWorksheet", false,
                              [&] { return State().ExcelWorksheet && IsMethodKind(GetWorksheetType()); });
}

bool IsTavrinWorksheetWS(qelxl::Worksheet* sheet) {
    return qelcommon::Trapped(HandOver, "m_Interface.IsTavrinWorksheetWS", false,
                              [&] { return sheet && IsMethodKind(GetWorksheetTypeWS(sheet)); });
}

void SetDefaultFonts(const qelxl::Range& range) {
    qelcommon::Trapped(HandOver, "m_Interface.SetDefaultFonts",
                       [&] { qelcommon::m_Interface::ApplyDefaultCellLook(range); });
}

} // namespace qelTavrin3::m_Interface
