// The landed qelTavrin3 behind the host's interface.
#include "qelWorkbench/Objects.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Windows.h"

namespace qelWorkbench {

namespace {

class RealTavrin final : public TavrinObject {
public:
    void About() override { t_.About(); }
    void NewWorksheet() override { t_.NewWorksheet(); }
    void FormatCell() override { t_.FormatCell(); }
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override { t_.SetExcelInstance(obj, hwnd); }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { t_.SetExcelWorksheet(obj); }
    void InsertColumn() override { t_.InsertColumn(); }
    void InsertRow() override { t_.InsertRow(); }
    void CellComment() override { t_.CellComment(); }
    void DeleteColumn() override { t_.DeleteColumn(); }
    void DeleteRow() override { t_.DeleteRow(); }
    void CheckSpelling() override { t_.CheckSpelling(); }
    void Calculate() override { t_.Calculate(); }
    void Recalculate() override { t_.Recalculate(); }
    void Splash() override { t_.Splash(); }
    void Expand() override { t_.Expand(); }
    void AddGraphs() override { t_.AddGraphs(); }
    void DeleteGraphs() override { t_.DeleteGraphs(); }
    void NextWorksheet() override { t_.NextWorksheet(); }
    void Sort() override { t_.Sort(); }
    void Options() override { t_.Options(); }
    std::string VERSION() override { return t_.VERSION(); }
    void Check() override { t_.Check(); }
    void CreateWorksheet(long qelType, const std::string& WorksheetName, bool NewWorkbook, bool Overwrite,
                         const std::string& ProjectTitle, const std::string& ProjectName,
                         const std::string& ProjectOwner, long numRows, long numColumns) override {
        t_.CreateWorksheet(static_cast<qelTavrin3::WorksheetType>(qelType), WorksheetName, NewWorkbook, Overwrite,
                           ProjectTitle, ProjectName, ProjectOwner, numRows, numColumns);
    }
    void Toolbar() override { t_.Toolbar(); }
    void Toolbox() override { t_.Toolbox(); }

private:
    qelTavrin3::Tavrin t_;
};

} // namespace

std::unique_ptr<TavrinObject> MakeTavrin() {
    return std::make_unique<RealTavrin>();
}

namespace {

// Creates an object, reads its version and releases it; no factory is a
// library that is not installed.
template <class Object>
qelTavrin3::ServiceTable::VersionEntry VersionOf(std::function<std::unique_ptr<Object>()> factory) {
    if (!factory) return {};
    return [factory = std::move(factory)] {
        std::unique_ptr<Object> object = factory();
        return object ? object->Version() : std::string();
    };
}

} // namespace

void RegisterTavrinWindows(const ObjectFactories& factories) {
    qelTavrin3::ServiceTable& table = qelTavrin3::Services();
    qelTavrin3::RegisterWindows(table);
    table.FMEAVersion = VersionOf(factories.fmea);
    table.AffinityVersion = VersionOf(factories.affinity);
    table.TRIZVersion = VersionOf(factories.triz);
}

} // namespace qelWorkbench
