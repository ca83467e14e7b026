/*
 * Adapts the qelxl spreadsheet objects to the library's own Range, Worksheet, Workbook and
 * Application interfaces. SheetRange and SheetApp are the ways in; from there each wrapper creates
 * further wrappers on request and forwards calls to the object it holds. Worksheets and workbooks
 * are held by plain pointer and checked for deletion or closing before use.
 */
#include "qelopt3/SheetHost.h"

#include "qel/error.h"

#include <memory>

namespace qelopt3 {

namespace {

// A sheet is gone when it was deleted or when its workbook was closed. The deletion test comes
// first, so Parent isn't asked of a deleted sheet.
qelxl::Worksheet& Usable(qelxl::Worksheet* ws) {
    if (!ws || ws->Deleted() || ws->Parent().Closed()) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *ws;
}

class SheetWorksheet : public Worksheet {
public:
    explicit SheetWorksheet(qelxl::Worksheet& ws) : ws_(&ws) {}
    std::string Name() override { return Usable(ws_).GetName(); }
    void SetName(const std::string& name) override { Usable(ws_).SetName(name); }
    void SetCellValue(long row, long column, const qel::Variant& value) override {
        Usable(ws_).Cells(row, column).SetValue(value);
    }
    void Activate() override { Usable(ws_).Activate(); }
    void Delete() override { Usable(ws_).Delete(); }

private:
    // Not owned. The wrapper can outlive the sheet's usefulness, which is why the methods go
    // through Usable instead of this pointer.
    qelxl::Worksheet* ws_;
};

class SheetWorkbook : public Workbook {
public:
    explicit SheetWorkbook(qelxl::Workbook& wb) : wb_(&wb) {}
    std::string Name() override { return Book().GetName(); }
    long SheetCount() override { return Book().Sheets().Count(); }
    WorksheetPtr Sheet(long index) override {
        // Each call makes a new wrapper, so two wrappers of one sheet are different pointers;
        // compare sheets by name instead.
        return std::make_shared<SheetWorksheet>(Book().Sheets().Item(index));
    }
    WorksheetPtr Sheet(const std::string& name) override {
        return std::make_shared<SheetWorksheet>(Book().Sheets().Item(name));
    }
    WorksheetPtr AddWorksheetAtEnd() override {
        qelxl::Worksheets& sheets = Book().Worksheets();
        // The last sheet goes in as the second argument, with null as the first, to place the new
        // sheet after it.
        return std::make_shared<SheetWorksheet>(sheets.Add(nullptr, &sheets.Item(sheets.Count())));
    }
    void Close() override { Book().Close(); }

private:
    // Every method reaches the workbook through here, so using a closed one, even to close it
    // again, raises the object error.
    qelxl::Workbook& Book() {
        if (wb_->Closed()) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        return *wb_;
    }
    qelxl::Workbook* wb_;
};

class SheetApplication : public Application {
public:
    // Keeps only a reference, so the application must outlive this wrapper and any shared pointer
    // to it.
    explicit SheetApplication(qelxl::Application& app) : app_(app) {}
    void Calculate() override { app_.Calculate(); }
    qel::Variant Run(const std::string& macro, const qel::MacroArgs& args) override {
        return app_.Run(macro, args);
    }
    std::string Version() override { return app_.Version(); }
    std::string OperatingSystem() override { return app_.OperatingSystem(); }
    std::string DecimalSeparator() override {
        return qel::CStr(app_.International(qelxl::xlDecimalSeparator));
    }

    void SetStatusBar(const qel::Variant& value) override { app_.SetStatusBar(value); }
    bool ScreenUpdating() override { return app_.ScreenUpdating(); }
    void SetScreenUpdating(bool on) override { app_.SetScreenUpdating(on); }
    long Calculation() override { return app_.Calculation(); }
    void SetCalculation(long mode) override { app_.SetCalculation(mode); }
    bool EnableEvents() override { return app_.EnableEvents(); }
    void SetEnableEvents(bool on) override { app_.SetEnableEvents(on); }
    bool DisplayAlerts() override { return app_.DisplayAlerts(); }
    void SetDisplayAlerts(bool on) override { app_.SetDisplayAlerts(on); }

    WorkbookPtr Workbooks(const std::string& name) override {
        return std::make_shared<SheetWorkbook>(app_.Workbooks().Item(name));
    }
    WorkbookPtr ActiveWorkbook() override { return std::make_shared<SheetWorkbook>(app_.ActiveWorkbook()); }
    WorkbookPtr AddWorkbook() override {
        qelxl::Workbook& wb = app_.Workbooks().Add();
        // Activated explicitly, so that a following ActiveWorkbook call finds the new workbook.
        wb.Activate();
        return std::make_shared<SheetWorkbook>(wb);
    }

private:
    qelxl::Application& app_;
};

class SheetCell : public Range {
public:
    explicit SheetCell(qelxl::Range r) : r_(std::move(r)) {}

    // The application wrapper is built on first use and belongs to this cell. The returned
    // reference is therefore good only while the cell lives.
    Application& GetApplication() override {
        if (r_.IsNothing()) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // The parents are, in turn, the worksheet, the workbook and the application.
        if (!app_) app_ = std::make_unique<SheetApplication>(r_.Parent().Parent().Parent());
        return *app_;
    }
    std::string Address() override { return r_.Address(); }
    // A range of several cells is read through its first cell, so callers get a single value.
    // SetValue has no such reduction and passes the value to the whole range.
    qel::Variant Value() override { return r_.Count() > 1 ? r_.Cells(1, 1).Value() : r_.Value(); }
    void SetValue(const qel::Variant& v) override { r_.SetValue(v); }
    std::string Formula() override { return r_.Formula(); }
    void SetFormula(const std::string& f) override { r_.SetFormula(f); }
    // Only a Boolean true counts; an answer of another type is reported as no formula.
    bool HasFormula() override {
        qel::Variant v = r_.HasFormula();
        return v.IsBool() && v.AsBool();
    }
    long Count() override { return r_.Count(); }
    // Workbook and sheet are activated before Select, so that the range lies on the active sheet
    // when it is selected.
    void Show() override {
        r_.Parent().Parent().Activate();
        r_.Parent().Activate();
        r_.Select();
    }
    std::string WorkbookName() override { return r_.Parent().Parent().GetName(); }
    std::string WorksheetName() override { return r_.Parent().GetName(); }

private:
    qelxl::Range r_;
    std::unique_ptr<SheetApplication> app_;
};

} // namespace

// The cell holds its own copy of the range object, so the argument needn't outlive the call.
RangePtr SheetRange(const qelxl::Range& range) {
    return std::make_shared<SheetCell>(range);
}

std::shared_ptr<Application> SheetApp(qelxl::Application& app) {
    return std::make_shared<SheetApplication>(app);
}

} // namespace qelopt3
