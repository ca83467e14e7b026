/*
 * Writes templates, columns and formats into an XML property bag, reads them back and compares the
 * result, in memory or through a file. RichTemplate and the Fill helpers build values that vary
 * with a seed, and the Same overloads walk down from a template through its columns to formats,
 * fonts, validations and headings. Other tests fix the exact text of the bag, since tag names and
 * their order are part of the file format. The rest cover keys of column collections, the
 * conversion of decimal places and the version text.
 */
#include "TestHelpers.h"

#include "qel/xml.h"
#include "qelTavrinObjects3/Template.h"

#include <gtest/gtest.h>

#include <regex>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;

namespace {

void Same(const cFont& a, const cFont& b) {
    EXPECT_EQ(a.Color(), b.Color());
    EXPECT_EQ(a.Size(), b.Size());
    EXPECT_EQ(a.Style(), b.Style());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Underline(), b.Underline());
    EXPECT_EQ(a.StrikeThrough(), b.StrikeThrough());
}
void Same(const cFormat& a, const cFormat& b) {
    EXPECT_EQ(a.Color(), b.Color());
    EXPECT_EQ(a.DecimalPlaces(), b.DecimalPlaces());
    EXPECT_EQ(a.NumberFormat(), b.NumberFormat());
    // Contents are compared, not pointers, because reading creates new sub-objects.
    Same(*a.Font(), *b.Font());
}
void Same(const cValidation& a, const cValidation& b) {
    EXPECT_EQ(a.DisplayErrorMessage(), b.DisplayErrorMessage());
    EXPECT_EQ(a.ErrorMessage(), b.ErrorMessage());
    EXPECT_EQ(a.ValidationType(), b.ValidationType());
    EXPECT_EQ(a.Condition(), b.Condition());
    EXPECT_EQ(a.MinimumOrValueorList(), b.MinimumOrValueorList());
    EXPECT_EQ(a.Maximum(), b.Maximum());
}
void Same(const cHeading& a, const cHeading& b) {
    EXPECT_EQ(a.Visible(), b.Visible());
    EXPECT_EQ(a.Label(), b.Label());
    EXPECT_EQ(a.Formula(), b.Formula());
}
// The key is not compared: a column stored as "RightColumn 2" comes back as "Column 2", so keys
// may differ after a correct round trip.
void Same(const cDefaultColumn& a, const cDefaultColumn& b) {
    EXPECT_EQ(a.MatrixLocation(), b.MatrixLocation());
    EXPECT_EQ(a.MatrixIndex(), b.MatrixIndex());
    EXPECT_EQ(a.Visible(), b.Visible());
    EXPECT_EQ(a.Label(), b.Label());
    Same(*a.Validation(), *b.Validation());
    Same(*a.Format(), *b.Format());
}
void Same(const cUserColumn& a, const cUserColumn& b) {
    EXPECT_EQ(a.MatrixLocation(), b.MatrixLocation());
    EXPECT_EQ(a.MatrixIndex(), b.MatrixIndex());
    EXPECT_EQ(a.DefaultValue(), b.DefaultValue());
    EXPECT_EQ(a.Locked(), b.Locked());
    EXPECT_EQ(a.Visible(), b.Visible());
    EXPECT_EQ(a.Label(), b.Label());
    EXPECT_EQ(a.Formula(), b.Formula());
    EXPECT_EQ(a.ColumnType(), b.ColumnType());
    Same(*a.Validation(), *b.Validation());
    Same(*a.Format(), *b.Format());
    Same(*a.Heading(), *b.Heading());
}
// The Same overloads for both column types must stand above this template. The column types belong
// to another namespace than these helpers, so an overload declared further down would not be found
// when the template is instantiated.
template <class C> void SameColumns(C& a, C& b) {
    // Stops before the loop asks b for a position it does not have. The failure ends this function
    // only, and the remaining collections are still compared.
    ASSERT_EQ(a.Count(), b.Count());
    for (long i = 1; i <= a.Count(); ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        Same(*a.Item(static_cast<double>(i)), *b.Item(static_cast<double>(i)));
    }
}
void Same(const cQFDTemplate& a, const cQFDTemplate& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Version(), b.Version());
    EXPECT_EQ(a.Description(), b.Description());
    SameColumns(*a.LeftDefaultColumns(), *b.LeftDefaultColumns());
    SameColumns(*a.RightDefaultColumns(), *b.RightDefaultColumns());
    SameColumns(*a.UserColumns(), *b.UserColumns());
}

