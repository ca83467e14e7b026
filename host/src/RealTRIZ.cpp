// The landed qelTRIZ3 behind the host's interface.
#include "qelWorkbench/Objects.h"

#include "qelTRIZ3/TRIZ.h"

namespace qelWorkbench {

namespace {

class RealTRIZ final : public TRIZObject {
public:
    // The library's state is the process's: its session sheet goes with the workbooks of this start.
    ~RealTRIZ() override { t_.SetExcelWorksheet(nullptr); }
    void ShowTRIZ() override { t_.ShowTRIZ(); }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { t_.SetExcelWorksheet(obj); }
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override {
        t_.SetExcelInstance(obj, hwnd);
    }
    std::string Version() override { return t_.Version(); }
    void Options() override { t_.Options(); }

private:
    qelTRIZ3::TRIZ t_;
};

} // namespace

std::unique_ptr<TRIZObject> MakeTRIZ() {
    return std::make_unique<RealTRIZ>();
}

} // namespace qelWorkbench
