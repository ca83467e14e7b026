// A small in-memory spreadsheet for the engine's tests: cells hold constants or
// formulas written as C++ functions of the other cells; Calculate evaluates
// the formula cells in the order they were given; macros are functions. It
// also keeps the application's switches and a few workbooks of sheets whose
// cells are written one at a time.
#pragma once

#include "qelopt3/host.h"

#include "qel/error.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelopt3::testing {

// Declared ahead because cells, sheets and workbooks point back to the book. Their members that
// look inside it are defined inline after FakeBook, where its layout is known.
class FakeBook;

// A cell is a constant while formula_ is empty; otherwise formula_ holds the text that is also the
// key to its function in the book. Value() answers the stored result and does not recalculate.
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
    // Counts SetValue and SetFormula calls. Values stored by Calculate or by FakeBook::Cell are
    // not counted.
    int writes = 0;

private:
    friend class FakeBook;
    // Not owned: the book must outlive its cells.
    FakeBook* book_;
    std::string address_;
    long count_;
    qel::Variant value_;
    std::string formula_;
};

// Sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts matter since tolower is undefined for negative char values.
inline bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A worksheet of written cells.
class FakeSheet : public Worksheet {
public:
    FakeSheet(FakeBook& app, std::string name) : app_(&app), name_(std::move(name)) {}
    std::string Name() override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    void SetCellValue(long row, long column, const qel::Variant& value) override {
        cells[{row, column}] = value;
    }
    void Activate() override;
    void Delete() override;
    // Uses find rather than operator[], so that reading an unwritten cell gives an empty Variant
    // without adding an entry to the map.
    qel::Variant Cell(long row, long column) const {
        auto it = cells.find({row, column});
        return it == cells.end() ? qel::Variant() : it->second;
    }

    std::map<std::pair<long, long>, qel::Variant> cells;
    bool deleted = false;

private:
    FakeBook* app_;
    std::string name_;
};

class FakeWorkbook : public Workbook {
public:
    FakeWorkbook(FakeBook& app, std::string name) : app_(&app), name_(std::move(name)) {}
    std::string Name() override { return name_; }
    long SheetCount() override { return static_cast<long>(sheets.size()); }
    // Positions count from 1: with three sheets, 1 to 3 are valid, while 0 and 4 raise the error.
    WorksheetPtr Sheet(long index) override {
        if (index < 1 || index > SheetCount()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return sheets[static_cast<std::size_t>(index - 1)];
    }
    WorksheetPtr Sheet(const std::string& name) override { return Find(name); }
    // Gives tests the concrete sheet type, so they can read its cells. An unknown name raises
    // instead of answering null.
    std::shared_ptr<FakeSheet> Find(const std::string& name) {
        for (auto& s : sheets)
            if (SameText(s->Name(), name)) return s;
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    }
    std::shared_ptr<FakeSheet> Add(const std::string& name) {
        sheets.push_back(std::make_shared<FakeSheet>(*app_, name));
        return sheets.back();
    }
    // The counter goes up before use, so the first sheet added this way is "Sheet4" and the next
    // "Sheet5". Deleting a sheet does not give its number back.
    WorksheetPtr AddWorksheetAtEnd() override { return Add("Sheet" + std::to_string(++added_ + 3)); }
    void Close() override;

    std::vector<std::shared_ptr<FakeSheet>> sheets;
    // Name of the sheet last activated, copied at that moment; a later SetName on the sheet does
    // not change it.
    std::string active;
    bool closed = false;

private:
    FakeBook* app_;
    std::string name_;
    int added_ = 0;
};

class FakeBook : public Application {
public:
    using Fn = std::function<qel::Variant(FakeBook&)>;

    // Sets the value directly, so `writes` stays 0. Using an address again replaces the cell in
    // the book, and handles to the earlier one no longer take part in Calculate.
    std::shared_ptr<FakeCell> Cell(const std::string& address, qel::Variant v = {}) {
        auto c = std::make_shared<FakeCell>(*this, address);
        c->value_ = std::move(v);
        cells_[address] = c;
        return c;
    }
    // A formula cell; `text` is what Formula() answers ("=B1^2").
    std::shared_ptr<FakeCell> FormulaCell(const std::string& address, const std::string& text, Fn fn) {
        // The function is stored before Calculate runs, which looks it up by text. Cells it reads
        // must already exist. Two cells with the same text share one function, the later one
        // given.
        auto c = Cell(address);
        formulas_[text] = std::move(fn);
        c->formula_ = text;
        order_.push_back(address);
        Calculate();
        return c;
    }
    // The address must be spelled as it was registered, "$A$1" with its dollar signs; an unknown
    // one throws std::out_of_range.
    double Num(const std::string& address) { return qel::CDbl(cells_.at(address)->value_); }