// Seed 21, for example, gives decimal places "1", number format 2, size 29.5, style 2, Arial, no
// underline and strikethrough. Neighbouring seeds differ in many values, so a mix-up of columns
// shows.
void Fill(cFormat& f, int seed) {
    f.Color(0x00FF8040 + seed);
    f.DecimalPlaces(std::to_string(seed % 5));
    f.NumberFormat(1 + seed % 4);
    auto font = f.Font();
    font->Color(0x112233 * (seed + 1));
    // Halves are exact in binary, so the size can be compared with plain equality after its trip
    // through text.
    font->Size(8.5 + seed);
    font->Style(1 + seed % 4);
    font->Name(seed % 2 ? "Arial" : "Times New Roman");
    font->Underline(seed % 2 == 0);
    font->StrikeThrough(seed % 3 == 0);
}

void Fill(cValidation& v, int seed) {
    v.DisplayErrorMessage(seed % 2 == 1);
    // The ampersand and angle brackets must be escaped in XML, so this text fails to come back if
    // the writer leaves them raw.
    v.ErrorMessage("Value out of range & <bad> #" + std::to_string(seed));
    v.ValidationType(1 + seed % 4);
    v.Condition(1 + seed % 8);
    // Seeds 3 and 7 give validation type 4 above, and these are the ones that get a list in place
    // of a number.
    v.MinimumOrValueorList(seed % 4 == 3 ? "High,Medium,Low" : std::to_string(seed));
    v.Maximum(std::to_string(seed * 10));
}

// A template with every kind of column, font style, number format,
// validation type and condition, and headings.
std::shared_ptr<cQFDTemplate> RichTemplate() {
    auto t = std::make_shared<cQFDTemplate>();
    t->Name("Supplier QFD");
    t->Version("3.1");
    // By the XML standard a parser turns a raw CR LF into a single LF, so the line break survives
    // only if the writer escapes the CR. The last three bytes are the euro sign in UTF-8.
    t->Description("Two lines\r\nof description, with \"quotes\" and \xE2\x82\xAC");
    for (int i = 0; i < 3; ++i) {
        auto c = t->LeftDefaultColumns()->Add(std::make_shared<cDefaultColumn>(),
                                              "Column " + std::to_string(i + 1));
        c->MatrixLocation(qelMatrixLeft);
        c->MatrixIndex(static_cast<std::int16_t>(i + 1));
        c->Visible(i != 1);
        c->Label("Left " + std::to_string(i));
        Fill(*c->Format(), i);
        Fill(*c->Validation(), i);
    }
    for (int i = 0; i < 2; ++i) {
        // These keys are not of the form "Column i". Default columns accept that, while user
        // columns with such keys cannot be written.
        auto c = t->RightDefaultColumns()->Add(std::make_shared<cDefaultColumn>(),
                                               "RightColumn " + std::to_string(i + 1));
        c->MatrixLocation(qelMatrixRight);
        // Gives 0 and -1, so a negative 16-bit index is stored as well.
        c->MatrixIndex(static_cast<std::int16_t>(-i));
        c->Visible(true);
        c->Label("Right " + std::to_string(i));
        Fill(*c->Format(), 10 + i);
        Fill(*c->Validation(), 3 + i);
    }
    // Eight columns are needed to reach all eight conditions, since Fill takes 1 + i % 8. Matrix
    // locations 1 to 4 each occur twice, and the indexes run from -3000 to 4000. Even columns are
    // numbers with a default value, odd ones formula columns with an empty default.
    for (int i = 0; i < 8; ++i) {
        auto c = t->UserColumns()->Add(std::make_shared<cUserColumn>(), "Column " + std::to_string(i + 1));
        c->MatrixLocation(1 + i % 4);
        c->MatrixIndex(static_cast<std::int16_t>(i * 1000 - 3000));
        c->DefaultValue(i % 2 ? "" : "0.5");
        c->Locked(i % 3 == 0);
        c->Visible(i % 2 == 0);
        c->Label("User " + std::to_string(i));
        c->Formula(i % 2 ? "[User 0] * 2 + SUM([Importance])" : "");
        c->ColumnType(i % 2 ? qelColumnFormula : qelColumnNumber);
        Fill(*c->Format(), 20 + i);
        Fill(*c->Validation(), i);
        c->Heading()->Visible(i % 2 == 1);
        c->Heading()->Label("Heading " + std::to_string(i));
        c->Heading()->Formula(i % 2 ? "=MAX([User " + std::to_string(i) + "])" : "");
    }
    return t;
}

class TemplateFiles : public testutil::TempDir {};

} // namespace

