// The default template, template files, the catalogue's place and its loader.
#include "templates_fixture.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "qel/settings.h"
#include "qel/xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace templatestest {
namespace {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;
using namespace qelTavrinObjects3;

using CatalogueTest = TemplatesTest;

// Fixes the starting values that the other tests build on when they change single properties of a
// default template.
TEST_F(CatalogueTest, DefaultTemplateHasItsColumns) {
    m_QFDTemplate::InitializeQFDTemplate();
    auto t = m_QFDTemplate::CurrentQFDTemplate();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Name(), "My QFD Template");
    EXPECT_EQ(t->Version(), qelTavrin3::VersionText());
    // The counts are asserted because the checks below fetch items by position and by key.
    ASSERT_EQ(t->LeftDefaultColumns()->Count(), 1);
    ASSERT_EQ(t->RightDefaultColumns()->Count(), 10);
    ASSERT_EQ(t->UserColumns()->Count(), 5);

    auto importance = t->LeftDefaultColumns()->Item("LeftColumn 1");
    EXPECT_EQ(importance->Label(), "Importance");
    EXPECT_EQ(importance->MatrixLocation(), qelMatrixLeft);
    EXPECT_EQ(importance->Validation()->ValidationType(), qelValidationList);
    EXPECT_EQ(importance->Validation()->MinimumOrValueorList(), "5,4,3,2,1,0");
    EXPECT_EQ(importance->Validation()->ErrorMessage(),
              "Importance must be 0, 1, 2, 3, 4, 5. Select from in-cell drop down.");

    // Right column 7 is an invisible column without a label. It still takes up a position, which
    // keeps the competitor columns at 8 to 10.
    auto spare = t->RightDefaultColumns()->Item("RightColumn 7");
    EXPECT_FALSE(spare->Visible());
    EXPECT_EQ(spare->Label(), "");
    // The right columns where the user picks from a list; the other five, the spare one included,
    // must have validation type 0.
    const long listed[] = {2, 3, 8, 9, 10};
    for (long n = 1; n <= 10; ++n) {
        auto c = t->RightDefaultColumns()->Item(n);
        EXPECT_EQ(c->MatrixIndex(), n);
        EXPECT_EQ(c->MatrixLocation(), qelMatrixTop);
        const bool list = std::find(std::begin(listed), std::end(listed), n) != std::end(listed);
        EXPECT_EQ(c->Validation()->ValidationType(), list ? long{qelValidationList} : 0L) << n;
    }
    // The competitor columns use a common wording in place of their own label, while column 2 is
    // named by its label. Neither message offers 0, unlike the one for Importance.
    EXPECT_EQ(t->RightDefaultColumns()->Item(8L)->Validation()->ErrorMessage(),
              "Competitor Importance must be 1, 2, 3, 4, 5. Select from in-cell drop down.");
    EXPECT_EQ(t->RightDefaultColumns()->Item(2L)->Validation()->ErrorMessage(),
              "Current Internal Importance must be 1, 2, 3, 4, 5. Select from in-cell drop down.");

    for (long i = 1; i <= 5; ++i) {
        cUserColumn& c = UserColumn(*t, i);
        EXPECT_EQ(c.Label(), "Column " + std::to_string(i));
        // The user columns continue after the 1 left and 10 right columns, so the first has index
        // 12 and the last 16.
        EXPECT_EQ(c.MatrixIndex(), 11 + i);
        EXPECT_EQ(c.ColumnType(), qelColumnNumber);
        EXPECT_EQ(c.Validation()->ValidationType(), qelValidationAnyValue);
        EXPECT_EQ(c.Format()->DecimalPlaces(), "2");
        EXPECT_EQ(c.Format()->Color(), 0xFFFFFF);
        EXPECT_EQ(c.Format()->Font()->Name(), "Arial");
        EXPECT_TRUE(c.Heading()->Visible());
    }
}

// A template written and read back is the same template.
TEST_F(CatalogueTest, TemplateFileReadsBackEqual) {
    auto t = DefaultTemplate();
    // One value that differs from the default, so that a reader which merely returned a default
    // template would be noticed.
    UserColumn(*t, 2).Formula("[Importance]*2");
    const std::string path = WriteTemplate(*t, "round.xml");
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(path, ok);
    ASSERT_TRUE(ok);
    cQFDTemplate back;
    // Reading and writing must use the same section name, otherwise the object is not found in the
    // file.
    doc.ReadObject(back, m_QFDTemplate::kTemplateSection);
    qelXML3::XMLDocument again;
    again.WriteObject(back, m_QFDTemplate::kTemplateSection);
    again.Save((TemplateFolder() / "again.xml").string(), ok);
    // Comparing the two files byte by byte covers everything the writer puts out, including the
    // order, without naming each property.
    EXPECT_EQ(Bytes(path), Bytes(TemplateFolder() / "again.xml"));
}

