#include "TestHelpers.h"

#include "qel/xml.h"
#include "qelTavrinObjects3/Affinity.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;

namespace {

class AffinityFiles : public testutil::TempDir {};

void FillElement(AFElement& e, int seed) {
    e.TextAlignment(1 + seed % 3);
    e.Color(0x10203 * seed);
    e.FontColor(0xFFFFFF - seed);
    e.FontSize(9.5 + seed);
    e.FontStyle(1 + seed % 4);
    e.FontName(seed % 2 ? "Arial" : "Segoe UI");
    e.Description("Idea text " + std::to_string(seed) + "\r\nsecond line & <more>");
    e.ID("Shape " + std::to_string(seed));
}

void SameElement(const AFElement& a, const AFElement& b) {
    EXPECT_EQ(a.TextAlignment(), b.TextAlignment());
    EXPECT_EQ(a.Color(), b.Color());
    EXPECT_EQ(a.FontColor(), b.FontColor());
    EXPECT_EQ(a.FontSize(), b.FontSize());
    EXPECT_EQ(a.FontStyle(), b.FontStyle());
    EXPECT_EQ(a.FontName(), b.FontName());
    EXPECT_EQ(a.Description(), b.Description());
    EXPECT_EQ(a.ID(), b.ID());
}

void SameIdea(const cIdea& a, const cIdea& b) {
    SameElement(a, b);
    EXPECT_EQ(a.Active(), b.Active());
    EXPECT_EQ(a.GUID(), b.GUID());
}

void SameIdeas(const cIdeas& a, const cIdeas& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (long i = 1; i <= a.Count(); ++i)
        SameIdea(*a.Item(static_cast<double>(i)), *b.Item(static_cast<double>(i)));
}

void SameGroup(const cGroup& a, const cGroup& b) {
    SameElement(a, b);
    EXPECT_EQ(a.FrameColor(), b.FrameColor());
    EXPECT_EQ(a.Expanded(), b.Expanded());
    EXPECT_EQ(a.GUID(), b.GUID());
    SameIdeas(*a.Ideas(), *b.Ideas());
}

std::shared_ptr<cAF> RichDiagram() {
    auto af = std::make_shared<cAF>();
    af->Title("Why do customers call?");
    af->ProjectName("Support");
    af->UserName("J. Doe");
    af->DateCreated(46000.75);
    FillElement(*af->ProblemStatement(), 1);
    int seed = 2;
    for (int g = 0; g < 3; ++g) {
        auto group = af->Groups()->Add();
        FillElement(*group, seed++);
        group->FrameColor(0x0000FF + g);
        group->Expanded(g % 2 == 0);
        for (int i = 0; i < g; ++i) { // the first group stays empty
            auto idea = group->Ideas()->Add();
            FillElement(*idea, seed++);
            idea->Active(i % 2 == 0);
        }
    }
    for (int i = 0; i < 2; ++i) {
        auto idea = af->Ideas()->Add("loose " + std::to_string(i));
        FillElement(*idea, seed++);
        idea->Active(true);
    }
    return af;
}

} // namespace