TEST_F(TemplateFiles, RichTemplateRoundTripsThroughAFile) {
    auto t = RichTemplate();
    testutil::SaveObject(*t, "myQFD", File("t.xml"));
    bool ok = false;

    qelXML3::XMLDocument back;
    back.Load(File("t.xml"), ok);
    ASSERT_TRUE(ok);
    cQFDTemplate r;
    back.ReadObject(r, "myQFD");
    ASSERT_TRUE(back.LastReadOK());
    Same(*t, r);
    // After reading, every column is keyed "Column i" in file order.
    for (auto* cols : {r.LeftDefaultColumns().get(), r.RightDefaultColumns().get()})
        for (long i = 1; i <= cols->Count(); ++i)
            EXPECT_EQ(cols->Item(static_cast<double>(i))->Key(), "Column " + std::to_string(i));
    EXPECT_EQ(r.RightDefaultColumns()->Item("Column 2")->Label(), "Right 1");
    EXPECT_EQ(r.UserColumns()->Item("Column 8")->Label(), "User 7");

    std::string text = testutil::Slurp(dir / "t.xml");
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(text.rfind("<PropertyBag><cQFDTemplate name=\"myQFD\"><Name>Supplier QFD</Name>", 0), 0u);
    // Some tags differ from the property names: Locked is stored as Protected, and StrikeThrough
    // and MinimumOrValueorList differ in case. XML names are case-sensitive, so a tag made to
    // match its property would no longer be found in existing files.
    EXPECT_NE(text.find("<Protected>True</Protected>"), std::string::npos);
    EXPECT_NE(text.find("<Strikethrough>"), std::string::npos);
    EXPECT_NE(text.find("<MinimumOrValueOrList>"), std::string::npos);
    // Keys are not stored, which is why reading has to number the columns itself.
    EXPECT_EQ(text.find("<Key>"), std::string::npos);
    EXPECT_EQ(text.find("RightColumn"), std::string::npos);
    EXPECT_EQ(text.find("<Locked>"), std::string::npos);
}

TEST_F(TemplateFiles, PropertyNamesAndOrderInTheBag) {
    cUserColumn c;
    c.Locked(true);
    c.Key("Column 1");
    testutil::SaveObject(c, "c", File("c.xml"));
    std::string text = testutil::Slurp(dir / "c.xml");
    // Matches opening and empty tags without attributes. Closing tags begin with a slash and the
    // outer object tag carries a name attribute, so neither appears in the list.
    std::regex tag("<([A-Za-z]+)/?>");
    std::vector<std::string> order;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it)
        if ((*it)[1] != "PropertyBag") order.push_back((*it)[1]);
    // The nesting is flattened, with each object's own tag ahead of its properties. That is why
    // Color, Label, Visible and Formula occur twice.
    const std::vector<std::string> expected = {"Label",
                                               "Visible",
                                               "Protected",
                                               "Formula",
                                               "ColumnType",
                                               "DefaultValue",
                                               "MatrixIndex",
                                               "MatrixLocation",
                                               "Format",
                                               "DecimalPlaces",
                                               "NumberFormat",
                                               "Color",
                                               "Font",
                                               "Name",
                                               "Style",
                                               "Color",
                                               "Size",
                                               "Underline",
                                               "Strikethrough",
                                               "Validation",
                                               "MinimumOrValueOrList",
                                               "Maximum",
                                               "ValidationType",
                                               "Condition",
                                               "DisplayErrorMessage",
                                               "ErrorMessage",
                                               "Heading",
                                               "Label",
                                               "Visible",
                                               "Formula"};
    EXPECT_EQ(order, expected);
}

TEST(Template, UserColumnsAreWrittenInKeyOrder) {
    cUserColumns cols;
    // Added first but written second: the writer fetches "Column 1", "Column 2" and so on by key,
    // not by position.
    auto second = cols.Add(std::make_shared<cUserColumn>(), "Column 2");
    second->Label("second");
    auto first = cols.Add(std::make_shared<cUserColumn>(), "Column 1");
    first->Label("first");
    qelXML3::XMLDocument doc;
    doc.WriteObject(cols, "u");
    cUserColumns back;
    doc.ReadObject(back, "u");
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(1)->Label(), "first");
    EXPECT_EQ(back.Item(2)->Label(), "second");
}

TEST(Template, UserColumnsWithOtherKeysFailToWrite) {
    cUserColumns cols;
    cols.Add(std::make_shared<cUserColumn>(), "Column 1");
    cols.Add(std::make_shared<cUserColumn>(), "Price");
    qelXML3::XMLDocument doc;
    // With two members the writer looks for "Column 1" and "Column 2". The second is stored as
    // "Price", so the lookup fails.
    EXPECT_EQ(ErrorOf([&] { doc.WriteObject(cols, "u"); }), kErrKeyNotFound);
}

