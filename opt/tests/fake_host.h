// A small in-memory model for the engine's tests: cells hold constants or
// formulas written as C++ functions of the other cells; Calculate evaluates
// the formula cells in the order they were given; macros are functions.
#pragma once

#include "qelopt3/host.h"

#include "qel/error.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qelopt3::testing {

class FakeBook;

class FakeCell : public Range {
public:
    FakeCell(FakeBook& book, std::string address, long count = 1)
        : book_(&book), address_(std::move(address)), count_(count) {}

    Application& GetApplication() override;
    std::string Address() override { return address_; }
    qel::Variant Value() override { return value_; }
    void SetValue(const qel::Variant& v) override;
    std::string Formula() override { return formula_.empty() ? qel::CStr(value_) : formula_; }
    void SetFormula(const std::string& f) override;
    bool HasFormula() override { return !formula_.empty(); }
    long Count() override { return count_; }
    void Show() override { ++shown; }
    std::string WorkbookName() override { return "Book1"; }
    std::string WorksheetName() override { return "Sheet1"; }

    int shown = 0;
    int writes = 0;

private:
    friend class FakeBook;
    FakeBook* book_;
    std::string address_;
    long count_;
    qel::Variant value_;
    std::string formula_;
};

class FakeBook : public Application {
public:
    using Fn = std::function<qel::Variant(FakeBook&)>;

    std::shared_ptr<FakeCell> Cell(const std::string& address, qel::Variant v = {}) {
        auto c = std::make_shared<FakeCell>(*this, address);
        c->value_ = std::move(v);
        cells_[address] = c;
        return c;
    }
    // A formula cell; `text` is what Formula() answers ("=B1^2").
    std::shared_ptr<FakeCell> FormulaCell(const std::string& address, const std::string& text, Fn fn) {
        auto c = Cell(address);
        formulas_[text] = std::move(fn);
        c->formula_ = text;
        order_.push_back(address);
        Calculate();
        return c;
    }
    double Num(const std::string& address) { return qel::CDbl(cells_.at(address)->value_); }

    void Calculate() override {
        ++calculations;
        if (failCalculationAfter >= 0 && calculations > failCalculationAfter) {
            qel::Raise(1004, "FakeBook", "Calculation failed");
        }
        for (const auto& a : order_) {
            auto& c = cells_.at(a);
            if (!c->formula_.empty()) c->value_ = formulas_.at(c->formula_)(*this);
        }
    }
    void Run(const std::string& macro) override {
        ran.push_back(macro);
        auto it = macros.find(macro);
        if (it == macros.end()) qel::Raise(1004, "FakeBook", "Macro not found: " + macro);
        it->second();
    }
    std::string Version() override {
        if (refuseVersion) qel::Raise(1004, "FakeBook", "refused");
        return "9.0";
    }
    std::string OperatingSystem() override { return "Windows (32-bit) NT 5.01"; }

    int calculations = 0;
    int failCalculationAfter = -1; // Calculate raises once this many have run
    bool refuseVersion = false;
    std::vector<std::string> ran;
    std::map<std::string, std::function<void()>> macros;

private:
    friend class FakeCell;
    std::map<std::string, std::shared_ptr<FakeCell>> cells_;
    std::map<std::string, Fn> formulas_;
    std::vector<std::string> order_;
};

inline Application& FakeCell::GetApplication() {
    return *book_;
}
inline void FakeCell::SetValue(const qel::Variant& v) {
    ++writes;
    value_ = v;
    formula_.clear();
}
inline void FakeCell::SetFormula(const std::string& f) {
    ++writes;
    if (!f.empty() && f[0] == '=') {
        formula_ = f;
        value_ = book_->formulas_.at(f)(*book_);
        if (std::find(book_->order_.begin(), book_->order_.end(), address_) == book_->order_.end())
            book_->order_.push_back(address_);
        return;
    }
    formula_.clear();
    auto d = qel::ParseNumber(f);
    value_ = d ? qel::Variant(*d) : qel::Variant(f);
}

} // namespace qelopt3::testing
