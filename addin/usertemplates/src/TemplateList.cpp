/*
 * Turns the catalogue file into rows for a list of templates and writes such rows back as a new
 * catalogue. Reading opens each entry's template file and takes name and description from there;
 * an entry whose file cannot be read becomes a placeholder that carries the original entry along.
 * Writing replaces the whole catalogue, so a row left out is an entry removed. It also holds the
 * hook through which the template editor is opened.
 */
#include "qelTavrin3/TemplateList.h"

#include "qelTavrin3/WorksheetType.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qel/error.h"
#include "qel/xml.h"

#include <filesystem>
#include <system_error>

namespace qelTavrin3 {

using namespace qelTavrinObjects3;

std::optional<TemplateRow> TemplateRowFromFile(const std::string& folder, const std::string& fileName,
                                               bool available) {
    const std::string path = folder + fileName;
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(path, ok);
    if (!ok || !m_QFDTemplate::IsQFDTemplate(path)) return std::nullopt;
    cQFDTemplate t;
    doc.ReadObject(t, m_QFDTemplate::kTemplateSection);
    TemplateRow row;
    row.available = available;
    row.name = t.Name();
    row.fileName = fileName;
    row.filePath = folder;
    row.description = t.Description();
    return row;
}

TemplateRows ReadTemplateRows() {
    TemplateRows out;
    const std::string path = m_QFDTemplate::CataloguePath();
    qelXML3::XMLDocument doc;
    bool ok = false;
    doc.Load(path, ok);
    if (!ok) {
        std::error_code ec;
        // No file at all counts as readable with no rows; a file that exists but does not load
        // does not.
        out.catalogueReadable = !std::filesystem::exists(path, ec);
        return out;
    }
    cTavrinTemplates catalogue;
    try {
        doc.ReadObject(catalogue, m_QFDTemplate::kCatalogueSection);
    } catch (const qel::Error&) {
        out.catalogueReadable = false;
        return out;
    }
    for (long i = 1; i <= catalogue.Count(); ++i) {
        auto entry = catalogue.Item(i);
        if (auto row = TemplateRowFromFile(entry->FileLocation(), entry->FileName(), entry->Available())) {
            out.rows.push_back(std::move(*row));
            continue;
        }
        TemplateRow missing;
        missing.available = false;
        missing.name = "File not found: " + entry->FileLocation() + entry->FileName();
        missing.fileName = entry->FileName();
        missing.filePath = entry->FileLocation();
        missing.description = entry->Description();
        // The name above is just a notice for the list. The kept entry goes back to the file
        // unchanged, so a template that is out of reach for a while does not lose its own name or
        // availability.
        missing.kept = entry;
        out.rows.push_back(std::move(missing));
    }
    return out;
}

bool WriteTemplateRows(const std::vector<TemplateRow>& rows) {
    cTavrinTemplates catalogue;
    for (const TemplateRow& row : rows) {
        auto entry = std::make_shared<cTavrinTemplate>();
        if (row.kept) {
            *entry = *row.kept;
        } else {
            entry->Available(row.available);
            if (row.type == "QFD") entry->TemplateType(qelQFD);
            entry->Name(row.name);
            entry->FileName(row.fileName);
            entry->FileLocation(row.filePath);
            entry->Description(row.description);
        }
        catalogue.Add(entry, "");
    }
    return m_QFDTemplate::SaveCatalogue(catalogue);
}

// One shared slot, which RegisterServices fills; that has to run before the opener is called.
TemplateEditorOpener& EditorOpener() {
    static TemplateEditorOpener opener;
    return opener;
}

} // namespace qelTavrin3