TEST_F(TemplateFiles, EmptyCollectionsWriteNothing) {
    cQFDTemplate t;
    t.Name("bare");
    qelXML3::XMLDocument doc;
    doc.WriteObject(t, "myQFD");
    cQFDTemplate r;
    doc.ReadObject(r, "myQFD");
    EXPECT_EQ(r.Name(), "bare");
    EXPECT_EQ(r.UserColumns()->Count(), 0);
    EXPECT_EQ(r.LeftDefaultColumns()->Count(), 0);

    bool ok = false;
    doc.Save(File("e.xml"), ok);
    ASSERT_TRUE(ok);
    std::string text = testutil::Slurp(dir / "e.xml");
    // An empty collection is a bare tag without a count, and an empty text is a bare tag too. The
    // comparison covers the whole file, including the closing CR LF.
    EXPECT_EQ(text, "<PropertyBag><cQFDTemplate name=\"myQFD\"><Name>bare</Name><Description/>"
                    "<LeftDefaultColumns/><RightDefaultColumns/><UserColumns/><Version/></cQFDTemplate>"
                    "</PropertyBag>\r\n");
}

TEST(Template, DecimalPlaces) {
    struct Row {
        const char* text;
        const char* expected; // nullptr: refused
        long error;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Surrounding spaces are
    // ignored. The value must fit 16 bits: 32767 is accepted, while 40000 and -32769 overflow with
    // error 6.
    const Row rows[] = {{"2", "2", 0},        {"2.5", "2", 0},       {"3.5", "4", 0},
                        {"-1", "-1", 0},      {" 7 ", "7", 0},       {"", nullptr, 13},
                        {"abc", nullptr, 13}, {"40000", nullptr, 6}, {"-32769", nullptr, 6},
                        {"32767", "32767", 0}};
    for (const Row& row : rows) {
        cFormat f;
        EXPECT_EQ(f.DecimalPlaces(), "0");
        // A known value other than the default of "0", so that a refused text can be seen to leave
        // the old one in place.
        f.DecimalPlaces("9");
        EXPECT_EQ(ErrorOf([&] { f.DecimalPlaces(row.text); }), row.error) << row.text;
        EXPECT_EQ(f.DecimalPlaces(), row.expected ? row.expected : "9") << row.text;
    }
}

TEST(Template, ReadingReplacesSubObjectsAndLeavesOldReferencesAlone) {
    cFormat f;
    f.Font()->Name("Old");
    // Shares ownership of the font from before the read. The read puts a new font into the format
    // and does not write into this one, so a caller's reference keeps its old contents.
    auto oldFont = f.Font();
    cFormat stored;
    stored.Font()->Name("New");
    qelXML3::XMLDocument doc;
    doc.WriteObject(stored, "f");
    doc.ReadObject(f, "f");
    EXPECT_EQ(oldFont->Name(), "Old");
    EXPECT_EQ(f.Font()->Name(), "New");
    EXPECT_NE(f.Font(), oldFont);
}

TEST(Template, AddKeysTheMemberEvenWhenRefused) {
    cDefaultColumns cols;
    auto a = cols.Add(std::make_shared<cDefaultColumn>(), "A");
    EXPECT_EQ(a->Key(), "A");
    auto b = std::make_shared<cDefaultColumn>();
    EXPECT_EQ(ErrorOf([&] { cols.Add(b, "A"); }), qel::vb::KeyAlreadyAssociated);
    // Add sets the member's key before the collection checks it, so a refused member carries the
    // key without being in the collection.
    EXPECT_EQ(b->Key(), "A");
    EXPECT_EQ(cols.Count(), 1);
    // An empty key is accepted, and the member is then reached by position.
    auto c = cols.Add(std::make_shared<cDefaultColumn>(), "");
    EXPECT_EQ(c->Key(), "");
    EXPECT_EQ(cols.Item(2), c);
    // ChangeKey updates both the collection's lookup and the member's own Key, and the old key
    // stops working.
    cols.ChangeKey("A", "Z");
    EXPECT_EQ(a->Key(), "Z");
    EXPECT_EQ(cols.Item("Z"), a);
    EXPECT_EQ(ErrorOf([&] { cols.Item("A"); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { cols.ChangeKey("Q", "R"); }), kErrKeyNotFound);
    std::vector<std::shared_ptr<cDefaultColumn>> seen;
    for (auto col : cols)
        seen.push_back(col);
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<cDefaultColumn>>{a, c}));
    cols.Remove("Z");
    // Positions close up after a removal, so c moves from 2 to 1.
    EXPECT_EQ(cols.Item(1), c);
}

TEST(Template, Version) {
    EXPECT_EQ(FormatVersion(3, 9, 1), "3.9.1");
    EXPECT_EQ(FormatVersion(3, 10, 395), "3.10.395");
    cQFDTemplate t;
    // Three numbers without leading zeros are required, so "3.9.1" passes and "3.09.1" does not.
    EXPECT_TRUE(
        std::regex_match(t.DLLVersion(), std::regex("(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)")))
        << t.DLLVersion();
}
