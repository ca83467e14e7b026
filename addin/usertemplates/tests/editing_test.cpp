// The template editor's operations on a template: label checks and renames,
// the importance format, the validation fields, insertion, re-keying and the
// template file with its catalogue entry.
#include "templates_fixture.h"

#include "qelTavrin3/TemplateEditing.h"

#include "qel/xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace templatestest {
namespace {

namespace editing = qelTavrin3::template_editing;
using namespace qelTavrinObjects3;

using EditingTest = TemplatesTest;

// One row of the label table. `refusal` is the exact text LabelRefusal must return, and an empty
// string means the label is accepted.
struct LabelCase {
    const char* name;
    std::string label;
    std::string refusal;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LabelCase. Failure output then shows the row's name instead of the struct's bytes.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelRefusalTest : public testing::TestWithParam<LabelCase> {};

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// The comparison is exact, so spacing and punctuation belong to the expected text. A label with
// several faults must give the message of one check alone.
TEST_P(LabelRefusalTest, FirstFailingTestSpeaks) {
    EXPECT_EQ(editing::LabelRefusal(GetParam().label), GetParam().refusal);
}

// The limit counts characters, not bytes: eleven umlauts take 22 bytes and twenty take 40, yet
// both pass, while the twenty-first is refused. Two rows fix the order of the checks. Twenty x and
// a "[" make 21 characters, and the length message wins over the bracket. "+{" reports the brace
// although the plus stands first in the label, so the order is that of the checks and not of the
// characters.
INSTANTIATE_TEST_SUITE_P(Labels, LabelRefusalTest,
                         testing::Values(LabelCase{"TwentyCharacters", std::string(20, 'x'), ""},
                                         LabelCase{"TwentyOneCharacters", std::string(21, 'x'),
                                                   "Name must be less than 21 characters."},
                                         LabelCase{"ElevenUmlauts", Repeat("\u00c4", 11), ""},
                                         LabelCase{"TwentyUmlauts", Repeat("\u00c4", 20), ""},
                                         LabelCase{"TwentyOneUmlauts", Repeat("\u00c4", 21),
                                                   "Name must be less than 21 characters."},
                                         LabelCase{"LengthBeforeBracket", std::string(20, 'x') + "[",
                                                   "Name must be less than 21 characters."},
                                         LabelCase{"Default", "Default", ""},
                                         LabelCase{"Blanks", "Unit cost", ""},
                                         LabelCase{"OpenBrace", "a{b", "Name must not contain '{'"},
                                         LabelCase{"CloseBrace", "a}b", "Name must not contain '}'"},
                                         LabelCase{"OpenParenthesis", "a(b", "Name must not contain '(' "},
                                         LabelCase{"CloseParenthesis", "a)b", "Name must not contain ')'"},
                                         LabelCase{"OpenBracket", "a[b", "Name must not contain '['"},
                                         LabelCase{"CloseBracket", "a]b", "Name must not contain ']'"},
                                         LabelCase{"Plus", "a+b", "Name must not contain '+'"},
                                         LabelCase{"Minus", "a-b", "Name must not contain '-'"},
                                         LabelCase{"Times", "a*b", "Name must not contain '*'"},
                                         LabelCase{"Divide", "a/b", "Name must not contain '/'"},
                                         LabelCase{"Power", "a^b", "Name must not contain '^'"},
                                         LabelCase{"FullStop", "a.b", "Name must not contain '.'"},
                                         LabelCase{"BraceBeforePlus", "+{", "Name must not contain '{'"}),
                         [](const testing::TestParamInfo<LabelCase>& c) {
                             // The name becomes part of the test's name, which has to be unique
                             // and made of letters and digits, so the labels themselves could not
                             // serve.
                             return std::string(c.param.name);
                         });

// The formula holds three near matches: "[Cost]" must change, "[Costly]" merely begins with the
// label, and the last "Cost" has no brackets. The heading formulas show that a rename reaches them
// as well as the cell formulas.
TEST_F(EditingTest, RenameRewritesOnlyWholeBracketedNames) {
    auto t = DefaultTemplate();
    UserColumn(*t, 1).Label("Cost");
    // This is a reference into the template, so the expectations below read what the rename wrote
    // without fetching the column again.
    cUserColumn& formula = UserColumn(*t, 2);
    formula.ColumnType(qelColumnFormula);
    formula.Formula("[Cost]*2+[Costly]-Cost");
    formula.Heading()->Formula("COLUMN_SUM([Cost])");
    // Column 3 is not switched to the formula type, yet the text stored in its heading and cell
    // formulas must follow the rename too.
    cUserColumn& number = UserColumn(*t, 3);
    number.Heading()->Formula("COLUMN_MAX([Cost])");
    number.Formula("[Cost]");

    // The column is named by its key, not by its old label. The label "Cost" has to be taken from
    // the column before "Price" replaces it, since the formulas are searched for the old one.
    editing::RenameUserColumn(*t, "Column 1", "Price");

    EXPECT_EQ(UserColumn(*t, 1).Label(), "Price");
    EXPECT_EQ(formula.Formula(), "[Price]*2+[Costly]-Cost");
    EXPECT_EQ(formula.Heading()->Formula(), "COLUMN_SUM([Price])");
    EXPECT_EQ(number.Heading()->Formula(), "COLUMN_MAX([Price])");
    EXPECT_EQ(number.Formula(), "[Price]");
}

TEST_F(EditingTest, RenameOfAOneLetterLabelLeavesFunctionNames) {
    auto t = DefaultTemplate();
    UserColumn(*t, 4).Label("C");
    cUserColumn& formula = UserColumn(*t, 5);
    formula.ColumnType(qelColumnFormula);
    // "C" is also the first letter of COLUMN_SUM, so replacing the bare letter would give
    // "DOLUMN_SUM". The label occurs three times, which also shows that the replacement does not
    // stop at the first match.
    formula.Formula("COLUMN_SUM([C])+[C]*[C]");

    editing::RenameUserColumn(*t, "Column 4", "D");

    EXPECT_EQ(formula.Formula(), "COLUMN_SUM([D])+[D]*[D]");
}

// What one importance column must hold after each format. `left` picks the collection and `index`
// the position in it. `minimum`, `maximum` and `decimalMessage` apply to the decimal format,
// `listMessage` to the list format.
struct ImportanceExpectation {
    bool left;
    long index;
    std::string label;
    std::string minimum, maximum, decimalMessage;
    std::string listMessage;
};

// Both formats are applied to the same template one after the other, so the second must overwrite
// what the first left behind.
TEST_F(EditingTest, ImportanceFormatSetsTheSixImportanceColumns) {
    // The messages are compared character for character. The two spaces after the full stop are
    // part of the text, as are the differences in punctuation between the rows below.
    const std::string rating = " must be 1, 2, 3, 4, 5.  Select from in-cell drop-down.";
    const std::vector<ImportanceExpectation> columns{
        {true, 1, "Weight", "0", "5", "Weight must be between 0 and 5.",
         "Weight must be 5, 4, 3, 2, 1, or 0.  Select from in-cell drop-down."},
        {false, 2, "Now", "1", "5", "Now must be between 1 and 5.", "Now" + rating},
        {false, 3, "Planned", "1", "5", "Planned must be between 1 and 5.", "Planned" + rating},
        {false, 8, "Rival A", "1", "5", "Rival A must be between 1 and 5", "Rival A" + rating},
        {false, 9, "Rival B", "1", "5", "Rival B must be between 1 and 5.", "Rival B" + rating},
        {false, 10, "Rival C", "1", "5", "Rival C must be between 1 and  5.", "Rival C" + rating},
    };
    auto t = DefaultTemplate();
    // Looks the column up again at each call, so a row of the table is all that is needed to reach
    // the live column.
    auto column = [&](const ImportanceExpectation& e) {
        return (e.left ? t->LeftDefaultColumns() : t->RightDefaultColumns())->Item(e.index);
    };
    // The labels have to be set before the format is applied, because the error messages are built
    // from them. The maximum "9" is a marker: no format produces it, so it shows whether a call
    // touched the maximum.
    for (const auto& e : columns) {
        column(e)->Label(e.label);
        column(e)->Validation()->Maximum("9");
    }
    // The first right-hand column is not in the table. Its validation type is noted before the
    // calls and compared at the end, to show that neither the format nor the decimal places spill
    // over to it.
    auto completeness = t->RightDefaultColumns()->Item(1L);
    const long completenessType = completeness->Validation()->ValidationType();

    // `false` chooses the list format. The 4 decimal places passed with it have no effect, and the
    // loop expects "0".
    editing::SetImportanceFormat(*t, false, 4);
    for (const auto& e : columns) {
        const cValidation& v = *column(e)->Validation();
        EXPECT_EQ(v.ValidationType(), qelValidationList) << e.label;
        EXPECT_EQ(v.Condition(), qelIsBetween) << e.label;
        // One property serves two purposes: it holds the comma-separated choices for a list and
        // the lower limit for a decimal. The left column's list runs from 5 down to 0, the others
        // from 1 up to 5.
        EXPECT_EQ(v.MinimumOrValueorList(), e.left ? "5,4,3,2,1,0" : "1,2,3,4,5") << e.label;
        EXPECT_EQ(v.Maximum(), "9") << e.label; // a list leaves it
        EXPECT_TRUE(v.DisplayErrorMessage()) << e.label;
        EXPECT_EQ(v.ErrorMessage(), e.listMessage);
        EXPECT_EQ(column(e)->Format()->DecimalPlaces(), "0") << e.label;
        EXPECT_EQ(column(e)->Format()->NumberFormat(), qelNumberDecimal) << e.label;
    }

    // Now the marker has to go: the maximum becomes "5", the list text gives way to the lower
    // limit, and the 3 places that the list format would have ignored are stored, as text.
    editing::SetImportanceFormat(*t, true, 3);
    for (const auto& e : columns) {
        const cValidation& v = *column(e)->Validation();
        EXPECT_EQ(v.ValidationType(), qelValidationDecimal) << e.label;
        EXPECT_EQ(v.MinimumOrValueorList(), e.minimum) << e.label;
        EXPECT_EQ(v.Maximum(), e.maximum) << e.label;
        EXPECT_EQ(v.ErrorMessage(), e.decimalMessage);
        EXPECT_EQ(column(e)->Format()->DecimalPlaces(), "3") << e.label;
    }

    // Changes the places on their own, from 3 to 6, without another call to set the format.
    editing::SetImportanceDecimalPlaces(*t, 6);
    for (const auto& e : columns)
        EXPECT_EQ(column(e)->Format()->DecimalPlaces(), "6") << e.label;
    EXPECT_EQ(completeness->Validation()->ValidationType(), completenessType);
    EXPECT_EQ(completeness->Format()->DecimalPlaces(), "0");
}

// `allow` and `condition` are the stored numbers, given raw so that a row can pair any type with
// any condition, including pairs in which the condition does not matter.
struct FieldsCase {
    const char* name;
    long allow;
    long condition;
    editing::ValidationFields fields;
};

class ValidationFieldsTest : public testing::TestWithParam<FieldsCase> {};

// No limits are set on the validation, so the answer has to come from its type and condition
// alone.
TEST_P(ValidationFieldsTest, ShowsWhatTheChoiceNeeds) {
    cValidation v;
    v.ValidationType(GetParam().allow);
    v.Condition(GetParam().condition);
    EXPECT_EQ(editing::FieldsFor(v), GetParam().fields);
}

// The three flags say whether the condition, the minimum and the maximum are shown, and the text
// is the caption of the minimum box. Type 1 hides all three even with condition 1, which would
// otherwise show both limits. Type 4 is a list: it ignores condition 6, less than, and uses the
// minimum box for its choices. Equal and not equal need a single value, so the same box is
// captioned "Value:". Less than hides the minimum but keeps its caption.
INSTANTIATE_TEST_SUITE_P(
    Choices, ValidationFieldsTest,
    testing::Values(FieldsCase{"AnyValue", 1, 1, {false, false, false, "Minimum:"}},
                    FieldsCase{"ListAfterLessThan", 4, 6, {false, true, false, "List:"}},
                    FieldsCase{"Between", 2, 1, {true, true, true, "Minimum:"}},
                    FieldsCase{"NotBetween", 3, 2, {true, true, true, "Minimum:"}},
                    FieldsCase{"EqualTo", 2, 3, {true, true, false, "Value:"}},
                    FieldsCase{"NotEqualTo", 3, 4, {true, true, false, "Value:"}},
                    FieldsCase{"GreaterThan", 2, 5, {true, true, false, "Minimum:"}},
                    FieldsCase{"LessThan", 3, 6, {true, false, true, "Minimum:"}},
                    FieldsCase{"GreaterThanOrEqualTo", 2, 7, {true, true, false, "Minimum:"}},
                    FieldsCase{"LessThanOrEqualTo", 2, 8, {true, false, true, "Minimum:"}}),
    [](const testing::TestParamInfo<FieldsCase>& c) { return std::string(c.param.name); });

// A list does not use the condition, so choosing one leaves it stored. Choosing the integer type
// sets it back to between, for which both limits are shown.
TEST(TemplateEditingChoice, AllowResetsTheConditionExceptForAList) {
    cValidation v;
    v.ValidationType(qelValidationDecimal);
    v.Condition(qelIsLessThan);
    editing::ChooseAllow(v, qelValidationList);
    EXPECT_EQ(v.ValidationType(), qelValidationList);
    EXPECT_EQ(v.Condition(), qelIsLessThan);
    // A condition other than between is stored first, so that the reset in the next call can be
    // seen.
    editing::ChooseCondition(v, qelIsGreaterThanOrEqualTo);
    editing::ChooseAllow(v, qelValidationInteger);
    EXPECT_EQ(v.Condition(), qelIsBetween);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(editing::FieldsFor(v), (editing::ValidationFields{true, true, true, "Minimum:"}));
}

// The arguments are the text, the caret and the existing formula. Caret 0 appends instead of
// putting the text in front: "[A]*2" becomes "[A]*2MIN(,)". Caret 2 splits "abcd" after its second
// character, and caret 4, its full length, appends as well. An empty formula becomes the text
// itself.
TEST(TemplateEditingInsert, CaretPlacesTheText) {
    EXPECT_EQ(editing::InsertText("MIN(,)", 0, "[A]*2"), "[A]*2MIN(,)");
    EXPECT_EQ(editing::InsertText("X", 2, "abcd"), "abXcd");
    EXPECT_EQ(editing::InsertText("X", 4, "abcd"), "abcdX");
    EXPECT_EQ(editing::InsertText("[Cost]", 0, ""), "[Cost]");
}

TEST_F(EditingTest, ReKeyedColumnsAreStoredInTabOrder) {
    auto t = DefaultTemplate();
    for (long i = 1; i <= 5; ++i)
        UserColumn(*t, i).Label("L" + std::to_string(i));
    // Place n in the list names the column that becomes number n. "Column 3" in first place makes
    // L3 the first column and moves L1 and L2 down by one; columns 4 and 5 stay where they are.
    editing::ReKeyUserColumns(*t, {"Column 3", "Column 1", "Column 2", "Column 4", "Column 5"});
    const std::string path = WriteTemplate(*t, "order.xml");

    // A second template is filled from the file, so the expectations see the stored order and not
    // what is still in `t`.
    auto back = DefaultTemplate();
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(path, ok);
    ASSERT_TRUE(ok);
    doc.ReadObject(*back, qelTavrin3::m_QFDTemplate::kTemplateSection);
    const char* expected[] = {"L3", "L1", "L2", "L4", "L5"};
    for (long i = 1; i <= 5; ++i)
        EXPECT_EQ(UserColumn(*back, i).Label(), expected[i - 1]) << i;
}

// Compares bytes instead of values, so a change in the order, spacing or number format of the
// written XML also fails. The settings made first leave decimals, a formula and a visible heading
// in the file.
TEST_F(EditingTest, TemplateReadAndWrittenUntouchedKeepsItsBytes) {
    auto t = DefaultTemplate();
    t->Name("Bracket loads");
    t->Description("Decimal importance, a formula column");
    editing::SetImportanceFormat(*t, true, 3);
    cUserColumn& formula = UserColumn(*t, 2);
    formula.ColumnType(qelColumnFormula);
    formula.Formula("[Importance]*2");
    formula.Heading()->Visible(true);
    formula.Heading()->Formula("COLUMN_SUM([Column 2])");
    const std::string original = WriteTemplate(*t, "original.xml");

    // As the manager's Modify reads a file for the editor.
    qelTavrin3::m_QFDTemplate::InitializeQFDTemplate();
    // Fetched after the initialisation, so `opened` is the very template that ReadObject fills in
    // place and WriteTemplateFile then writes.
    auto opened = qelTavrin3::m_QFDTemplate::CurrentQFDTemplate();
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(original, ok);
    ASSERT_TRUE(ok);
    doc.ReadObject(*opened, qelTavrin3::m_QFDTemplate::kTemplateSection);
    // Written under a second name, so that the first file is still there to compare with.
    const std::string again = (TemplateFolder() / "again.xml").string();
    ASSERT_TRUE(editing::WriteTemplateFile(*opened, again));

    EXPECT_EQ(Bytes(again), Bytes(original));
}

// The last argument of RecordInCatalogue tells a modified template (true) from a new one (false).
// The stages build on each other: each one starts from the catalogue that the one before left.
TEST_F(EditingTest, CatalogueEntries) {
    auto t = DefaultTemplate();
    t->Name("First");
    const std::string path = WriteTemplate(*t, "mine.xml");
    // The unrelated entry comes first, so an update that picked the first entry instead of
    // searching by file would be noticed.
    WriteCatalogue({Entry("other.xml", "Other", false)});

    // A new template is listed even when its file already is.
    ASSERT_TRUE(editing::RecordInCatalogue(*t, path, false));
    // The same file again: one entry was there and two are added, so three are expected.
    ASSERT_TRUE(editing::RecordInCatalogue(*t, path, false));
    auto entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]->Name(), "First");
    EXPECT_EQ(entries[1]->FileName(), "mine.xml");
    // The folder is stored apart from the file name and ends in a slash, so the two can be joined
    // as they are.
    EXPECT_EQ(entries[1]->FileLocation(), TemplateFolder().string() + "/");
    EXPECT_TRUE(entries[1]->Available());
    EXPECT_EQ(entries[1]->TemplateType(), qelQFD);