TEST_F(AffinityFiles, DiagramRoundTripsThroughAFile) {
    auto af = RichDiagram();
    testutil::SaveObject(*af, "qelAffinity", File("a.xml"));
    bool ok = false;
    qelXML3::XMLDocument back;
    back.Load(File("a.xml"), ok);
    ASSERT_TRUE(ok);
    cAF r;
    back.ReadObject(r, "qelAffinity");
    ASSERT_TRUE(back.LastReadOK());

    EXPECT_EQ(r.Title(), af->Title());
    EXPECT_EQ(r.ProjectName(), af->ProjectName());
    EXPECT_EQ(r.UserName(), af->UserName());
    EXPECT_EQ(r.DateCreated(), af->DateCreated());
    SameElement(*r.ProblemStatement(), *af->ProblemStatement());
    ASSERT_EQ(r.Groups()->Count(), 3);
    for (long g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        SameGroup(*af->Groups()->Item(static_cast<double>(g)), *r.Groups()->Item(static_cast<double>(g)));
    }
    SameIdeas(*af->Ideas(), *r.Ideas());

    std::string text = testutil::Slurp(dir / "a.xml");
    for (const char* tag :
         {"<GroupsCount>3</GroupsCount>", "<IdeasCount>2</IdeasCount>", "<Group1>", "<Group3>", "<Idea2>",
          "<GIdeasCount>2</GIdeasCount>", "<GIdea1>", "<ProblemStatement>"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag;
    EXPECT_EQ(text.find("<Group_"), std::string::npos);
    // The first group has no ideas and so no GIdeasCount.
    auto g1 = text.find("<Group1>"), g2 = text.find("<Group2>");
    EXPECT_EQ(text.substr(g1, g2 - g1).find("GIdeasCount"), std::string::npos);
}

TEST(Affinity, EmptyDiagramStoresZeroCounts) {
    cAF af;
    qelXML3::XMLDocument doc;
    doc.WriteObject(af, "qelAffinity");
    struct Probe : qelXML3::IXMLPropertyBag {
        qel::Variant groups, ideas, group1;
        std::string XMLClassName() const override { return "Probe"; }
        void WriteProperties(qelXML3::PropertyBag&) override {}
        void ReadProperties(qelXML3::PropertyBag& bag) override {
            groups = bag.ReadProperty("GroupsCount");
            ideas = bag.ReadProperty("IdeasCount");
            group1 = bag.ReadProperty("Group1");
        }
    } probe;
    doc.ReadObject(probe, "qelAffinity");
    EXPECT_EQ(probe.groups, qel::Variant("0"));
    EXPECT_EQ(probe.ideas, qel::Variant("0"));
    EXPECT_TRUE(probe.group1.IsEmpty());
    cAF back;
    doc.ReadObject(back, "qelAffinity");
    EXPECT_EQ(back.Groups()->Count(), 0);
    EXPECT_EQ(back.Ideas()->Count(), 0);
}

TEST(Affinity, StandaloneCollectionsUseUnderscoreNamesAndAppend) {
    cGroups stored;
    for (int i = 0; i < 3; ++i)
        stored.Add()->Description("stored " + std::to_string(i));
    qelXML3::XMLDocument doc;
    doc.WriteObject(stored, "g");
    struct Probe : qelXML3::IXMLPropertyBag {
        qel::Variant count;
        bool hasMember = false;
        std::string XMLClassName() const override { return "Probe"; }
        void WriteProperties(qelXML3::PropertyBag&) override {}
        void ReadProperties(qelXML3::PropertyBag& bag) override {
            count = bag.ReadProperty("GroupCount");
            cGroup g;
            bag.ReadProperty("Group_3", g);
            hasMember = g.Description() == "stored 2";
        }
    } probe;
    doc.ReadObject(probe, "g");
    EXPECT_EQ(probe.count, qel::Variant("3"));
    EXPECT_TRUE(probe.hasMember);

    cGroups target;
    target.Add("mine 1");
    target.Add("mine 2");
    doc.ReadObject(target, "g");
    ASSERT_EQ(target.Count(), 5);
    EXPECT_EQ(target.Item(1), target.Item("MINE 1"));
    EXPECT_EQ(target.Item(3)->Description(), "stored 0");
    EXPECT_EQ(target.Item(5)->Description(), "stored 2");

    cIdeas ideas;
    ideas.Add()->Description("i");
    qelXML3::XMLDocument idoc;
    idoc.WriteObject(ideas, "i");
    cIdeas ideasBack;
    idoc.ReadObject(ideasBack, "i");
    ASSERT_EQ(ideasBack.Count(), 1);
    EXPECT_EQ(ideasBack.Item(1)->GUID(), ideas.Item(1)->GUID());
}

TEST(Affinity, GuidsAreFreshAndInRegistryForm) {
    std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        cIdea idea;
        cGroup group;
        for (const std::string& g : {idea.GUID(), group.GUID()}) {
            EXPECT_EQ(g.size(), 38u);
            EXPECT_TRUE(std::regex_match(g, form)) << g;
            EXPECT_TRUE(seen.insert(g).second) << "repeated " << g;
        }
    }
}

TEST(Affinity, StoredIdeaWithoutGuidReadsBackEmpty) {
    struct NoGuid : qelXML3::IXMLPropertyBag {
        std::string XMLClassName() const override { return "cIdea"; }
        void WriteProperties(qelXML3::PropertyBag& bag) override {
            bag.WriteProperty("Description", "old idea");
        }
        void ReadProperties(qelXML3::PropertyBag&) override {}
    } old;
    qelXML3::XMLDocument doc;
    doc.WriteObject(old, "i");
    cIdea idea;
    EXPECT_FALSE(idea.GUID().empty());
    doc.ReadObject(idea, "i");
    EXPECT_EQ(idea.Description(), "old idea");
    EXPECT_EQ(idea.GUID(), "");
}

TEST(Affinity, AddWithKeys) {
    cIdeas ideas;
    auto a = ideas.Add(), b = ideas.Add();
    EXPECT_NE(a, b);
    EXPECT_EQ(ideas.Count(), 2);
    auto k = ideas.Add("key");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(ideas.Add("key"), nullptr);
    EXPECT_EQ(ideas.Add("KEY"), nullptr);
    EXPECT_EQ(ideas.Count(), 3);
    EXPECT_EQ(ideas.Item("KEY"), k);
    EXPECT_EQ(ideas.Item(3), k);
    EXPECT_NE(ErrorOf([&] { ideas.Item("other"); }), 0);
    EXPECT_NE(ErrorOf([&] { ideas.Item(4); }), 0);
    ideas.Remove("Key");
    EXPECT_EQ(ideas.Count(), 2);
    std::vector<std::shared_ptr<cIdea>> seen;
    for (auto idea : ideas)
        seen.push_back(idea);
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<cIdea>>{a, b}));
    ideas.Clear();
    EXPECT_EQ(ideas.Count(), 0);
    EXPECT_EQ(a->Description(), "") << "members outlive the cleared collection";
}