    void Calculate() override {
        // Counted before the failure test, so a failing call counts too. With failCalculationAfter
        // at 2, calls 1 and 2 evaluate and the third raises; calls made by FormulaCell are
        // included.
        ++calculations;
        if (failCalculationAfter >= 0 && calculations > failCalculationAfter) {
            qel::Raise(1004, "FakeBook", "Calculation failed");
        }
        // One pass, with no dependency sorting: a formula that reads a cell later in the order
        // sees that cell's previous value.
        for (const auto& a : order_) {
            auto& c = cells_.at(a);
            // A cell overwritten by SetValue keeps its place in order_ but has no formula, so it
            // is passed over here.
            if (!c->formula_.empty()) c->value_ = formulas_.at(c->formula_)(*this);
        }
    }
    qel::Variant Run(const std::string& macro, const qel::MacroArgs& args) override {
        // Recorded before the lookup, so `ran` also lists macros that turn out to be unknown or
        // fail.
        ran.push_back(macro);
        if (auto it = macrosWithArgs.find(macro); it != macrosWithArgs.end()) return it->second(args);
        auto it = macros.find(macro);
        if (it == macros.end()) qel::Raise(1004, "FakeBook", "Macro not found: " + macro);
        if (!args.empty()) qel::RaiseRuntime(450);
        it->second();
        return {};
    }
    std::string Version() override { return "9.0"; }
    std::string OperatingSystem() override { return "Windows (32-bit) NT 5.01"; }
    std::string DecimalSeparator() override { return decimalSeparator; }

    void SetStatusBar(const qel::Variant& value) override {
        statusBar = value;
        ++statusBarWrites;
    }
    bool ScreenUpdating() override { return screenUpdating; }
    void SetScreenUpdating(bool on) override {
        // Counts changes from off to on; switching on what is already on adds nothing.
        if (on && !screenUpdating) ++screenRefreshes;
        screenUpdating = on;
    }
    long Calculation() override { return calculation; }
    void SetCalculation(long mode) override { calculation = mode; }
    bool EnableEvents() override { return enableEvents; }
    void SetEnableEvents(bool on) override { enableEvents = on; }
    bool DisplayAlerts() override { return displayAlerts; }
    void SetDisplayAlerts(bool on) override { displayAlerts = on; }

    WorkbookPtr Workbooks(const std::string& name) override {
        for (auto& b : books)
            if (SameText(b->Name(), name)) return b;
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    }
    WorkbookPtr ActiveWorkbook() override {
        if (!activeBook) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        return activeBook;
    }
    WorkbookPtr AddWorkbook() override { return AddBook("Book" + std::to_string(books.size() + 2)); }
    // The new book starts with one sheet and becomes the active one, replacing the previous active
    // book.
    std::shared_ptr<FakeWorkbook> AddBook(const std::string& name) {
        books.push_back(std::make_shared<FakeWorkbook>(*this, name));
        books.back()->Add("Sheet1");
        activeBook = books.back();
        return activeBook;
    }

    int calculations = 0;
    int failCalculationAfter = -1; // Calculate raises once this many have run
    std::vector<std::string> ran;
    std::map<std::string, std::function<void()>> macros;
    std::map<std::string, std::function<qel::Variant(const qel::MacroArgs&)>> macrosWithArgs;
    std::string decimalSeparator = ".";
    qel::Variant statusBar = false;
    int statusBarWrites = 0;
    bool screenUpdating = true;
    int screenRefreshes = 0; // times screen updating was switched back on
    long calculation = xlCalculationAutomatic;
    bool enableEvents = true;
    bool displayAlerts = true;
    std::vector<std::shared_ptr<FakeWorkbook>> books;
    std::shared_ptr<FakeWorkbook> activeBook;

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
        // Evaluates this cell alone; formulas that depend on it wait for the next Calculate. The
        // text must have been registered by FormulaCell, or at() throws.
        value_ = book_->formulas_.at(f)(*book_);
        // A constant turned into a formula joins the end of the order. The search keeps an address
        // already listed from being evaluated twice in a pass.
        if (std::find(book_->order_.begin(), book_->order_.end(), address_) == book_->order_.end())
            book_->order_.push_back(address_);
        return;
    }
    formula_.clear();
    // Text that parses as a number is stored as a number, as when typed into a cell; other text
    // stays a string.
    auto d = qel::ParseNumber(f);
    value_ = d ? qel::Variant(*d) : qel::Variant(f);
}

inline void FakeWorkbook::Close() {
    closed = true;
    auto& v = app_->books;
    v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& b) { return b.get() == this; }), v.end());
    if (app_->activeBook.get() == this) app_->activeBook = v.empty() ? nullptr : v.back();
}

// A sheet does not know its workbook, so the books are searched for it. A sheet already deleted is
// found nowhere and nothing changes.
inline void FakeSheet::Activate() {
    for (auto& b : app_->books)
        for (auto& s : b->sheets)
            if (s.get() == this) b->active = name_;
}
inline void FakeSheet::Delete() {
    for (auto& b : app_->books) {
        auto& v = b->sheets;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == this) {
                // Set before the erase, which may drop the last reference and destroy this sheet.
                // The return that follows matters as well, since the erase invalidates the
                // iterator.
                deleted = true;
                v.erase(it);
                return;
            }
    }
}

} // namespace qelopt3::testing
