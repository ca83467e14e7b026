/*
 * Checks that persistent objects written into an XMLDocument can be read back, both in memory and
 * through files on disk. The usual path fills a Thing with names and values, hands it to
 * WriteObject under a section name, and then reads that section into a second Thing prepared with
 * the names to ask for. ReadObject reports through LastReadOK, which speaks for the latest read,
 * while Save and Load report through their bool argument. Tests that touch the disk use a fixture
 * whose directory is created before the test body and deleted after it.
 */
#include "qel/error.h"
#include "qel/xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using qelXML3::IXMLPropertyBag;
using qelXML3::PropertyBag;
using qelXML3::XMLDocument;

namespace {

// A persistent object whose properties are a list of names and values, with
// an optional nested object written last under "Child".
struct Thing : IXMLPropertyBag {
    std::vector<std::pair<std::string, qel::Variant>> props;
    std::unique_ptr<Thing> child;
    std::function<void()> failAfterFirst; // thrown from inside WriteProperties

    std::string XMLClassName() const override { return "Thing"; }
    // Elements come out in the order of props with the child last, and the file layout test
    // compares exact bytes, so it depends on this order. The hook runs once props[0] is in the
    // bag, so a throw leaves a half-written section behind; with empty props it does not run.
    void WriteProperties(PropertyBag& bag) override {
        for (size_t i = 0; i < props.size(); ++i) {
            bag.WriteProperty(props[i].first, props[i].second, false);
            if (i == 0 && failAfterFirst) failAfterFirst();
        }
        if (child) bag.WriteProperty("Child", *child);
    }
    // Asks just for the names already in props and overwrites each value with the answer, which is
    // Empty for an absent name. A nested object is read only when the caller has allocated child
    // beforehand, so a reader must be given its shape before ReadObject.
    void ReadProperties(PropertyBag& bag) override {
        for (auto& [name, value] : props)
            value = bag.ReadProperty(name);
        if (child) bag.ReadProperty("Child", *child);
    }
};

// Binary mode keeps CR LF as it is on disk, so comparisons see the exact bytes. A file that cannot
// be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The string's length decides what is written, so zero bytes
// inside it survive, which the UTF-16 test needs; the stream closes on return, before Load opens
// the file.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel processes apart.
        // Clearing the directory first matters because process ids are reused and an aborted run
        // skips TearDown; tests that count directory entries would otherwise see leftovers.
        dir = fs::temp_directory_path() / ("qel_xml_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Builds a reader whose values start Empty, so a value found after ReadObject must have come from
// the document.
Thing names(std::vector<std::string> ns) {
    Thing t;
    for (auto& n : ns)
        t.props.emplace_back(n, qel::Variant());
    return t;
}

// Texts that XML handling easily damages: blanks alone, carriage returns (a parser turns a raw one
// into a line feed), "]]>", and control characters that XML 1.0 does not allow. The accented word
// is split into several literals because a hex escape swallows the hex digits after it: "\xAF"
// followed directly by "c" would be read as one escape.
const std::vector<std::string> kTexts = {"plain",
                                         "",
                                         "   ",
                                         "  lead and trail  ",
                                         "a&b<c>d\"e'f",
                                         "line1\r\nline2\nline3\r",
                                         "tab\there",
                                         "\xC3\x9Cn\xC3\xAF"
                                         "c\xC3\xB6"
                                         "de \xE2\x82\xAC",
                                         "]]> and <![CDATA[x]]>",
                                         "&amp; stays literal",
                                         "control \x01\x07 chars"};

} // namespace

TEST(PropertyBag, ScalarsAndNestedObjectReadBackInMemory) {
    Thing w;
    w.props = {{"Name", "Widget"}, {"Count", 42}, {"Ratio", 0.1}, {"On", true}, {"Off", false}};
    w.child = std::make_unique<Thing>();
    w.child->props = {{"Inner", "deep"}};
    XMLDocument doc;
    doc.WriteObject(w, "sec");

    Thing r = names({"Name", "Count", "Ratio", "On", "Off"});
    r.child = std::make_unique<Thing>(names({"Inner"}));
    doc.ReadObject(r, "sec");
    EXPECT_TRUE(doc.LastReadOK());
    EXPECT_EQ(r.props[0].second, qel::Variant("Widget"));
    // Comparing through CDbl leaves open which type a number comes back as; the booleans below are
    // expected as the texts "True" and "False".
    EXPECT_EQ(qel::CDbl(r.props[1].second), 42.0);
    EXPECT_EQ(qel::CDbl(r.props[2].second), 0.1);
    EXPECT_EQ(r.props[3].second, qel::Variant("True"));
    EXPECT_EQ(r.props[4].second, qel::Variant("False"));
    EXPECT_EQ(r.child->props[0].second, qel::Variant("deep"));
}

TEST(PropertyBag, AbsentNameGivesDefaultAndAbsentObjectIsLeftAlone) {
    Thing w;
    w.props = {{"Here", "x"}};
    XMLDocument doc;
    doc.WriteObject(w, "s");

    struct Reader : IXMLPropertyBag {
        qel::Variant none, withDefault, here;
        std::string XMLClassName() const override { return "Reader"; }
        void WriteProperties(PropertyBag&) override {}
        void ReadProperties(PropertyBag& bag) override {
            none = bag.ReadProperty("Missing");
            withDefault = bag.ReadProperty("Missing", 0);
            // A stored value must win over the default, so "x" is expected here and not 0.
            here = bag.ReadProperty("Here", 0);
            bag.ReadProperty("MissingObject", inner);
        }
        Thing inner;
    } r;
    // If the absent object were read anyway, Thing would overwrite "Keep" with Empty; the kept
    // text shows that its ReadProperties had no effect.
    r.inner.props = {{"Keep", "kept"}};
    doc.ReadObject(r, "s");
    EXPECT_TRUE(r.none.IsEmpty());
    EXPECT_EQ(r.withDefault, qel::Variant(0));
    EXPECT_EQ(r.here, qel::Variant("x"));
    EXPECT_EQ(r.inner.props[0].second, qel::Variant("kept"));
}

TEST(PropertyBag, MissingSectionLeavesObjectAndClearsLastReadOK) {
    Thing w;
    w.props = {{"A", "1"}};
    XMLDocument doc;
    doc.WriteObject(w, "present");
    Thing r = names({"A"});
    // A successful read comes first, so that the false seen later is a change made by the failed
    // read and not a starting value.
    doc.ReadObject(r, "present");
    ASSERT_TRUE(doc.LastReadOK());
    r.props[0].second = "untouched";
    doc.ReadObject(r, "absent");
    EXPECT_FALSE(doc.LastReadOK());
    EXPECT_EQ(r.props[0].second, qel::Variant("untouched"));
}

TEST(PropertyBag, KindMismatchBetweenTextAndObjectIsTypeMismatch) {
    Thing w;
    w.props = {{"Text", "abc"}};
    w.child = std::make_unique<Thing>();
    w.child->props = {{"X", 1}};
    XMLDocument doc;
    doc.WriteObject(w, "s");

    // Asks for the nested object as a plain value, or for the plain text as an object, depending
    // on the flag.
    struct Crossed : IXMLPropertyBag {
        bool objectAsText = true;
        std::string XMLClassName() const override { return "Crossed"; }
        void WriteProperties(PropertyBag&) override {}
        void ReadProperties(PropertyBag& bag) override {
            Thing t;
            if (objectAsText)
                (void)bag.ReadProperty("Child");
            else
                bag.ReadProperty("Text", t);
        }
    } c;
    for (bool objectAsText : {true, false}) {
        c.objectAsText = objectAsText;
        try {
            doc.ReadObject(c, "s");
            ADD_FAILURE() << "no error, objectAsText=" << objectAsText;
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), qel::vb::TypeMismatch);
        }
        EXPECT_FALSE(doc.LastReadOK());
    }
}