TEST(Affinity, NewObjectsHoldNoEnumerationMember) {
    cIdea idea;
    EXPECT_EQ(idea.TextAlignment(), 0);
    EXPECT_EQ(idea.FontStyle(), 0);
    EXPECT_FALSE(idea.Active());
    cAF af;
    EXPECT_EQ(af.DateCreated(), 0);
    EXPECT_EQ(af.ProblemStatement()->TextAlignment(), 0);
}

TEST(Affinity, ReadingReplacesCollectionsOnlyWithStoredMembers) {
    auto af = RichDiagram();
    qelXML3::XMLDocument doc;
    doc.WriteObject(*af, "a");
    cAF target;
    auto oldGroups = target.Groups();
    oldGroups->Add()->Description("mine");
    doc.ReadObject(target, "a");
    EXPECT_NE(target.Groups(), oldGroups);
    EXPECT_EQ(oldGroups->Count(), 1);
    EXPECT_EQ(target.Groups()->Count(), 3);

    // Stored counts of 0 leave the collections as they were.
    cAF empty;
    qelXML3::XMLDocument edoc;
    edoc.WriteObject(empty, "a");
    auto kept = target.Groups();
    edoc.ReadObject(target, "a");
    EXPECT_EQ(target.Groups(), kept);
    EXPECT_EQ(target.Groups()->Count(), 3);
}

TEST_F(AffinityFiles, DamagedStepsArePassedOverAndCollectionsKept) {
    auto af = RichDiagram();
    testutil::SaveObject(*af, "qelAffinity", File("a.xml"));
    bool ok = false;
    std::string text = testutil::Slurp(dir / "a.xml");
    // A damaged value inside the third group, and a damaged date.
    auto g3 = text.find("<Group3>");
    auto size = text.find("<FontSize>", g3);
    text.replace(size, std::string("<FontSize>").size(), "<FontSize>x");
    auto date = text.find("<DateCreated>");
    text.replace(date, std::string("<DateCreated>").size(), "<DateCreated>y");
    testutil::Spit(dir / "a.xml", text);

    qelXML3::XMLDocument back;
    back.Load(File("a.xml"), ok);
    ASSERT_TRUE(ok);
    cAF target;
    target.DateCreated(1.5);
    auto mine = target.Groups();
    mine->Add()->Description("mine");
    EXPECT_EQ(ErrorOf([&] { back.ReadObject(target, "qelAffinity"); }), 0);
    EXPECT_EQ(target.Title(), af->Title());
    EXPECT_EQ(target.DateCreated(), 1.5);
    EXPECT_EQ(target.Groups(), mine);
    ASSERT_EQ(target.Groups()->Count(), 1);
    EXPECT_EQ(target.Groups()->Item(1)->Description(), "mine");
    EXPECT_EQ(target.Ideas()->Count(), 2) << "later steps still run";
}
