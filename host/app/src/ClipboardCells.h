// Cells on the system clipboard, in the two formats other programs read and
// write: text/plain, a tab between cells and a line feed after each row (a
// cell holding a tab, a line break or a quote in quotes, its quotes doubled,
// as spreadsheets write it), and text/html, a table of the same texts. A copy
// puts both there; a paste of another program's data reads its text, else the
// first table of its HTML.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QString;

namespace qelWorkbench::app::clipboard {

// Texts by row, then by cell.
using Rows = std::vector<std::vector<std::string>>;

// The shown texts of the cells of `block` (its first area): a whole column
// as far as its sheet is used, a whole row as wide, and of a filtered list
// only the rows its filter shows. A large block takes seconds: `going` hears
// every so many rows how many of them are read, and stops the reading by
// answering false (nothing comes back then).
using Going = std::function<bool(long done, long rows)>;
std::optional<Rows> ShownTexts(const qelxl::Range& block, const Going& going = {});

std::string TabSeparated(const Rows& rows);
// The rows of tab-separated text; a final line break (LF, CR LF or CR) ends
// the last row, and a quoted cell keeps its tabs and line breaks (a CR LF
// inside one becomes a line feed).
Rows FromTabSeparated(std::string_view text);

std::string HtmlTable(const Rows& rows);
// The texts of the cells of the first table in `html` (a line break inside a
// cell as a line feed; a cell another spans is empty); nothing without a table.
std::optional<Rows> FromHtml(const QString& html);

// Whether `data` offers a format the rows are read from (text or HTML),
// without reading it.
bool OffersRows(const QMimeData* data);

// Both formats of `rows`, for QClipboard::setMimeData. Each is a row at a
// time: `going` hears how many of twice the rows are written, and stops the
// writing by answering false (nullptr comes back then).
QMimeData* MimeData(const Rows& rows, const Going& going = {});
// The rows `data` offers (its text, else its HTML's table, read by
// `readHtml`); nothing when it offers neither.
using HtmlReader = std::function<std::optional<Rows>(const QString&)>;
std::optional<Rows> Offered(const QMimeData* data, const HtmlReader& readHtml = FromHtml);

} // namespace qelWorkbench::app::clipboard
