// The shared template objects, the default template, template files and the
// catalogue's place, loader and writer.
#include "qelTavrin3/m_QFDTemplate.h"

#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/settings.h"
#include "qel/xml.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qelTavrin3::m_QFDTemplate {

using namespace qelTavrinObjects3;

namespace {

// Shared by the functions below through Objects(). The catalogue and the parser are made on first
// use; `current` stays null until somebody assigns it, as InitializeQFDTemplate does.
struct TemplateObjects {
    std::shared_ptr<cQFDTemplate> current;
    std::shared_ptr<cTavrinTemplates> catalogue;
    std::unique_ptr<qelMathParser3::MathParser> parser;
};

// A static inside the function is built at the first call, so it does not depend on the order in
// which other files' globals are set up.
TemplateObjects& Objects() {
    static TemplateObjects objects;
    return objects;
}

std::shared_ptr<cDefaultColumn> NewDefaultColumn(long location, long index, bool visible, std::string label) {
    auto c = std::make_shared<cDefaultColumn>();
    c->MatrixLocation(location);
    c->MatrixIndex(static_cast<std::int16_t>(index));
    c->Visible(visible);
    c->Label(std::move(label));
    return c;
}

// A rating column's list validation and whole-number format.
void RatingList(cDefaultColumn& c, const char* list, const std::string& message) {
    // A list's choices travel in the minimum-or-value field, separated by commas, so the maximum
    // stays blank.
    auto& v = *c.Validation();
    v.ValidationType(qelValidationList);
    v.Condition(qelIsBetween);
    v.MinimumOrValueorList(list);
    v.Maximum("");
    v.DisplayErrorMessage(true);
    v.ErrorMessage(message);
    c.Format()->NumberFormat(qelNumberDecimal);
    c.Format()->DecimalPlaces("0");
}

std::string WithSlash(std::string folder) {
    // An empty folder stays empty, because adding a slash would turn it into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

// Gives the pointer itself, so that a caller can put another template in its place. It may be
// null.
std::shared_ptr<cQFDTemplate>& CurrentQFDTemplate() {
    return Objects().current;
}

// The reference holds until LoadUserTemplateCatalogue puts a fresh catalogue in place or
// ReleaseTemplateObjects drops it, so fetch it again after either.
cTavrinTemplates& UserTemplateCatalogue() {
    auto& c = Objects().catalogue;
    if (!c) c = std::make_shared<cTavrinTemplates>();
    return *c;
}

qelMathParser3::MathParser& FormulaParser() {
    auto& p = Objects().parser;
    if (!p) p = std::make_unique<qelMathParser3::MathParser>();
    return *p;
}

// Afterwards the current template is null, while the catalogue and the parser are made anew when
// next asked for. References obtained earlier must no longer be used.
void ReleaseTemplateObjects() {
    Objects() = {};
}

// Makes a new current template with one left column, ten right columns and five user columns.
// Template editing finds the rating columns by their number, so the order of the Add calls
// matters.
void InitializeQFDTemplate() {
    qelcommon::Trapped(HandOver, "m_QFDTemplate.InitializeQFDTemplate", [&] {
        auto t = std::make_shared<cQFDTemplate>();
        CurrentQFDTemplate() = t;
        t->Name("My QFD Template");
        t->Description(
            "Translates Whats (voice of customer) into Hows (engineering specifications) by rating the "
            "strength of What vs. How relationships in terms of High, Medium, and Low.");
        t->Version(VersionText());

        auto importance = NewDefaultColumn(qelMatrixLeft, 1, true, "Importance");
        RatingList(*importance, "5,4,3,2,1,0",
                   "Importance must be 0, 1, 2, 3, 4, 5. Select from in-cell drop down.");
        t->LeftDefaultColumns()->Add(importance, "LeftColumn 1");

        const auto& labels = kDefaultRightLabels;
        for (long n = 1; n <= 10; ++n) {
            // The labels count from 0 and the columns from 1, hence n - 1. Column 7 starts hidden.
            auto c = NewDefaultColumn(qelMatrixTop, n, n != 7, labels[n - 1]);
            // Columns 2 and 3 name themselves in the message, while 8, 9 and 10 share one text.
            // The others get no rating list.
            if (n == 2 || n == 3)
                RatingList(*c, "1,2,3,4,5",
                           std::string(labels[n - 1]) +
                               " must be 1, 2, 3, 4, 5. Select from in-cell drop down.");
            else if (n >= 8)
                RatingList(*c, "1,2,3,4,5",
                           "Competitor Importance must be 1, 2, 3, 4, 5. Select from in-cell drop down.");
            t->RightDefaultColumns()->Add(c, "RightColumn " + std::to_string(n));
        }

        const long right = t->RightDefaultColumns()->Count();
        for (long i = 1; i <= 5; ++i) {
            auto c = std::make_shared<cUserColumn>();
            const std::string key = "Column " + std::to_string(i);
            c->Label(key);
            c->Visible(true);
            c->ColumnType(qelColumnNumber);
            c->Formula("");
            c->Locked(false);
            c->DefaultValue("");
            c->MatrixLocation(qelMatrixTop);
            // With ten right columns the user columns take the indexes 12 to 16; 11 is given to
            // none of them.
            c->MatrixIndex(static_cast<std::int16_t>(right + 1 + i));
            auto& v = *c->Validation();
            v.ValidationType(qelValidationAnyValue);
            v.Condition(qelIsBetween);
            v.MinimumOrValueorList("");
            v.Maximum("");
            v.DisplayErrorMessage(false);
            v.ErrorMessage("");
            auto& f = *c->Format();
            f.DecimalPlaces("2");
            f.NumberFormat(qelNumberDecimal);
            f.Color(0xFFFFFF);
            f.Font()->Color(0);
            f.Font()->Name("Arial");
            f.Font()->Size(10);
            f.Font()->StrikeThrough(false);
            f.Font()->Underline(false);
            f.Font()->Style(qelFontRegular);
            c->Heading()->Formula("");
            c->Heading()->Visible(true);
            c->Heading()->Label("");
            // Key and label start out alike, but RenameUserColumn changes the label and leaves the
            // key.
            t->UserColumns()->Add(c, key);
        }
    });
}

// Tests a file by reading it in full into a template that is then thrown away. The shared objects
// are not touched, and a file that fails to load or read gives false, not an error.
bool IsQFDTemplate(const std::string& path) {
    try {
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load(path, ok);
        if (!ok) return false;
        cQFDTemplate t;
        doc.ReadObject(t, kTemplateSection);
        return doc.LastReadOK();
    } catch (...) {
        // A section that does not read as a template: no template, nothing shown.
        return false;
    }
}

// Takes the first source that is set: the machine-wide setting, then XDG_DATA_HOME, then HOME.
// XDG_DATA_HOME "/data" gives "/data/qeltools/"; HOME "/home/u" gives
// "/home/u/.local/share/qeltools/". Without HOME the folder is relative to the working directory.
std::string CatalogueFolder() {
    qel::settings::Store store;
    auto v = store.QueryValue(qel::settings::HKEY_LOCAL_MACHINE, kTemplatesKey, "CatalogueFolder");
    if (v && v->type == qel::settings::REG_SZ && !v->data.empty()) return WithSlash(v->data);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return WithSlash((std::filesystem::path(data) / "qeltools").string());
    const char* home = std::getenv("HOME");
    return WithSlash((std::filesystem::path(home ? home : "") / ".local" / "share" / "qeltools").string());
}

std::string CataloguePath() {
    // The folder already ends in a slash, so the name can follow directly.
    return CatalogueFolder() + kCatalogueFileName;
}

cTavrinTemplates& LoadUserTemplateCatalogue() {
    try {
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load(CataloguePath(), ok);
        if (ok) {
            // Read into a new object and swapped in when complete, so that an error halfway leaves
            // the old catalogue whole.
            auto fresh = std::make_shared<cTavrinTemplates>();
            doc.ReadObject(*fresh, kCatalogueSection);
            Objects().catalogue = fresh;
        }
    } catch (const qel::Error&) {
        // A catalogue whose entries do not read counts as one that does not
        // load: silent, and the catalogue stays as it was.
    }
    return UserTemplateCatalogue();
}

// Writes the catalogue it is given and leaves the shared one alone. The folder is made first
// because on a new machine it may not exist.
bool SaveCatalogue(cTavrinTemplates& catalogue) {
    std::error_code ignored; // a folder that cannot be made fails the save below
    std::filesystem::create_directories(CatalogueFolder(), ignored);
    qelXML3::XMLDocument doc;
    doc.WriteObject(catalogue, kCatalogueSection);
    bool ok = false;
    doc.Save(CataloguePath(), ok);
    return ok;
}

} // namespace qelTavrin3::m_QFDTemplate
