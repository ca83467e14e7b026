// The landed qelFMEA behind the host's interface.
#include "qelWorkbench/Objects.h"

#include "qelFMEA/FMEA.h"

namespace qelWorkbench {

namespace {

class RealFMEA final : public FMEAObject {
public:
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override {
        f_.SetExcelInstance(obj, hwnd);
    }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { f_.SetExcelWorksheet(obj); }
    void Calendar() override { f_.Calendar(); }
    void Import() override { f_.Import(); }
    void NewWorksheet() override { f_.NewWorksheet(); }
    void InsertRow() override { f_.InsertRow(); }
    void DeleteRow() override { f_.DeleteRow(); }
    void AddRPNColor() override { f_.AddRPNColor(); }
    void RemoveRPNColor() override { f_.RemoveRPNColor(); }
    void Options() override { f_.Options(); }
    void Definitions() override { f_.Definitions(); }
    void GroupFMEA() override { f_.GroupFMEA(); }
    void UnGroupFMEA() override { f_.UnGroupFMEA(); }
    void Sort() override { f_.Sort(); }
    std::string Version() override { return f_.Version(); }

private:
    qelFMEA::FMEA f_;
};

} // namespace

std::unique_ptr<FMEAObject> MakeFMEA() {
    return std::make_unique<RealFMEA>();
}

} // namespace qelWorkbench