// The rejected files fail at different stages: the catalogue is sound XML but holds another
// object, text.xml is not XML, damaged.xml has the right section with a count that is not a
// number, and missing.xml does not exist.
TEST_F(CatalogueTest, IsQFDTemplateOnlyForTemplateFiles) {
    auto t = DefaultTemplate();
    const std::string good = WriteTemplate(*t, "good.xml");
    WriteCatalogue({Entry("good.xml", "Good", true)});
    std::ofstream(TemplateFolder() / "text.xml") << "not xml at all";
    std::ofstream(TemplateFolder() / "damaged.xml")
        << "<PropertyBag><cQFDTemplate name=\"myQFD\"><LeftDefaultColumns><DefaultColumnCount>x"
           "</DefaultColumnCount></LeftDefaultColumns></cQFDTemplate></PropertyBag>";
    EXPECT_TRUE(m_QFDTemplate::IsQFDTemplate(good));
    EXPECT_FALSE(m_QFDTemplate::IsQFDTemplate(m_QFDTemplate::CataloguePath()));
    EXPECT_FALSE(m_QFDTemplate::IsQFDTemplate((TemplateFolder() / "text.xml").string()));
    EXPECT_FALSE(m_QFDTemplate::IsQFDTemplate((TemplateFolder() / "damaged.xml").string()));
    EXPECT_FALSE(m_QFDTemplate::IsQFDTemplate((TemplateFolder() / "missing.xml").string()));
    // The check is a question and not a load, so a "no" must not bring up a warning.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CatalogueTest, FolderFromTheSettingElseTheDataFolder) {
    // The folder is returned with its closing slash, since CataloguePath simply appends the file
    // name.
    EXPECT_EQ(m_QFDTemplate::CatalogueFolder(), (home->Path() / "data" / "qeltools").string() + "/");
    EXPECT_EQ(m_QFDTemplate::CataloguePath(), m_QFDTemplate::CatalogueFolder() + "userTemplates.xml");

    qel::settings::Store store;
    ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_LOCAL_MACHINE, m_QFDTemplate::kTemplatesKey));
    // The setting is stored once without and once with a closing slash. Both must give the same
    // folder, with exactly one slash at the end.
    ASSERT_TRUE(store.SetValue(qel::settings::HKEY_LOCAL_MACHINE, m_QFDTemplate::kTemplatesKey,
                               "CatalogueFolder", qel::settings::Value::Text("/srv/templates")));
    EXPECT_EQ(m_QFDTemplate::CatalogueFolder(), "/srv/templates/");
    store.SetValue(qel::settings::HKEY_LOCAL_MACHINE, m_QFDTemplate::kTemplatesKey, "CatalogueFolder",
                   qel::settings::Value::Text("/srv/templates/"));
    EXPECT_EQ(m_QFDTemplate::CatalogueFolder(), "/srv/templates/");
    // The setting takes precedence over the data folder, so it has to be removed before the
    // environment can be tested.
    store.DeleteValue(qel::settings::HKEY_LOCAL_MACHINE, m_QFDTemplate::kTemplatesKey, "CatalogueFolder");

    // An empty XDG_DATA_HOME counts as not set, and the folder is then built from HOME with
    // .local/share.
    addintest::ScopedEnv noData("XDG_DATA_HOME", "");
    addintest::ScopedEnv homeDir("HOME", "/home/someone");
    EXPECT_EQ(m_QFDTemplate::CatalogueFolder(), "/home/someone/.local/share/qeltools/");
}

TEST_F(CatalogueTest, FirstWriteCreatesTheFolder) {
    // Makes sure the folder is really absent at the start; otherwise the test would not show that
    // saving creates it.
    ASSERT_FALSE(std::filesystem::exists(m_QFDTemplate::CatalogueFolder()));
    cTavrinTemplates empty;
    EXPECT_TRUE(m_QFDTemplate::SaveCatalogue(empty));
    EXPECT_TRUE(std::filesystem::exists(m_QFDTemplate::CataloguePath()));
}

