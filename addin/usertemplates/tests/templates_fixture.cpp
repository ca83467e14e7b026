/*
 * Backs the user-template tests with real files: templates and catalogues are saved as XML under
 * the test's home folder through the library's own document class, and read back as objects or as
 * raw bytes. The template objects belong to the library and are shared, so they are released both
 * before and after a test, which keeps one test's template out of the next. UnwritableFolder
 * withdraws write access by permissions first and by the immutable flag second, and finds out by
 * making a file whether either worked.
 */
#include "templates_fixture.h"

#include "qelTavrin3/Services.h"

#include "qel/xml.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace templatestest {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;

void TemplatesTest::SetUp() {
    QfdTest::SetUp();
    m_QFDTemplate::ReleaseTemplateObjects();
    m_QFDTemplate::RegisterServices(qelTavrin3::Services());
    // WriteTemplate saves into this folder without making it, so it must exist before the test
    // body runs; a folder already there is accepted.
    std::filesystem::create_directories(TemplateFolder());
}

void TemplatesTest::TearDown() {
    m_QFDTemplate::ReleaseTemplateObjects();
    QfdTest::TearDown();
}

std::shared_ptr<cQFDTemplate> TemplatesTest::DefaultTemplate() {
    // InitializeQFDTemplate works on the shared slot, so its pointer is kept, the new template
    // taken out and the kept pointer put back.
    auto saved = m_QFDTemplate::CurrentQFDTemplate();
    m_QFDTemplate::InitializeQFDTemplate();
    auto t = m_QFDTemplate::CurrentQFDTemplate();
    m_QFDTemplate::CurrentQFDTemplate() = saved;
    return t;
}

cUserColumn& TemplatesTest::UserColumn(cQFDTemplate& t, long n) {
    // For n = 2 the key is "Column 2". The reference keeps nothing alive, so `t` must outlive its
    // use.
    return *t.UserColumns()->Item("Column " + std::to_string(n));
}

std::string TemplatesTest::AsWritten(const qelxl::Range& cell, const std::string& formula) {
    const std::string kept = cell.Formula();
    cell.SetFormula(formula);
    // Read before the restore, which replaces the cell's formula again.
    std::string written = cell.Formula();
    cell.SetFormula(kept);
    return written;
}

std::filesystem::path TemplatesTest::TemplateFolder() const {
    return home->Path() / "templates";
}

std::string TemplatesTest::WriteTemplate(cQFDTemplate& t, const std::string& file) const {
    qelXML3::XMLDocument doc;
    doc.WriteObject(t, m_QFDTemplate::kTemplateSection);
    bool ok = false;
    const std::string path = (TemplateFolder() / file).string();
    doc.Save(path, ok);
    EXPECT_TRUE(ok) << path;
    return path;
}

std::shared_ptr<cTavrinTemplate> TemplatesTest::Entry(const std::string& file, const std::string& name,
                                                      bool available) const {
    auto e = std::make_shared<cTavrinTemplate>();
    e->Name(name);
    e->Description("Catalogue text of " + name);
    // The slash is added by hand because the folder's path ends in "templates" without one.
    // Whether the file exists is not checked, so an entry may name an absent one.
    e->FileLocation(TemplateFolder().string() + "/");
    e->FileName(file);
    e->Available(available);
    e->TemplateType(qelTavrinObjects3::qelQFD);
    return e;
}

void TemplatesTest::WriteCatalogue(const std::vector<std::shared_ptr<cTavrinTemplate>>& entries) const {
    cTavrinTemplates catalogue;
    for (const auto& e : entries)
        catalogue.Add(e, "");
    // A failure here leaves this function only; the calling test goes on.
    ASSERT_TRUE(m_QFDTemplate::SaveCatalogue(catalogue));
}

std::vector<std::shared_ptr<cTavrinTemplate>> TemplatesTest::ReadCatalogue() const {
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(m_QFDTemplate::CataloguePath(), ok);
    EXPECT_TRUE(ok);
    cTavrinTemplates catalogue;
    doc.ReadObject(catalogue, m_QFDTemplate::kCatalogueSection);
    std::vector<std::shared_ptr<cTavrinTemplate>> out;
    // The collection counts from 1, the vector from 0: Item(1) becomes out[0].
    for (long i = 1; i <= catalogue.Count(); ++i)
        out.push_back(catalogue.Item(i));
    return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string TemplatesTest::Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

bool SetImmutable(const std::filesystem::path& folder, bool on) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that setting or clearing one bit keeps the others.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

UnwritableFolder::UnwritableFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::permissions(folder_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root passes permission checks, so the folder may still be writable here. The flag comes
    // second because the mode of an immutable folder cannot be changed.
    if (Writable()) immutable_ = SetImmutable(folder_, true);
    locked_ = !Writable();
}

UnwritableFolder::~UnwritableFolder() {
    // The flag has to go first, or the permissions could not be given back.
    if (immutable_) SetImmutable(folder_, false);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
}

bool UnwritableFolder::Writable() const {
    const std::filesystem::path probe = folder_ / "probe.tmp";
    int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    // Any failure to open counts as not writable. The probe is removed after a success, since
    // O_CREAT would open a leftover one even in a locked folder.
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace templatestest
