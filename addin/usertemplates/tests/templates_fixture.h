// What the user-template tests share: the house of quality's fixture with the
// user templates' services, template files and catalogues written into the
// test's own data folder, and a folder made unwritable for a while.
#pragma once

#include "qfd_fixture.h"

#include "qelTavrin3/m_QFDTemplate.h"

#include "qelTavrinObjects3/Catalogue.h"
#include "qelTavrinObjects3/Template.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace templatestest {

using qelTavrinObjects3::cQFDTemplate;
using qelTavrinObjects3::cTavrinTemplate;
using qelTavrinObjects3::cTavrinTemplates;
using qelTavrinObjects3::cUserColumn;

class TemplatesTest : public qfdtest::QfdTest {
public:
    // A new default template (InitializeQFDTemplate), not the shared one.
    static std::shared_ptr<cQFDTemplate> DefaultTemplate();
    // User column `n` of `t` (by key "Column n").
    static cUserColumn& UserColumn(cQFDTemplate& t, long n);

protected:
    void SetUp() override;
    void TearDown() override;

    // The folder the tests keep template files in (inside the test's home).
    std::filesystem::path TemplateFolder() const;
    // Writes `t` as a template file `file` in TemplateFolder(); returns its path.
    std::string WriteTemplate(cQFDTemplate& t, const std::string& file) const;
    // One catalogue entry for a file of TemplateFolder().
    std::shared_ptr<cTavrinTemplate> Entry(const std::string& file, const std::string& name,
                                           bool available) const;
    // Writes the catalogue file with the entries.
    void WriteCatalogue(const std::vector<std::shared_ptr<cTavrinTemplate>>& entries) const;
    // The catalogue file's entries, read afresh.
    std::vector<std::shared_ptr<cTavrinTemplate>> ReadCatalogue() const;
    static std::string Bytes(const std::filesystem::path& file);
    // `formula` as the engine gives it back once written into `cell` (it
    // keeps no blanks between tokens); the cell's own contents are restored.
    static std::string AsWritten(const qelxl::Range& cell, const std::string& formula);
};

// While it lives, new files cannot be made in the folder (also for root,
// through the immutable flag); Skipped() when neither way works here.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool Skipped() const { return !locked_; }

private:
    bool Writable() const;
    std::filesystem::path folder_;
    bool immutable_ = false;
    bool locked_ = false;
};

} // namespace templatestest