TEST(PropertyBag, InvalidPropertyNameIsRefused) {
    // A property name becomes an element name, so it has to be a valid XML name: not empty, no
    // blanks, no leading digit, no markup characters.
    for (std::string bad : {"", "two words", "1st", "a<b", "x/y"}) {
        Thing w;
        w.props = {{bad, "v"}};
        XMLDocument doc;
        try {
            doc.WriteObject(w, "s");
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall) << bad;
        }
    }
}

TEST(PropertyBag, FailedWriteKeepsTheEarlierSection) {
    Thing first;
    first.props = {{"V", "old"}};
    XMLDocument doc;
    doc.WriteObject(first, "s");

    Thing second;
    second.props = {{"V", "new"}, {"W", "more"}};
    // Throws after "V" has been written as "new" and before "W". The read below must then find the
    // old "V" and no "W", so neither half of the failed write shows.
    second.failAfterFirst = [] { qel::RaiseRuntime(qel::vb::Overflow); };
    EXPECT_THROW(doc.WriteObject(second, "s"), qel::Error);

    Thing r = names({"V", "W"});
    doc.ReadObject(r, "s");
    EXPECT_TRUE(doc.LastReadOK());
    EXPECT_EQ(r.props[0].second, qel::Variant("old"));
    EXPECT_TRUE(r.props[1].second.IsEmpty());
}

