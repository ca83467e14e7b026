// The landed qelAffinity3 behind the host's interface.
#include "qelWorkbench/Objects.h"

#include "qelAffinity3/Affinity.h"

namespace qelWorkbench {

namespace {

class RealAffinity final : public AffinityObject {
public:
    void AddIdea() override { a_.AddIdea(); }
    void AddGroup() override { a_.AddGroup(); }
    void ProblemStatement() override { a_.ProblemStatement(); }
    void DeleteSelectedIdeas() override { a_.DeleteSelectedIdeas(); }
    void ExpandAllGroups() override { a_.ExpandAllGroups(); }
    void CollapseAllGroups() override { a_.CollapseAllGroups(); }
    void CopySelectedIdeas() override { a_.CopySelectedIdeas(); }
    void SetWorksheet(qelxl::Worksheet* obj) override { a_.SetWorksheet(obj); }
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle xlwindow) override {
        a_.SetExcelInstance(obj, xlwindow);
    }
    void ModifyIdea(const std::string& ID) override { a_.ModifyIdea(ID); }
    void ActiveIdea(const std::string& ID) override { a_.ActiveIdea(ID); }
    void MoveIdeasToGroup(std::optional<long> GroupNumber) override { a_.MoveIdeasToGroup(GroupNumber); }
    void ExpandGroup(short GroupNumber) override { a_.ExpandGroup(GroupNumber); }
    void CollapseGroup(short GroupNumber) override { a_.CollapseGroup(GroupNumber); }
    void ModifyGroup(const std::string& ID) override { a_.ModifyGroup(ID); }
    std::string Version() override { return a_.Version(); }
    void ActivateAllUngroupedIdeas() override { a_.ActivateAllUngroupedIdeas(); }
    void Options() override { a_.Options(); }

private:
    qelAffinity3::Affinity a_;
};

} // namespace

std::unique_ptr<AffinityObject> MakeAffinity() {
    return std::make_unique<RealAffinity>();
}

} // namespace qelWorkbench
