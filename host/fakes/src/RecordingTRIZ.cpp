// A TRIZ object that only notes its calls, for the host's tests of what is
// called in which order; the program itself uses the landed qelTRIZ3.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

namespace qelWorkbench::fakes {

namespace {

class RecordingTRIZ final : public TRIZObject, private StandIn {
public:
    RecordingTRIZ() : StandIn("TRIZ") {}
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override {
        KeepInstance(obj, hwnd);
    }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { KeepSheet(obj, "SetExcelWorksheet"); }
    void ShowTRIZ() override { Note("ShowTRIZ"); }
    void Options() override { Note("Options"); }
    std::string Version() override { return "3.10.8"; }
};

} // namespace

std::unique_ptr<TRIZObject> MakeRecordingTRIZ() {
    return std::make_unique<RecordingTRIZ>();
}

} // namespace qelWorkbench::fakes