    // A modified one updates the first entry of its file and no other.
    t->Name("Renamed");
    t->Description("New words");
    // A new entry starts out available. The flag is cleared and saved here to show that updating a
    // modified template keeps it cleared.
    entries[1]->Available(false);
    WriteCatalogue(entries);
    ASSERT_TRUE(editing::RecordInCatalogue(*t, path, true));
    entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->Name(), "Other");
    EXPECT_EQ(entries[1]->Name(), "Renamed");
    EXPECT_EQ(entries[1]->Description(), "New words");
    EXPECT_FALSE(entries[1]->Available());
    // The second entry for mine.xml keeps its old name, so the update ends at the first match.
    EXPECT_EQ(entries[2]->Name(), "First");

    // A modified template that no entry lists gets one.
    const std::string elsewhere = WriteTemplate(*t, "unlisted.xml");
    ASSERT_TRUE(editing::RecordInCatalogue(*t, elsewhere, true));
    entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3]->FileName(), "unlisted.xml");
}

// A catalogue that cannot be parsed may still hold entries worth keeping. Starting a new one over
// it would lose them, so the call has to fail and leave the bytes as they are.
TEST_F(EditingTest, CatalogueThatDoesNotLoadIsLeftAlone) {
    const std::string catalogue = qelTavrin3::m_QFDTemplate::CataloguePath();
    // An output stream does not create missing folders; without this the write below would fail
    // silently.
    std::filesystem::create_directories(std::filesystem::path(catalogue).parent_path());
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before Bytes reads it.
    std::ofstream(catalogue) << "<myTemplates><broken";
    const std::string before = Bytes(catalogue);
    auto t = DefaultTemplate();
    const std::string path = WriteTemplate(*t, "mine.xml");

    EXPECT_FALSE(editing::RecordInCatalogue(*t, path, false));
    EXPECT_EQ(Bytes(catalogue), before);
}

