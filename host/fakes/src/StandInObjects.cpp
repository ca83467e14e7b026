// The recording Tavrin object and the FMEA stand-in.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

#include "common/TemplateCopy.h"
#include "common/WorksheetNames.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"

namespace qelWorkbench::fakes {

using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::BooleanSetting;
using qelcommon::m_Interface::NumberSetting;
using qelcommon::m_Interface::TextSetting;

void CallLog::Note(std::string entry) {
    entries_.push_back(std::move(entry));
    if (!failOn_.empty() && entries_.back() == failOn_) {
        failOn_.clear();
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall, "qelWorkbench.StandIn");
    }
}

std::vector<std::string> CallLog::Of(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : entries_)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

CallLog& Calls() {
    static CallLog log;
    return log;
}

std::string SheetLabel(const qelxl::Worksheet* sheet) {
    return sheet ? sheet->GetName() : "none";
}

qelxl::Worksheet* CopyStandInTemplate(qelxl::Application& app, std::string_view base, std::string_view templateName,
                                      std::string_view library) {
    std::string name = qelcommon::m_Interface::GetUniqueWorksheetName(&app, base);
    return qelcommon::m_Interface::CopyTemplate(app, name, templateName, false, false, library);
}

namespace {

class RecordingTavrin final : public TavrinObject {
public:
    ~RecordingTavrin() override { Note("Release"); }
    void About() override { Note("About"); }
    void NewWorksheet() override { Note("NewWorksheet"); }
    void FormatCell() override { Note("FormatCell"); }
    void SetExcelInstance(qelxl::Application*, qel::WindowHandle) override { Note("SetExcelInstance"); }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { Note("SetExcelWorksheet(" + SheetLabel(obj) + ")"); }
    void InsertColumn() override { Note("InsertColumn"); }
    void InsertRow() override { Note("InsertRow"); }
    void CellComment() override { Note("CellComment"); }
    void DeleteColumn() override { Note("DeleteColumn"); }
    void DeleteRow() override { Note("DeleteRow"); }
    void CheckSpelling() override { Note("CheckSpelling"); }
    void Calculate() override { Note("Calculate"); }
    void Splash() override { Note("Splash"); }
    void Expand() override { Note("Expand"); }
    void AddGraphs() override { Note("AddGraphs"); }
    void DeleteGraphs() override { Note("DeleteGraphs"); }
    void NextWorksheet() override { Note("NextWorksheet"); }
    void Sort() override { Note("Sort"); }
    void Options() override { Note("Options"); }
    std::string VERSION() override {
        Note("VERSION");
        return "3.10.395";
    }
    void Check() override { Note("Check"); }
    void CreateWorksheet(long qelType, const std::string&, bool, bool, const std::string&, const std::string&,
                         const std::string&, long, long) override {
        Note("CreateWorksheet(" + std::to_string(qelType) + ")");
    }
    void Toolbar() override { Note("Toolbar"); }
    void Toolbox() override { Note("Toolbox"); }

private:
    static void Note(const std::string& member) { Calls().Note("Tavrin." + member); }
};

// The names an FMEA worksheet is created with, as the FMEA library writes them.
void AddFMEANames(qelxl::Worksheet& ws) {
    AddSetting(ws, "qelTavrinVersion", TextSetting("3.10.59"));
    AddSetting(ws, "qelWorksheetType", NumberSetting(20));
    const std::pair<const char*, std::string> shared[] = {
        {"qelNumberofRows", NumberSetting(1)},      {"qelNumberofColumns", NumberSetting(1)},
        {"qelActiveRow", NumberSetting(9)},         {"qelActiveColumn", NumberSetting(4)},
        {"qelAutoNumber", BooleanSetting(true)},    {"qelPareto", BooleanSetting(false)},
        {"qelNavigator", BooleanSetting(false)},    {"qelCalculated", BooleanSetting(false)},
        {"qelDecPlaces", NumberSetting(2)},         {"qelFMEAGrouped", NumberSetting(0)},
        {"qelFMEARPNColorMode", NumberSetting(1)},  {"qelFMEARPNColorLowValue", NumberSetting(100)},
        {"qelFMEARPNColorHighValue", NumberSetting(600)}, {"qelFMEARPNColorLowColor", NumberSetting(65280)},
        {"qelFMEARPNColorMediumColor", NumberSetting(65535)}, {"qelFMEARPNColorHighColor", NumberSetting(255)},
        {"qelFMEARPNAutoColor", BooleanSetting(true)}, {"qelFMEARPNColored", BooleanSetting(false)},
    };
    for (const auto& [name, formula] : shared)
        AddSetting(ws, name, formula);
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j)
            AddSetting(ws, "qelFMEARPNColor_" + std::to_string(i) + "_" + std::to_string(j), NumberSetting(65280));
}

class StandInFMEA final : public FMEAObject, private StandIn {
public:
    StandInFMEA() : StandIn("FMEA") {}
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override { KeepInstance(obj, hwnd); }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override { KeepSheet(obj, "SetExcelWorksheet"); }
    void Calendar() override { Note("Calendar"); }
    void Import() override { Note("Import"); }
    void NewWorksheet() override {
        Note("NewWorksheet");
        if (!app_) return;
        if (qelxl::Worksheet* ws = CopyStandInTemplate(*app_, "FMEA", "template_FMEA", "qelFMEA")) {
            AddFMEANames(*ws);
            sheet_ = ws; // the library goes on with the sheet it made
        }
    }
    void InsertRow() override { Note("InsertRow"); }
    void DeleteRow() override { Note("DeleteRow"); }
    void AddRPNColor() override { Note("AddRPNColor"); }
    void RemoveRPNColor() override { Note("RemoveRPNColor"); }
    void Options() override { Note("Options"); }
    void Definitions() override { Note("Definitions"); }
    void GroupFMEA() override { Note("GroupFMEA"); }
    void UnGroupFMEA() override { Note("UnGroupFMEA"); }
    void Sort() override { Note("Sort"); }
    std::string Version() override { return "3.10.59"; }
};

} // namespace

std::unique_ptr<TavrinObject> MakeRecordingTavrin() {
    return std::make_unique<RecordingTavrin>();
}

std::unique_ptr<FMEAObject> MakeStandInFMEA() {
    return std::make_unique<StandInFMEA>();
}

} // namespace qelWorkbench::fakes
