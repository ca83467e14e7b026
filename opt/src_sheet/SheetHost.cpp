#include "qelopt3/SheetHost.h"

#include "qel/error.h"

#include <memory>

namespace qelopt3 {

namespace {

class SheetApplication : public Application {
public:
    explicit SheetApplication(qelxl::Application& app) : app_(app) {}
    void Calculate() override { app_.Calculate(); }
    void Run(const std::string& macro) override { app_.Run(macro); }
    std::string Version() override { return app_.Version(); }
    std::string OperatingSystem() override { return app_.OperatingSystem(); }

private:
    qelxl::Application& app_;
};

class SheetCell : public Range {
public:
    explicit SheetCell(qelxl::Range r) : r_(std::move(r)) {}

    Application& GetApplication() override {
        if (r_.IsNothing()) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        if (!app_) app_ = std::make_unique<SheetApplication>(r_.Parent().Parent().Parent());
        return *app_;
    }
    std::string Address() override { return r_.Address(); }
    qel::Variant Value() override { return r_.Count() > 1 ? r_.Cells(1, 1).Value() : r_.Value(); }
    void SetValue(const qel::Variant& v) override { r_.SetValue(v); }
    std::string Formula() override { return r_.Formula(); }
    void SetFormula(const std::string& f) override { r_.SetFormula(f); }
    bool HasFormula() override {
        qel::Variant v = r_.HasFormula();
        return v.IsBool() && v.AsBool();
    }
    long Count() override { return r_.Count(); }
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

RangePtr SheetRange(const qelxl::Range& range) {
    return std::make_shared<SheetCell>(range);
}

} // namespace qelopt3