TEST(PropertyBag, NonFiniteNumberAndErrorValueAreNotWritten) {
    struct Row {
        qel::Variant v;
        long err;
    };
    // Infinity and NaN must fail with Overflow, an error value with TypeMismatch.
    for (const Row& row :
         {Row{std::numeric_limits<double>::infinity(), qel::vb::Overflow},
          Row{std::nan(""), qel::vb::Overflow}, Row{qel::CellError{2007}, qel::vb::TypeMismatch}}) {
        Thing w;
        w.props = {{"V", row.v}};
        XMLDocument doc;
        try {
            doc.WriteObject(w, "s");
            ADD_FAILURE();
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), row.err);
        }
    }
}

TEST_F(XmlFiles, FileLayoutIsRootBagClassElementsAndTrailingCrLf) {
    Thing w;
    w.props = {{"Name", "n"}, {"Size", 12.5}};
    w.child = std::make_unique<Thing>();
    w.child->props = {{"Inner", true}};
    XMLDocument doc;
    doc.WriteObject(w, "myQFD");
    doc.WriteObject(w, "myQFD"); // rewriting a section replaces it
    bool ok = false;
    doc.Save((dir / "f.xml").string(), ok);
    ASSERT_TRUE(ok);
    // A top-level object is named after its class and carries the section in its name attribute; a
    // nested one takes the property name "Child" and has no attribute.
    EXPECT_EQ(slurp(dir / "f.xml"), "<PropertyBag><Thing name=\"myQFD\"><Name>n</Name><Size>12.5</Size>"
                                    "<Child><Inner>True</Inner></Child></Thing></PropertyBag>\r\n");
    // One entry means that f.xml stands alone in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "temporary file left";
}

