// What the template editor does to a template, without a window: the column
// label check and rename, the importance number format of the six importance
// columns, the validation fields a choice shows, the formula insertion aid,
// the re-keying of the user columns by tab order and the writing of the
// template file and its catalogue entry.
#pragma once

#include "qelTavrinObjects3/Template.h"

#include <string>
#include <vector>

namespace qelTavrin3::template_editing {

using qelTavrinObjects3::cQFDTemplate;
using qelTavrinObjects3::cValidation;

// Why a column label is refused (the first failing test's message), empty
// when it is accepted: at most 20 characters and none of the formula
// language's brackets and operators.
std::string LabelRefusal(const std::string& label);

// User column `key` gets `label`; every "[old label]" in the cell and heading
// formulas of every user column becomes "[label]". Only whole bracketed
// names change: a label "C" leaves COLUMN_SUM and [Costly] as they are.
void RenameUserColumn(cQFDTemplate& tmpl, const std::string& key, const std::string& label);

// The six importance columns (left 1, right 2, 3, 8, 9 and 10) rated by
// decimals between limits with `places` decimal places (0 to 6), or by an
// in-cell list of whole numbers. Each error message starts with the
// column's label.
void SetImportanceFormat(cQFDTemplate& tmpl, bool decimal, int places);
// The decimal places of the six importance columns.
void SetImportanceDecimalPlaces(cQFDTemplate& tmpl, int places);

// The validation controls a choice shows.
struct ValidationFields {
    bool condition = false; // the condition list
    bool minimum = false;   // the first field and its label
    bool maximum = false;
    std::string minimumCaption = "Minimum:";
    friend bool operator==(const ValidationFields&, const ValidationFields&) = default;
};
// Chooses what the cells allow (1 any value .. 4 list): any value, integer
// and decimal reset the condition to "between"; a list keeps it.
void ChooseAllow(cValidation& validation, long type);
// Chooses the condition (1 to 8).
void ChooseCondition(cValidation& validation, long condition);
// The fields shown for the validation as it stands.
ValidationFields FieldsFor(const cValidation& validation);

// `text` inserted into `target` after `position` characters; a position
// below 1 appends it.
std::string InsertText(const std::string& text, long position, const std::string& target);

// Re-keys the user columns so that the one keyed keysInTabOrder[k - 1] gets
// the key "Column k": the file stores the columns in that order.
void ReKeyUserColumns(cQFDTemplate& tmpl, const std::vector<std::string>& keysInTabOrder);

// True for the catalogue's own file, which no template may overwrite.
bool IsReservedTemplatePath(const std::string& path);

// Writes the template under "myQFD" to `path`; false when it was not
// written (the earlier file stays as it was).
bool WriteTemplateFile(cQFDTemplate& tmpl, const std::string& path);

// Lists the template file `path` in the catalogue with the template's name
// and description: a new template gets an entry of its own (the same file
// may be listed twice); a modified one updates the entry of its file, or
// gets one when none lists it. A catalogue file that exists but does not
// load is left alone. False when the catalogue was not written.
bool RecordInCatalogue(const cQFDTemplate& tmpl, const std::string& path, bool modified);

} // namespace qelTavrin3::template_editing
