// The affinity stand-in: item shapes named and marked as the affinity library
// draws them (problem statement "Heading", group titles G_n with frames F_n,
// ungrouped ideas I_r_c, grouped ideas G_n#m; active = red outline of weight
// 5), laid out simply. Texts come from input boxes in place of the item dialog.
#include "qelWorkbench/Fakes.h"

#include "standin_internal.h"

#include "common/WorksheetSettings.h"

#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <regex>

namespace qelWorkbench::fakes {

namespace {

constexpr float kItemWidth = 100, kItemHeight = 30, kGap = 20, kHeadingTop = 71, kHeadingHeight = 40;
constexpr float kGroupTop = kHeadingTop + kHeadingHeight + 15;
constexpr float kIdeaStep = 35, kIdeasTop = 360;
constexpr long kIdeaColumns = 5;
constexpr long kRed = 255;

const std::regex kGroupTitle("G_([0-9]+)");
const std::regex kGroupedIdea("G_([0-9]+)#([0-9]+)");
const std::regex kUngroupedIdea("I_([0-9]+)_([0-9]+)");

class StandInAffinity final : public AffinityObject, private StandIn {
public:
    StandInAffinity() : StandIn("Affinity") {}
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) override { KeepInstance(obj, hwnd); }
    void SetWorksheet(qelxl::Worksheet* obj) override { KeepSheet(obj, "SetWorksheet"); }
    std::string Version() override { return "3.10.92"; }

    void ProblemStatement() override {
        Note("ProblemStatement");
        if (!Diagram()) return;
        if (qelxl::Shape* heading = sheet_->Shapes().Find("Heading")) {
            std::string text = qel::InputBox("Problem statement:", "Modify Problem Statement", heading->TextFrame.Text);
            if (!text.empty()) heading->TextFrame.SetText(text);
            return;
        }
        std::string text = qel::InputBox("Problem statement:", "Add Problem Statement");
        if (text.empty()) return;
        qelxl::Shape& s = Item("Heading", Left(2) + 100, kHeadingTop, 300, kHeadingHeight, text, 16761024);
        s.Line.Visible = true;
        Changed();
    }

    void AddGroup() override {
        Note("AddGroup");
        if (!Diagram()) return;
        std::string text = qel::InputBox("Group text:", Morph() ? "Add Segment" : "Add Group");
        if (text.empty()) return;
        long n = Groups() + 1;
        float left = Left(3) + static_cast<float>(n - 1) * (kItemWidth + kGap);
        qelxl::Shape& frame = Item("F_" + std::to_string(n), left - 10, kGroupTop + 0.75f * kItemHeight,
                                   kItemWidth + 20, kItemHeight, "Expand", 12632256);
        frame.TextFrame.Font.Size = 8;
        frame.TextFrame.HorizontalAlignment = -4131;
        frame.TextFrame.VerticalAlignment = -4107;
        qelxl::Shape& group = Item("G_" + std::to_string(n), left, kGroupTop, kItemWidth, kItemHeight, text, 65408);
        group.Shadow.Visible = true;
        Changed();
    }

    void AddIdea() override {
        Note("AddIdea");
        if (!Diagram()) return;
        std::string text = qel::InputBox("Idea text:", Morph() ? "Add Solution" : "Add Idea");
        if (text.empty()) return;
        long count = 0;
        for (qelxl::Shape* s : sheet_->Shapes().InZOrder())
            if (std::regex_match(s->Name(), kUngroupedIdea)) ++count;
        long row = count / kIdeaColumns + 1, col = count % kIdeaColumns + 1;
        qelxl::Shape& idea = Item("I_" + std::to_string(row) + "_" + std::to_string(col),
                                  Left(3) + static_cast<float>(col - 1) * (kItemWidth + 10),
                                  kIdeasTop + static_cast<float>(row - 1) * (kItemHeight + 10), kItemWidth,
                                  kItemHeight, text, 8454143);
        idea.Shadow.Visible = true;
        Changed();
    }

    void ActiveIdea(const std::string& ID) override {
        Note("ActiveIdea(" + ID + ")");
        if (!Diagram()) return;
        qelxl::Shape& s = sheet_->Shapes().Item(ID);
        Mark(s, s.Line.ForeColor.RGB != kRed);
    }

    void ModifyIdea(const std::string& ID) override { Modify("ModifyIdea", ID); }
    void ModifyGroup(const std::string& ID) override { Modify("ModifyGroup", ID); }

    void MoveIdeasToGroup(std::optional<long> GroupNumber) override {
        Note(GroupNumber ? "MoveIdeasToGroup(" + std::to_string(*GroupNumber) + ")" : std::string("MoveIdeasToGroup"));
        if (!Diagram() || Morph()) return;
        if (!GroupNumber) {
            std::string typed = qel::InputBox("Group number:", "Move Ideas to Group");
            if (typed.empty()) return;
            GroupNumber = std::stol(typed);
        }
        const std::string group = "G_" + std::to_string(*GroupNumber);
        if (!sheet_->Shapes().Find(group)) return;
        auto m = static_cast<long>(GroupedIdeas(*GroupNumber).size());
        for (qelxl::Shape* s : sheet_->Shapes().InZOrder()) {
            if (!std::regex_match(s->Name(), kUngroupedIdea) || s->Line.ForeColor.RGB != kRed) continue;
            s->SetName(group + "#" + std::to_string(++m));
            s->Shadow.Visible = false;
            s->ZOrder(qelxl::msoBringToFront);
            Mark(*s, false);
        }
        Layout(*GroupNumber, true);
    }