TEST_F(XmlFiles, TextsAndNumbersSurviveAFile) {
    // Includes the largest finite double, the smallest subnormal one, negative zero and 1/3, so
    // too few digits or a lost sign would show.
    const std::vector<double> numbers = {
        0.1,        -2.5,   1e-300,   1.7976931348623157e308, 123456789012345678.0, -0.0, 5e-324,
        2147483647, -32768, 1.0 / 3.0};
    Thing w;
    for (size_t i = 0; i < kTexts.size(); ++i)
        w.props.emplace_back("T" + std::to_string(i), kTexts[i]);
    for (size_t i = 0; i < numbers.size(); ++i)
        w.props.emplace_back("N" + std::to_string(i), numbers[i]);
    XMLDocument doc;
    // The section name ends up in an attribute, so its quotes, ampersand and angle brackets must
    // survive there too.
    doc.WriteObject(w, "section with \"quotes\" & <angles>");
    bool ok = false;
    doc.Save((dir / "t.xml").string(), ok);
    ASSERT_TRUE(ok);

    XMLDocument back;
    back.Load((dir / "t.xml").string(), ok);
    ASSERT_TRUE(ok);
    Thing r;
    for (auto& p : w.props)
        r.props.emplace_back(p.first, qel::Variant());
    back.ReadObject(r, "section with \"quotes\" & <angles>");
    ASSERT_TRUE(back.LastReadOK());
    for (size_t i = 0; i < kTexts.size(); ++i)
        EXPECT_EQ(r.props[i].second, qel::Variant(kTexts[i])) << "text " << i;
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The numbers were appended after the 11 texts, so number 2 (1e-300) sits at index 13.
        double d = qel::CDbl(r.props[kTexts.size() + i].second);
        // Bytes are compared because == holds -0.0 and 0.0 to be equal.
        EXPECT_EQ(std::memcmp(&d, &numbers[i], sizeof d), 0) << "number " << i << " read " << d;
    }
}

TEST_F(XmlFiles, BadFilesFailToLoadAndEmptyTheDocument) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not xml", "this is not XML at all"},
        {"truncated", "<PropertyBag><Thing name=\"s\"><A>1</A></Thi"},
        {"wrong root", "<Other><Thing name=\"s\"><A>1</A></Thing></Other>"},
        {"two roots", "<PropertyBag/><PropertyBag/>"},
        {"empty file", ""},
    };
    for (auto& [label, content] : cases) {
        SCOPED_TRACE(label);
        XMLDocument doc;
        Thing w;
        w.props = {{"A", "earlier"}};
        // Gives the document a section "s" before the load, so the failed read below shows that
        // the earlier content went away. The truncated and wrong-root files hold an "s" as well,
        // and that must not get through either.
        doc.WriteObject(w, "s");
        spit(dir / "bad.xml", content);
        // Starts as true, so the false expected below has to come from Load.
        bool ok = true;
        doc.Load((dir / "bad.xml").string(), ok);
        EXPECT_FALSE(ok);
        Thing r = names({"A"});
        doc.ReadObject(r, "s");
        EXPECT_FALSE(doc.LastReadOK());
        EXPECT_TRUE(r.props[0].second.IsEmpty());
    }
    XMLDocument doc;
    bool ok = true;
    doc.Load((dir / "does-not-exist.xml").string(), ok);
    EXPECT_FALSE(ok);
}

TEST_F(XmlFiles, LoadAcceptsHandEditedWhitespaceBetweenElements) {
    // The indentation inside Child must not turn it into a text value, although a text made of
    // blanks alone has to survive in an element without children.
    spit(dir / "h.xml",
         "<PropertyBag>\r\n  <Thing name=\"s\">\r\n    <A>1</A>\r\n    <Child>\r\n      <B>2</B>\r\n"
         "    </Child>\r\n  </Thing>\r\n</PropertyBag>\r\n");
    XMLDocument doc;
    bool ok = false;
    doc.Load((dir / "h.xml").string(), ok);
    ASSERT_TRUE(ok);
    Thing r = names({"A"});
    r.child = std::make_unique<Thing>(names({"B"}));
    doc.ReadObject(r, "s");
    EXPECT_TRUE(doc.LastReadOK());
    EXPECT_EQ(r.props[0].second, qel::Variant("1"));
    EXPECT_EQ(r.child->props[0].second, qel::Variant("2"));
}