// Every reader loads through the one loader: it empties the catalogue first,
// so reading twice does not double the list, and positions stay keys.
TEST_F(CatalogueTest, LoaderReadTwiceKeepsThreeEntriesAndTheirPositions) {
    auto t = DefaultTemplate();
    WriteTemplate(*t, "a.xml");
    // No file is written for B and C. The loader only reads the entries and does not need the
    // template files to exist.
    auto second = Entry("b.xml", "B", false);
    auto third = Entry("c.xml", "C", true);
    WriteCatalogue({Entry("a.xml", "A", true), second, third});
    m_QFDTemplate::LoadUserTemplateCatalogue();
    cTavrinTemplates& catalogue = m_QFDTemplate::LoadUserTemplateCatalogue();
    ASSERT_EQ(catalogue.Count(), 3);
    std::vector<std::string> keys;
    // Keys are built from positions that start at 1 and count unavailable entries too. B is
    // skipped but keeps position 2, so C stays "Template_3"; numbering only the available ones
    // would make it "Template_2", and the key would lead to the wrong entry.
    for (long i = 1; i <= catalogue.Count(); ++i)
        if (catalogue.Item(i)->TemplateType() == qelQFD && catalogue.Item(i)->Available())
            keys.push_back("Template_" + std::to_string(i));
    EXPECT_EQ(keys, (std::vector<std::string>{"Template_1", "Template_3"}));
    EXPECT_EQ(catalogue.Item(3L)->Name(), "C");
    // The loader returns the shared catalogue itself, not a copy, so a reference taken earlier
    // sees the result of a later load.
    EXPECT_EQ(&catalogue, &m_QFDTemplate::UserTemplateCatalogue());

    // The service entry is the same loader.
    const cTavrinTemplates* viaService = qelTavrin3::Services().LoadUserTemplateCatalogue();
    EXPECT_EQ(viaService->Count(), 3);
}

TEST_F(CatalogueTest, FailedLoadKeepsTheCatalogueSilently) {
    WriteCatalogue({Entry("a.xml", "A", true), Entry("b.xml", "B", true)});
    // Puts two entries into memory. Each of the three failures that follow, a cut-off file, a
    // count of 7 without entries and a missing file, must leave these two in place.
    m_QFDTemplate::LoadUserTemplateCatalogue();
    std::ofstream(m_QFDTemplate::CataloguePath()) << "<PropertyBag><cTavrinTemplates";
    const std::string bytes = Bytes(m_QFDTemplate::CataloguePath());
    EXPECT_EQ(m_QFDTemplate::LoadUserTemplateCatalogue().Count(), 2);
    // Entries that do not read count as a file that does not load.
    std::ofstream(m_QFDTemplate::CataloguePath())
        << "<PropertyBag><cTavrinTemplates name=\"myTemplates\"><TemplateCount>7</TemplateCount>"
           "</cTavrinTemplates></PropertyBag>";
    EXPECT_EQ(m_QFDTemplate::LoadUserTemplateCatalogue().Count(), 2);
    std::filesystem::remove(m_QFDTemplate::CataloguePath());
    EXPECT_EQ(m_QFDTemplate::LoadUserTemplateCatalogue().Count(), 2);
    EXPECT_TRUE(Boxes().empty());
    // An empty name means that nothing was reported to the error handler either.
    EXPECT_EQ(LastProcedure(), "");
}

TEST_F(CatalogueTest, UnreadableCatalogueGivesNoEntriesAndStaysAsItIs) {
    // Opening a stream does not create folders, and no catalogue has been written here that would
    // have done so.
    std::filesystem::create_directories(m_QFDTemplate::CatalogueFolder());
    std::ofstream(m_QFDTemplate::CataloguePath()) << "garbage";
    // Nothing was loaded before, so keeping the previous catalogue means keeping an empty one.
    EXPECT_EQ(m_QFDTemplate::LoadUserTemplateCatalogue().Count(), 0);
    // The loader must not replace a file it cannot read with a new, empty catalogue.
    EXPECT_EQ(Bytes(m_QFDTemplate::CataloguePath()), "garbage");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CatalogueTest, SaveIntoAnUnwritableFolderKeepsTheOldFile) {
    WriteCatalogue({Entry("a.xml", "A", true)});
    const std::string before = Bytes(m_QFDTemplate::CataloguePath());
    cTavrinTemplates other;
    // The second catalogue has a different entry, so even a partial overwrite would show in the
    // byte comparison.
    other.Add(Entry("b.xml", "B", true), "");
    UnwritableFolder locked(m_QFDTemplate::CatalogueFolder());
    // Where the folder cannot be made unwritable the save would succeed, and the expectations
    // below would mean nothing.
    if (locked.Skipped()) GTEST_SKIP() << "no way to make a folder unwritable here";
    EXPECT_FALSE(m_QFDTemplate::SaveCatalogue(other));
    // A failed save has to leave the old file whole, so it may not be emptied before the new
    // content is certain to be written.
    EXPECT_EQ(Bytes(m_QFDTemplate::CataloguePath()), before);
}

} // namespace
} // namespace templatestest
