// The recording Tavrin and FMEA objects.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

#include "common/TemplateCopy.h"
#include "common/WorksheetNames.h"

#include "qel/error.h"

namespace qelWorkbench::fakes {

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
    void Recalculate() override { Note("Recalculate"); }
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

// Records the calls the host makes of an FMEA object, for the tests of the
// host's call order.
class RecordingFMEA final : public FMEAObject {
public:
    ~RecordingFMEA() override { Note("Release"); }
    void SetExcelInstance(qelxl::Application*, qel::WindowHandle) override { Note("SetExcelInstance"); }
    void SetExcelWorksheet(qelxl::Worksheet* obj) override {
        Note("SetExcelWorksheet(" + SheetLabel(obj) + ")");
    }
    void Calendar() override { Note("Calendar"); }
    void Import() override { Note("Import"); }
    void NewWorksheet() override { Note("NewWorksheet"); }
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

private:
    static void Note(const std::string& member) { Calls().Note("FMEA." + member); }
};

} // namespace

std::unique_ptr<TavrinObject> MakeRecordingTavrin() {
    return std::make_unique<RecordingTavrin>();
}

std::unique_ptr<FMEAObject> MakeRecordingFMEA() {
    return std::make_unique<RecordingFMEA>();
}

} // namespace qelWorkbench::fakes