TEST_F(XmlFiles, LoadAcceptsAByteOrderMarkAndUtf16) {
    const std::string body = "<PropertyBag><Thing name=\"s\"><A>\xE2\x82\xAC</A></Thing></PropertyBag>\r\n";
    // The byte order mark for little-endian UTF-16. An ASCII character then takes two bytes, its
    // code and a zero: "A" becomes 41 00.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<PropertyBag><Thing name=\"s\"><A>"))
        utf16 += std::string{c, '\0'};
    // The euro sign, U+20AC, low byte first; in the UTF-8 body it is E2 82 AC, and both files must
    // read back as those three bytes.
    utf16 += std::string("\xAC\x20", 2);
    for (char c : std::string("</A></Thing></PropertyBag>"))
        utf16 += std::string{c, '\0'};
    for (const std::string& content : {"\xEF\xBB\xBF" + body, utf16}) {
        spit(dir / "b.xml", content);
        XMLDocument doc;
        bool ok = false;
        doc.Load((dir / "b.xml").string(), ok);
        ASSERT_TRUE(ok);
        Thing r = names({"A"});
        doc.ReadObject(r, "s");
        EXPECT_EQ(r.props[0].second, qel::Variant("\xE2\x82\xAC"));
    }
}

TEST_F(XmlFiles, FailedSaveLeavesTheOldFileAndNoTemporary) {
    Thing w;
    w.props = {{"A", "new"}};
    XMLDocument doc;
    doc.WriteObject(w, "s");

    // The target is a directory holding a file: the rename over it fails.
    fs::create_directories(dir / "target");
    spit(dir / "target" / "inside.txt", "old content");
    bool ok = true;
    doc.Save((dir / "target").string(), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(slurp(dir / "target" / "inside.txt"), "old content");
    // Just "target" may remain; a temporary file left beside it would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // Save is expected to fail here and not to create the missing folder.
    doc.Save((dir / "no-such-folder" / "x.xml").string(), ok);
    EXPECT_FALSE(ok);
}

TEST_F(XmlFiles, SaveReplacesAnExistingFile) {
    spit(dir / "r.xml", "old");
    Thing w;
    w.props = {{"A", "new"}};
    XMLDocument doc;
    doc.WriteObject(w, "s");
    bool ok = false;
    doc.Save((dir / "r.xml").string(), ok);
    ASSERT_TRUE(ok);
    // A fresh document, so the value can only come from the file.
    XMLDocument back;
    back.Load((dir / "r.xml").string(), ok);
    ASSERT_TRUE(ok);
    Thing r = names({"A"});
    back.ReadObject(r, "s");
    EXPECT_EQ(r.props[0].second, qel::Variant("new"));
}

TEST_F(XmlFiles, OneDocumentLoadsFilesInTurnAndRewritesASection) {
    Thing a;
    a.props = {{"V", "a"}};
    Thing b;
    b.props = {{"V", "b"}};
    XMLDocument first;
    first.WriteObject(a, "one");
    first.WriteObject(a, "shared");
    bool ok = false;
    first.Save((dir / "1.xml").string(), ok);
    ASSERT_TRUE(ok);
    XMLDocument second;
    second.WriteObject(b, "two");
    second.Save((dir / "2.xml").string(), ok);
    ASSERT_TRUE(ok);

    XMLDocument doc;
    doc.Load((dir / "1.xml").string(), ok);
    ASSERT_TRUE(ok);
    // A second Load replaces the content and does not merge with it: "one" is gone and "two" is
    // there.
    doc.Load((dir / "2.xml").string(), ok);
    ASSERT_TRUE(ok);
    Thing r = names({"V"});
    doc.ReadObject(r, "one");
    EXPECT_FALSE(doc.LastReadOK()) << "sections of the first file are gone";
    doc.ReadObject(r, "two");
    EXPECT_TRUE(doc.LastReadOK());
    EXPECT_EQ(r.props[0].second, qel::Variant("b"));

    // Load, change one section, save: the other sections stay as they were.
    doc.Load((dir / "1.xml").string(), ok);
    ASSERT_TRUE(ok);
    doc.WriteObject(b, "one");
    doc.Save((dir / "1.xml").string(), ok);
    ASSERT_TRUE(ok);
    // The rewritten "one" keeps its place ahead of "shared", so replacing a section does not move
    // it to the end.
    EXPECT_EQ(slurp(dir / "1.xml"), "<PropertyBag><Thing name=\"one\"><V>b</V></Thing>"
                                    "<Thing name=\"shared\"><V>a</V></Thing></PropertyBag>\r\n");
}