TEST_F(EditingTest, TemplateIntoAnUnwritableFolderIsNotWritten) {
    auto t = DefaultTemplate();
    UnwritableFolder locked(TemplateFolder());
    // Where the folder cannot be locked the write would succeed, and the test would say nothing
    // about failure.
    if (locked.Skipped()) GTEST_SKIP() << "no way to lock a folder here";
    EXPECT_FALSE(editing::WriteTemplateFile(*t, (TemplateFolder() / "new.xml").string()));
    // A false result is not enough: no empty or half-written file may remain either.
    EXPECT_FALSE(std::filesystem::exists(TemplateFolder() / "new.xml"));
}

// The path decides, not the file name: userTemplates.xml in the template folder may be used.
// Neither may a spelling that differs in a capital letter be taken for the catalogue, so the
// comparison must not ignore case.
TEST_F(EditingTest, OnlyTheCataloguesOwnFileIsReserved) {
    const std::string catalogue = qelTavrin3::m_QFDTemplate::CataloguePath();
    EXPECT_TRUE(editing::IsReservedTemplatePath(catalogue));
    EXPECT_FALSE(editing::IsReservedTemplatePath((TemplateFolder() / "userTemplates.xml").string()));
    EXPECT_FALSE(editing::IsReservedTemplatePath(
        catalogue.substr(0, catalogue.size() - std::string("userTemplates.xml").size()) +
        "UserTemplates.xml"));
}