    void ExpandGroup(short GroupNumber) override {
        Note("ExpandGroup(" + std::to_string(GroupNumber) + ")");
        if (Diagram()) Layout(GroupNumber, true);
    }
    void CollapseGroup(short GroupNumber) override {
        Note("CollapseGroup(" + std::to_string(GroupNumber) + ")");
        if (Diagram()) Layout(GroupNumber, false);
    }
    void ExpandAllGroups() override {
        Note("ExpandAllGroups");
        for (long n = 1; Diagram() && n <= Groups(); ++n)
            Layout(n, true);
    }
    void CollapseAllGroups() override {
        Note("CollapseAllGroups");
        for (long n = 1; Diagram() && n <= Groups(); ++n)
            Layout(n, false);
    }
    void DeleteSelectedIdeas() override { Note("DeleteSelectedIdeas"); }
    void CopySelectedIdeas() override { Note("CopySelectedIdeas"); }
    void ActivateAllUngroupedIdeas() override { Note("ActivateAllUngroupedIdeas"); }
    void Options() override { Note("Options"); }

private:
    long Kind() const {
        if (!sheet_) return 0;
        return qelcommon::m_Interface::ReadNumberSetting(*sheet_, "qelWorksheetType").value_or(0);
    }
    bool Diagram() const { return Kind() == 8 || Kind() == 9; }
    bool Morph() const { return Kind() == 9; }
    float Left(long column) const { return static_cast<float>(sheet_->Columns(column).Left()); }

    long Groups() const {
        long n = 0;
        while (sheet_->Shapes().Find("G_" + std::to_string(n + 1)))
            ++n;
        return n;
    }

    std::vector<qelxl::Shape*> GroupedIdeas(long group) const {
        std::vector<qelxl::Shape*> ideas;
        std::smatch m;
        for (qelxl::Shape* s : sheet_->Shapes().InZOrder())
            if (std::regex_match(s->Name(), m, kGroupedIdea) && std::stol(m[1].str()) == group) ideas.push_back(s);
        return ideas;
    }

    qelxl::Shape& Item(const std::string& name, float left, float top, float width, float height,
                       const std::string& text, long fill) {
        qelxl::Shape& s = sheet_->Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, left, top, width, height);
        s.SetName(name);
        s.TextFrame.SetText(text);
        s.TextFrame.Font.Name = "Arial";
        s.TextFrame.Font.Size = 10;
        s.Fill.ForeColor.SetRGB(fill);
        s.Line.Visible = true;
        Mark(s, false);
        s.OnAction = sheet_->CodeName() + ".RedirectButton";
        return s;
    }

    static void Mark(qelxl::Shape& s, bool active) {
        s.Line.ForeColor.SetRGB(active ? kRed : 0);
        s.Line.Weight = active ? 5.0f : 1.0f;
    }

    // The group's ideas spread out below its title, or stacked on the first
    // place; its frame says what a click does next.
    void Layout(long group, bool spread) {
        qelxl::Shape* title = sheet_->Shapes().Find("G_" + std::to_string(group));
        qelxl::Shape* frame = sheet_->Shapes().Find("F_" + std::to_string(group));
        if (!title || !frame) return;
        std::vector<qelxl::Shape*> ideas = GroupedIdeas(group);
        float top = title->Top + kItemHeight + 5;
        for (size_t i = 0; i < ideas.size(); ++i) {
            ideas[i]->Left = title->Left;
            ideas[i]->Top = top + (spread ? static_cast<float>(i) * kIdeaStep : static_cast<float>(i) * 3);
        }
        size_t shown = spread ? ideas.size() : std::min<size_t>(ideas.size(), 1);
        frame->Height = 0.25f * kItemHeight + 5 + static_cast<float>(shown) * kIdeaStep + 18;
        frame->TextFrame.SetText(spread && ideas.size() > 1 ? "Collapse" : "Expand");
    }

    void Modify(const char* member, const std::string& ID) {
        Note(std::string(member) + "(" + ID + ")");
        if (!Diagram()) return;
        qelxl::Shape& s = sheet_->Shapes().Item(ID);
        std::string text = qel::InputBox("Text:", member, s.TextFrame.Text);
        if (!text.empty()) s.TextFrame.SetText(text);
    }

    // The sheet's change macro, as the library runs it after drawing.
    void Changed() {
        if (!app_) return;
        try {
            app_->Run(sheet_->Parent().GetName() + "!" + sheet_->CodeName() + ".FireChangeEvent");
        } catch (...) {
            // A sheet without the macro draws all the same.
        }
    }
};

} // namespace

std::unique_ptr<AffinityObject> MakeStandInAffinity() {
    return std::make_unique<StandInAffinity>();
}

} // namespace qelWorkbench::fakes
