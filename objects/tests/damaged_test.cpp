// Damaged files: each gives its error and leaves the caller's collections
// exactly as they were.
#include "TestHelpers.h"

#include "qel/xml.h"
#include "qelTavrinObjects3/Catalogue.h"
#include "qelTavrinObjects3/Template.h"

#include <gtest/gtest.h>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;

namespace {

// SetUp saves one good file and keeps its text in good. A test reads that file as it is, or writes
// a damaged copy of the text, and loads it into targets built by MakeTargets.
class Damaged : public testutil::TempDir {
protected:
    // A file with a cUserColumns of three columns under "cols" and a
    // catalogue of two entries under "cat".
    void SetUp() override {
        // The base set-up has to run first, since File and dir, used below, come from the base
        // fixture.
        TempDir::SetUp();
        cUserColumns cols;
        for (int i = 1; i <= 3; ++i) {
            auto c = cols.Add(std::make_shared<cUserColumn>(), "Column " + std::to_string(i));
            c->Label("stored " + std::to_string(i));
            // The numbers differ per column, 101 to 103 here and sizes 11 to 13 below, so that a
            // search for 103 or 13 in the saved text lands in the third column, after two intact
            // ones.
            c->MatrixIndex(static_cast<std::int16_t>(100 + i));
            c->Format()->Font()->Size(10 + i);
        }
        cTavrinTemplates cat;
        for (int i = 1; i <= 2; ++i) {
            auto t = cat.Add(std::make_shared<cTavrinTemplate>(), "k" + std::to_string(i));
            t->Name("stored " + std::to_string(i));
            t->TemplateType(qelQFD);
            t->Available(true);
        }
        qelXML3::XMLDocument doc;
        doc.WriteObject(cols, "cols");
        doc.WriteObject(cat, "cat");
        bool ok = false;
        doc.Save(File("good.xml"), ok);
        ASSERT_TRUE(ok);
        good = testutil::Slurp(dir / "good.xml");
    }

    // Targets that already hold members of their own.
    void MakeTargets() {
        // Fresh collections on each call, so a loop over several damages starts every round from
        // the same state. Their keys differ from the stored "Column 1" to "Column 3", so a key
        // clash cannot be what stops a read.
        targetCols = std::make_shared<cUserColumns>();
        targetCols->Add(std::make_shared<cUserColumn>(), "Mine A")->Label("mine A");
        targetCols->Add(std::make_shared<cUserColumn>(), "Mine B")->Label("mine B");
        targetCat = std::make_shared<cTavrinTemplates>();
        targetCat->Add(std::make_shared<cTavrinTemplate>(), "x")->Name("mine x");
        targetCat->Add(std::make_shared<cTavrinTemplate>(), "y")->Name("mine y");
    }

    void ExpectTargetsUntouched() {
        // The count is asserted before members are fetched by position. A failed ASSERT leaves
        // just this function; the calling test carries on.
        ASSERT_EQ(targetCols->Count(), 2);
        EXPECT_EQ(targetCols->Item(1)->Label(), "mine A");
        EXPECT_EQ(targetCols->Item("Mine B")->Label(), "mine B");
        // If a read added members one by one, damage in the third column would leave "Column 1"
        // and "Column 2" behind. The count and this key would both show it.
        EXPECT_EQ(targetCols->KeyExists("Column 1"), kNone);
        ASSERT_EQ(targetCat->Count(), 2);
        EXPECT_EQ(targetCat->Item(1)->Name(), "mine x");
        EXPECT_EQ(targetCat->Item(2)->Name(), "mine y");
    }

    std::string good;
    std::shared_ptr<cUserColumns> targetCols;
    std::shared_ptr<cTavrinTemplates> targetCat;
};

// Changes the first occurrence only, in a copy, so good stays intact for the next row. A missing
// search text is reported and the text comes back unchanged. ASSERT cannot be used here because
// the function returns a value.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST_F(Damaged, GoodFileAppendsAfterExistingMembers) {
    MakeTargets();
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(File("good.xml"), ok);
    ASSERT_TRUE(ok);
    doc.ReadObject(*targetCols, "cols");
    doc.ReadObject(*targetCat, "cat");
    // Two own members plus three stored ones. The first stored column lands at position 3, and the
    // third has font size 10 + 3 = 13.
    ASSERT_EQ(targetCols->Count(), 5);
    EXPECT_EQ(targetCols->Item(3)->Label(), "stored 1");
    EXPECT_EQ(targetCols->Item("Column 3")->Label(), "stored 3");
    EXPECT_EQ(targetCols->Item("Column 3")->Format()->Font()->Size(), 13);
    ASSERT_EQ(targetCat->Count(), 4);
    EXPECT_EQ(targetCat->Item(1)->Name(), "mine x");
    EXPECT_EQ(targetCat->Item(4)->Name(), "stored 2");
}