// Another spelling of the catalogue's path names the same file: a Save there
// would overwrite the catalogue.
struct SpellingCase {
    const char* name;
    // The spelling, from the catalogue's folder and file name; may make a link in `scratch`.
    std::function<std::string(const std::filesystem::path& folder, const std::string& file,
                              const std::filesystem::path& scratch)>
        spell;
};
// The row holds a std::function, which has no readable printed form, so its name stands for it.
void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.name;
}
// TemplatesTest already brings in testing::Test. WithParamInterface adds the parameter alone,
// where TestWithParam would bring in a second testing::Test base.
class CatalogueSpellingTest : public TemplatesTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(CatalogueSpellingTest, IsReservedToo) {
    const std::filesystem::path catalogue = qelTavrin3::m_QFDTemplate::CataloguePath();
    // The file has to exist: whether two paths lead to the same file, through a link above all,
    // can be told from the disk only when there is something to reach.
    WriteCatalogue({});
    ASSERT_TRUE(std::filesystem::exists(catalogue));
    const std::filesystem::path scratch = TemplateFolder() / "links";
    std::filesystem::create_directories(scratch);
    const std::string spelling =
        GetParam().spell(catalogue.parent_path(), catalogue.filename().string(), scratch);
    // Guards the test itself. A spelling equal to the catalogue's path would pass on plain text
    // comparison and prove nothing.
    ASSERT_NE(spelling, catalogue.string());
    EXPECT_TRUE(editing::IsReservedTemplatePath(spelling)) << spelling;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CatalogueSpellingTest,
    ::testing::Values(SpellingCase{"DoubledSlash", [](const auto& folder, const auto& file,
                                                      const auto&) { return folder.string() + "//" + file; }},
                      SpellingCase{"DotFolder", [](const auto& folder, const auto& file,
                                                   const auto&) { return folder.string() + "/./" + file; }},
                      SpellingCase{"UpAndBack",
                                   [](const auto& folder, const auto& file, const auto&) {
                                       // For a folder /x/data this gives
                                       // /x/data/../data/userTemplates.xml, which leaves the
                                       // folder and comes back to it.
                                       return (folder / ".." / folder.filename() / file).string();
                                   }},
                      SpellingCase{"LinkToTheFile",
                                   [](const auto& folder, const auto& file, const auto& scratch) {
                                       // Both the folder and the file name differ from the
                                       // catalogue's, so the link has to be followed to find out.
                                       // A relative link target would be resolved from the link's
                                       // own folder, so `folder` needs to be absolute.
                                       const std::filesystem::path link = scratch / "mine.xml";
                                       std::filesystem::create_symlink(folder / file, link);
                                       return link.string();
                                   }},
                      SpellingCase{"ThroughALinkedFolder",
                                   [](const auto& folder, const auto& file, const auto& scratch) {
                                       // Here the file at the end of the path is no link, but a
                                       // folder above it is. Looking at the last part of the path
                                       // alone would miss it.
                                       const std::filesystem::path link = scratch / "data";
                                       std::filesystem::create_directory_symlink(folder, link);
                                       return (link / file).string();
                                   }}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace templatestest
