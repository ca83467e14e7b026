#include "TestHelpers.h"

#include "qel/xml.h"
#include "qelTavrinObjects3/Catalogue.h"

#include <gtest/gtest.h>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;

namespace {

class CatalogueFiles : public testutil::TempDir {};

std::shared_ptr<cTavrinTemplate> Entry(cTavrinTemplates& cat, const std::string& key, int i) {
    auto t = cat.Add(std::make_shared<cTavrinTemplate>(), key);
    t->Name("Template " + std::to_string(i));
    t->Description("Description " + std::to_string(i) + " <&>");
    t->FileLocation("/home/user/templates folder/" + std::to_string(i));
    t->FileName("t" + std::to_string(i) + ".xml");
    t->Available(i != 2);
    t->TemplateType(i == 2 ? long{qelQFD} : 100000L + i);
    return t;
}

} // namespace

TEST_F(CatalogueFiles, RoundTripComesBackInOrderWithoutKeys) {
    cTavrinTemplates cat;
    for (int i = 1; i <= 3; ++i)
        Entry(cat, "key" + std::to_string(i), i);
    testutil::SaveObject(cat, "myTemplates", File("userTemplates.xml"));
    bool ok = false;

    qelXML3::XMLDocument back;
    back.Load(File("userTemplates.xml"), ok);
    ASSERT_TRUE(ok);
    cTavrinTemplates r;
    back.ReadObject(r, "myTemplates");
    ASSERT_TRUE(back.LastReadOK());
    ASSERT_EQ(r.Count(), 3);
    for (long i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        auto a = cat.Item(static_cast<double>(i));
        auto b = r.Item(static_cast<double>(i));
        EXPECT_EQ(b->Name(), a->Name());
        EXPECT_EQ(b->Description(), a->Description());
        EXPECT_EQ(b->FileLocation(), a->FileLocation());
        EXPECT_EQ(b->FileName(), a->FileName());
        EXPECT_EQ(b->Available(), a->Available());
        EXPECT_EQ(b->TemplateType(), a->TemplateType());
        EXPECT_EQ(b->Key(), "");
    }
    EXPECT_FALSE(r.Item(2)->Available());
    EXPECT_EQ(r.Item(2)->TemplateType(), qelQFD);
    EXPECT_EQ(ErrorOf([&] { r.Item("key2"); }), kErrKeyNotFound);

    std::string text = testutil::Slurp(dir / "userTemplates.xml");
    EXPECT_EQ(
        text.rfind("<PropertyBag><cTavrinTemplates name=\"myTemplates\"><TemplateCount>3</TemplateCount>"
                   "<Template_1><Name>Template 1</Name><Description>",
                   0),
        0u);
    EXPECT_EQ(text.find("key1"), std::string::npos);
}

TEST(Catalogue, ReadingAppendsAfterExistingEntries) {
    cTavrinTemplates stored;
    Entry(stored, "a", 1);
    Entry(stored, "b", 2);
    qelXML3::XMLDocument doc;
    doc.WriteObject(stored, "myTemplates");
    cTavrinTemplates cat;
    Entry(cat, "old1", 7);
    Entry(cat, "old2", 8);
    doc.ReadObject(cat, "myTemplates");
    ASSERT_EQ(cat.Count(), 4);
    EXPECT_EQ(cat.Item(1)->Name(), "Template 7");
    EXPECT_EQ(cat.Item(2)->Name(), "Template 8");
    EXPECT_EQ(cat.Item(3)->Name(), "Template 1");
    EXPECT_EQ(cat.Item(4)->Name(), "Template 2");
    EXPECT_EQ(cat.Item("old2")->Name(), "Template 8");
}

TEST(Catalogue, EmptyCatalogueWritesNothingAndReadsBackEmpty) {
    cTavrinTemplates empty;
    struct Probe : qelXML3::IXMLPropertyBag {
        long count = -1;
        std::string XMLClassName() const override { return "Probe"; }
        void WriteProperties(qelXML3::PropertyBag&) override {}
        void ReadProperties(qelXML3::PropertyBag& bag) override { count = bag.PropertyCount(); }
    } probe;
    qelXML3::XMLDocument doc;
    doc.WriteObject(empty, "myTemplates");
    doc.ReadObject(probe, "myTemplates");
    EXPECT_EQ(probe.count, 0);
    cTavrinTemplates back;
    doc.ReadObject(back, "myTemplates");
    EXPECT_TRUE(doc.LastReadOK());
    EXPECT_EQ(back.Count(), 0);
}

TEST(Catalogue, RekeyingAndRemoval) {
    cTavrinTemplates cat;
    auto a = Entry(cat, "a", 1);
    auto b = Entry(cat, "", 2);
    EXPECT_EQ(b->Key(), "");
    cat.ChangeKey("a", "z");
    EXPECT_EQ(a->Key(), "z");
    EXPECT_EQ(cat.Item("z"), a);
    EXPECT_EQ(ErrorOf([&] { cat.ChangeKey("z", "z"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(ErrorOf([&] { cat.Remove("a"); }), kErrKeyNotFound);
    cat.Remove(1);
    EXPECT_EQ(cat.Count(), 1);
    EXPECT_EQ(cat.Item(1), b);
}
