// An affinity object that only notes the host's calls, for the tests of the
// host's call order; the host program itself uses the landed library.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

namespace qelWorkbench::fakes {

namespace {

class RecordingAffinity final : public AffinityObject, private StandIn {
public:
    RecordingAffinity() : StandIn("Affinity") {}
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override {
        KeepInstance(obj, hwnd);
    }
    void SetWorksheet(qelxl::Worksheet* obj) override { KeepSheet(obj, "SetWorksheet"); }
    std::string Version() override { return "3.10.92"; }
    void ProblemStatement() override { Note("ProblemStatement"); }
    void AddGroup() override { Note("AddGroup"); }
    void AddIdea() override { Note("AddIdea"); }
    void ActiveIdea(const std::string& ID) override { Note("ActiveIdea(" + ID + ")"); }
    void ModifyIdea(const std::string& ID) override { Note("ModifyIdea(" + ID + ")"); }
    void ModifyGroup(const std::string& ID) override { Note("ModifyGroup(" + ID + ")"); }
    void MoveIdeasToGroup(std::optional<long> GroupNumber) override {
        Note(GroupNumber ? "MoveIdeasToGroup(" + std::to_string(*GroupNumber) + ")"
                         : std::string("MoveIdeasToGroup"));
    }
    void ExpandGroup(short GroupNumber) override { Note("ExpandGroup(" + std::to_string(GroupNumber) + ")"); }
    void CollapseGroup(short GroupNumber) override {
        Note("CollapseGroup(" + std::to_string(GroupNumber) + ")");
    }
    void ExpandAllGroups() override { Note("ExpandAllGroups"); }
    void CollapseAllGroups() override { Note("CollapseAllGroups"); }
    void DeleteSelectedIdeas() override { Note("DeleteSelectedIdeas"); }
    void CopySelectedIdeas() override { Note("CopySelectedIdeas"); }
    void ActivateAllUngroupedIdeas() override { Note("ActivateAllUngroupedIdeas"); }
    void Options() override { Note("Options"); }
};

} // namespace

std::unique_ptr<AffinityObject> MakeRecordingAffinity() {
    return std::make_unique<RecordingAffinity>();
}

} // namespace qelWorkbench::fakes
