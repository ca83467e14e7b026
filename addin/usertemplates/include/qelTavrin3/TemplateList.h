// The catalogue as the template manager lists it: one row per entry, named
// and described by its template file, and the rows written back as the
// catalogue. No window here: the manager shows and edits these rows.
#pragma once

#include "qelTavrinObjects3/Catalogue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelTavrin3 {

struct TemplateRow {
    bool available = true;
    std::string type = "QFD";
    std::string name;        // from the template file
    std::string fileName;    // with its extension
    std::string filePath;    // the folder, ending with "/"
    std::string description; // from the template file
    // An entry whose file is out of reach when the list is read: listed
    // inactive as "File not found: " + path, written back as it was.
    std::shared_ptr<const qelTavrinObjects3::cTavrinTemplate> kept;

    friend bool operator==(const TemplateRow&, const TemplateRow&) = default;
};

// The row of a template file, or none when the file does not load or is no
// QFD template.
std::optional<TemplateRow> TemplateRowFromFile(const std::string& folder, const std::string& fileName,
                                               bool available);

struct TemplateRows {
    std::vector<TemplateRow> rows;
    // False when a catalogue file exists but does not load: it is then left
    // as it is, never overwritten by this list.
    bool catalogueReadable = true;
};

// The catalogue file's entries in catalogue order.
TemplateRows ReadTemplateRows();
// The rows as the catalogue, in list order; false when the file was not
// written (the earlier file stays as it was).
bool WriteTemplateRows(const std::vector<TemplateRow>& rows);

// Opens the template editor: for a template read into CurrentQFDTemplate from
// `templateFile` when `modify`, for a new template otherwise. Empty until the
// editor is there; tests put a fake of their own.
using TemplateEditorOpener = std::function<void(bool modify, const std::string& templateFile)>;
TemplateEditorOpener& EditorOpener();

} // namespace qelTavrin3
