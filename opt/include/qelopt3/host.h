// What the engine needs of the spreadsheet: an application that recalculates,
// runs macros by name with their arguments, owns the status bar and the
// calculation, display and event switches and knows its workbooks; workbooks
// with sheets by name; and ranges with a value, a formula and an address.
// The engine holds these by shared pointer; they belong to the spreadsheet.
#pragma once

#include "qel/macroargs.h"
#include "qel/variant.h"

#include <memory>
#include <string>

namespace qelopt3 {

inline constexpr long xlCalculationAutomatic = -4105;
inline constexpr long xlCalculationManual = -4135;

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual std::string Name() = 0;
    virtual void SetName(const std::string& name) = 0;
    // Cells(row, column).Value = value.
    virtual void SetCellValue(long row, long column, const qel::Variant& value) = 0;
    virtual void Activate() = 0;
    // Deletes the sheet; asks the user unless alerts are off.
    virtual void Delete() = 0;
};
using WorksheetPtr = std::shared_ptr<Worksheet>;

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual std::string Name() = 0;
    // Every sheet of the workbook in tab order.
    virtual long SheetCount() = 0;
    // Raise 9 for a number or a name the workbook lacks (names compare without regard to case).
    virtual WorksheetPtr Sheet(long index) = 0;
    virtual WorksheetPtr Sheet(const std::string& name) = 0;
    // A new worksheet after the last one.
    virtual WorksheetPtr AddWorksheetAtEnd() = 0;
    // Closes the workbook; the spreadsheet asks whether to save a changed one.
    virtual void Close() = 0;
};
using WorkbookPtr = std::shared_ptr<Workbook>;

class Application {
public:
    virtual ~Application() = default;
    virtual void Calculate() = 0;
    // Runs a macro of an open workbook by name ("Book!Module.Macro") with up to
    // 30 arguments; raises when the macro is missing or fails.
    virtual qel::Variant Run(const std::string& macro, const qel::MacroArgs& args) = 0;
    // Host texts read in the English (United States) locale; may raise.
    virtual std::string Version() = 0;
    virtual std::string OperatingSystem() = 0;
    // The separator of the spreadsheet's numbers (International).
    virtual std::string DecimalSeparator() = 0;

    // A text, or False to give the bar back to the spreadsheet.
    virtual void SetStatusBar(const qel::Variant& value) = 0;
    virtual bool ScreenUpdating() = 0;
    virtual void SetScreenUpdating(bool on) = 0;
    virtual long Calculation() = 0;
    virtual void SetCalculation(long mode) = 0;
    virtual bool EnableEvents() = 0;
    virtual void SetEnableEvents(bool on) = 0;
    virtual bool DisplayAlerts() = 0;
    virtual void SetDisplayAlerts(bool on) = 0;

    // The open workbook of that name (9 when none), the active one (91 when
    // none), and a new one, which becomes the active one.
    virtual WorkbookPtr Workbooks(const std::string& name) = 0;
    virtual WorkbookPtr ActiveWorkbook() = 0;
    virtual WorkbookPtr AddWorkbook() = 0;
};

class Range {
public:
    virtual ~Range() = default;
    // The owning application; raises when the range is no longer usable.
    virtual Application& GetApplication() = 0;
    // Absolute A1 address ("$B$3").
    virtual std::string Address() = 0;
    // The value; a range of several cells answers the value of its first cell
    // and is recognised through Count().
    virtual qel::Variant Value() = 0;
    virtual void SetValue(const qel::Variant& v) = 0;
    // The formula text; for a constant, the constant as text.
    virtual std::string Formula() = 0;
    virtual void SetFormula(const std::string& f) = 0;
    // True when every cell holds a formula.
    virtual bool HasFormula() = 0;
    virtual long Count() = 0;
    // Activates the workbook, then the worksheet, then selects the range.
    virtual void Show() = 0;
    virtual std::string WorkbookName() = 0;
    virtual std::string WorksheetName() = 0;
};

using RangePtr = std::shared_ptr<Range>;

// A general value that holds a number (or a text, or nothing) or a range.
class Field {
public:
    Field() = default;
    Field(qel::Variant v) : value_(std::move(v)) {}
    Field(double d) : value_(d) {}
    Field(int i) : value_(i) {}
    Field(const char* s) : value_(s) {}
    Field(std::string s) : value_(std::move(s)) {}
    Field(RangePtr r) : range_(std::move(r)) {}

    const RangePtr& AsRange() const { return range_; }
    const qel::Variant& AsValue() const { return value_; }
    // The value in use: the range's value when it holds a range.
    qel::Variant Get() const { return range_ ? range_->Value() : value_; }

private:
    qel::Variant value_;
    RangePtr range_;
};

} // namespace qelopt3
