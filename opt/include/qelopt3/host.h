// What the engine needs of the spreadsheet: an application that recalculates
// and runs macros by name, and ranges with a value, a formula and an address.
// The engine holds ranges by shared pointer; they belong to the spreadsheet.
#pragma once

#include "qel/variant.h"

#include <memory>
#include <string>

namespace qelopt3 {

class Application {
public:
    virtual ~Application() = default;
    virtual void Calculate() = 0;
    // Runs a macro of an open workbook by name, without arguments.
    virtual void Run(const std::string& macro) = 0;
    // Host texts read in the English (United States) locale; may raise.
    virtual std::string Version() = 0;
    virtual std::string OperatingSystem() = 0;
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