TEST_F(Damaged, BadValuesGiveTheirErrorAndAddNothing) {
    // The section decides which target is read. The from text must occur in the saved file exactly
    // as written there, so a change to the output format or to SetUp's values has to be carried
    // over to the rows.
    struct Row {
        const char* name;
        const char* section;
        std::string from, to;
        long error;
    };
    // Error 13 is a type mismatch and 6 an overflow: 40000 is above the 16-bit limit of 32767, and
    // 99999999999 is above 2147483647. The count 2000000000 still fits 32 bits, so it converts and
    // fails as a subscript instead. Both catalogue entries hold the same type text, hence the
    // closing Template_1 or Template_2 tag in the search text.
    const Row rows[] = {
        {"text in a 16-bit number", "cols", "<MatrixIndex>103</MatrixIndex>",
         "<MatrixIndex>abc</MatrixIndex>", 13},
        {"16-bit overflow", "cols", "<MatrixIndex>103</MatrixIndex>", "<MatrixIndex>40000</MatrixIndex>", 6},
        {"double that is no number", "cols", "<Size>13</Size>", "<Size>large</Size>", 13},
        {"Boolean that is no Boolean", "cols", "<Visible>False</Visible>", "<Visible>maybe</Visible>", 13},
        {"count that is no number", "cols", "<UserColumnCount>3</UserColumnCount>",
         "<UserColumnCount>three</UserColumnCount>", 13},
        {"count beyond the stored members", "cols", "<UserColumnCount>3</UserColumnCount>",
         "<UserColumnCount>2000000000</UserColumnCount>", qel::vb::SubscriptOutOfRange},
        {"object where a text belongs", "cols", "<Label>stored 2</Label>", "<Label><x>1</x></Label>", 13},
        {"text where an object belongs", "cols", "<Heading><Label/>", "<Heading>oops<Label/>", 13},
        {"32-bit overflow in the catalogue", "cat", "<TemplateType>5</TemplateType></Template_1>",
         "<TemplateType>99999999999</TemplateType></Template_1>", 6},
        {"type text in the catalogue", "cat",
         "<Available>True</Available><TemplateType>5</TemplateType></Template_2>",
         "<Available>True</Available><TemplateType>five</TemplateType></Template_2>", 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testutil::Spit(dir / "bad.xml", Replace(good, row.from, row.to));
        MakeTargets();
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load(File("bad.xml"), ok);
        ASSERT_TRUE(ok) << "still well-formed XML";
        // Loading succeeds because the damage sits in the values, so the error first appears in
        // ReadObject. Both targets are checked afterwards, including the one that was not read.
        long err = std::string(row.section) == "cols" ? ErrorOf([&] { doc.ReadObject(*targetCols, "cols"); })
                                                      : ErrorOf([&] { doc.ReadObject(*targetCat, "cat"); });
        EXPECT_EQ(err, row.error);
        EXPECT_FALSE(doc.LastReadOK());
        ExpectTargetsUntouched();
    }
}

TEST_F(Damaged, TruncatedFileFailsToLoadAndReadsNothing) {
    // The smallest cut still matters: saved files end in "</PropertyBag>" and CR LF, so dropping 5
    // characters leaves "</PropertyB". Dropping just the line break would leave well-formed XML.
    for (size_t cut : {good.size() / 3, good.size() / 2, good.size() - 5}) {
        SCOPED_TRACE(cut);
        testutil::Spit(dir / "cut.xml", good.substr(0, cut));
        MakeTargets();
        qelXML3::XMLDocument doc;
        // Starts as true so that Load has to clear it.
        bool ok = true;
        doc.Load(File("cut.xml"), ok);
        EXPECT_FALSE(ok);
        // Reading after a failed load does not raise, unlike reading a bad value; LastReadOK is
        // the one sign of failure, and it is checked after each call.
        doc.ReadObject(*targetCols, "cols");
        EXPECT_FALSE(doc.LastReadOK());
        doc.ReadObject(*targetCat, "cat");
        EXPECT_FALSE(doc.LastReadOK());
        ExpectTargetsUntouched();
    }
}

TEST_F(Damaged, StoredKeysClashingWithTheTargetAddNothing) {
    cDefaultColumns stored;
    stored.Add(std::make_shared<cDefaultColumn>(), "a")->Label("s1");
    stored.Add(std::make_shared<cDefaultColumn>(), "b")->Label("s2");
    qelXML3::XMLDocument doc;
    doc.WriteObject(stored, "d");
    cDefaultColumns target;
    // Reading names the members "Column 1", "Column 2" whatever keys they were stored under, here
    // "a" and "b". The first would fit and the second clashes, so the test shows that the first is
    // not kept either.
    target.Add(std::make_shared<cDefaultColumn>(), "Column 2")->Label("mine");
    EXPECT_EQ(ErrorOf([&] { doc.ReadObject(target, "d"); }), qel::vb::KeyAlreadyAssociated);
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Item(1)->Label(), "mine");
    EXPECT_EQ(target.KeyExists("Column 1"), kNone);
}

TEST_F(Damaged, FailedTemplateReadRaisesAndCallerKeepsOldCollections) {
    // A template file whose second user column is damaged: reading raises,
    // and a reference the caller took beforehand still holds its columns.
    cQFDTemplate t;
    t.Name("stored");
    for (int i = 1; i <= 2; ++i)
        t.UserColumns()
            ->Add(std::make_shared<cUserColumn>(), "Column " + std::to_string(i))
            ->MatrixIndex(static_cast<std::int16_t>(i));
    testutil::SaveObject(t, "myQFD", File("t.xml"));
    bool ok = false;
    testutil::Spit(dir / "t.xml", Replace(testutil::Slurp(dir / "t.xml"), "<MatrixIndex>2</MatrixIndex>",
                                          "<MatrixIndex>2x</MatrixIndex>"));
    cQFDTemplate target;
    // Taken before the read, this reference keeps the old collection alive. The read gives the
    // template a new collection, which is why mine still counts 1 at the end while
    // target.UserColumns() counts 0.
    auto mine = target.UserColumns();
    mine->Add(std::make_shared<cUserColumn>(), "Column 1")->Label("mine");
    qelXML3::XMLDocument back;
    back.Load(File("t.xml"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ErrorOf([&] { back.ReadObject(target, "myQFD"); }), 13);
    EXPECT_FALSE(back.LastReadOK());
    EXPECT_EQ(mine->Count(), 1);
    EXPECT_EQ(mine->Item(1)->Label(), "mine");
    EXPECT_EQ(target.UserColumns()->Count(), 0) << "no half-read column list";
}
