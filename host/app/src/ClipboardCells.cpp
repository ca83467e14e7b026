#include "ClipboardCells.h"

#include "qel/sheet/filteredrows.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace qelWorkbench::app::clipboard {

namespace {

bool LineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Past the line end at `i` (CR LF counts as one).
size_t AfterLineEnd(std::string_view text, size_t i) {
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

// A quoted cell from the quote at `i`: its text, and where it ends. Nothing
// when the closing quote is not followed by a tab, a line end or the end:
// then the quote is the cell's own first character.
std::optional<std::pair<std::string, size_t>> QuotedCell(std::string_view text, size_t i) {
    std::string cell;
    for (size_t j = i + 1; j < text.size();) {
        if (text[j] == '"') {
            if (j + 1 < text.size() && text[j + 1] == '"') {
                cell += '"';
                j += 2;
                continue;
            }
            ++j;
            if (j < text.size() && text[j] != '\t' && !LineEnd(text[j])) return std::nullopt;
            return std::pair{std::move(cell), j};
        }
        if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
        cell += text[j++];
    }
    return std::nullopt;
}

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += c;
        }
    return out;
}

// The text of the blocks and frames from `it` on: paragraphs and line
// breaks as line feeds, a table's cells (a table inside a cell) separated by
// spaces.
QString TextOf(QTextFrame::iterator it);

QString TableText(const QTextTable& table) {
    QStringList cells;
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            const QString text = TextOf(cell.begin()).simplified();
            if (!text.isEmpty()) cells.push_back(text);
        }
    return cells.join(u' ');
}

QString TextOf(QTextFrame::iterator it) {
    struct Piece {
        QString text;
        bool table;
    };
    std::vector<Piece> pieces;
    for (; !it.atEnd(); ++it) {
        if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame()))
            pieces.push_back({TableText(*table), true});
        else if (QTextFrame* frame = it.currentFrame())
            pieces.push_back({TextOf(frame->begin()), false});
        else
            pieces.push_back({it.currentBlock().text(), false});
    }
    // The empty blocks a table stands between hold no text; beside a table a
    // cell's words read on with a space.
    QString text;
    bool any = false, lastTable = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const bool besideTable = (i > 0 && pieces[i - 1].table) || (i + 1 < pieces.size() && pieces[i + 1].table);
        if (p.text.isEmpty() && (p.table || besideTable)) continue;
        if (any) text += p.table || lastTable ? u' ' : u'\n';
        text += p.text;
        any = true;
        lastTable = p.table;
    }
    return text;
}

// A cell's text as shown: no break or space the HTML starts or ends it with
// (a spreadsheet marks an empty cell with <br> or &nbsp;).
std::string CellText(const QTextTableCell& cell) {
    QString shown = TextOf(cell.begin());
    shown.replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
    qsizetype from = 0, to = shown.size();
    while (from < to && shown[from].isSpace()) ++from;
    while (to > from && shown[to - 1].isSpace()) --to;
    return shown.mid(from, to - from).toStdString();
}

QTextTable* FirstTable(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) return table;
        if (QTextTable* inner = FirstTable(child)) return inner;
    }
    return nullptr;
}

} // namespace

std::optional<Rows> ShownTexts(const qelxl::Range& block, const Going& going) {
    qelxl::Worksheet& ws = block.Parent();
    const qelxl::Area& a = block.AreaList().front();
    const qelxl::Area used = ws.UsedRange().AreaList().front();
    // A whole column copied is as long as its filled part, a whole row as
    // wide; any other block goes whole, its empty cells as empty fields.
    const long lastRow = a.WholeColumns() ? std::max(a.row1, std::min(a.row2, used.row2)) : a.row2;
    const long lastColumn = a.WholeRows() ? std::max(a.col1, std::min(a.col2, used.col2)) : a.col2;
    // A filtered list goes as the filter shows it, without the rows it hides.
    const qelxl::PassedRows filteredOut = qelxl::FilteredOut(ws);
    Rows rows;
    constexpr long kTold = 256; // rows between two words to `going`
    for (long r = a.row1; r <= lastRow; ++r) {
        if (going && (r - a.row1) % kTold == kTold - 1 && !going(r - a.row1, lastRow - a.row1 + 1))
            return std::nullopt;
        if (filteredOut && filteredOut(r)) continue;
        std::vector<std::string>& row = rows.emplace_back();
        for (long c = a.col1; c <= lastColumn; ++c)
            row.push_back(ws.Cells(r, c).Text());
    }
    return rows;
}

namespace {

// Rows between two words to a writer's `going`.
constexpr size_t kRowsTold = 4096;

// Each row, telling `tell(i)` before every kRowsTold-th: false stops it.
template <class Write, class Tell> bool EachRow(const Rows& rows, Write&& write, Tell&& tell) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % kRowsTold == kRowsTold - 1 && !tell(i)) return false;
        write(rows[i]);
    }
    return true;
}

void WriteTabSeparated(const std::vector<std::string>& row, std::string& out) {
    for (size_t c = 0; c < row.size(); ++c) {
        if (c > 0) out += '\t';
        const std::string& cell = row[c];
        if (cell.find_first_of("\t\n\r\"") == std::string::npos) {
            out += cell;
            continue;
        }
        out += '"';
        for (char ch : cell)
            out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
    }
    out += '\n';
}

constexpr std::string_view kHtmlStart = "<html><head><meta charset=\"utf-8\"></head><body><table>\n",
                           kHtmlEnd = "</table></body></html>\n";

void WriteHtmlRow(const std::vector<std::string>& row, std::string& out) {
    out += "<tr>";
    for (const std::string& cell : row) {
        out += "<td>";
        out += HtmlEscaped(cell);
        out += "</td>";
    }
    out += "</tr>\n";
}

} // namespace

std::string TabSeparated(const Rows& rows) {
    std::string out;
    for (const std::vector<std::string>& row : rows)
        WriteTabSeparated(row, out);
    return out;
}

Rows FromTabSeparated(std::string_view text) {
    Rows rows;
    std::vector<std::string> row;
    size_t i = 0;
    while (i < text.size()) {
        std::string cell;
        if (text[i] == '"') {
            if (auto quoted = QuotedCell(text, i)) std::tie(cell, i) = std::move(*quoted);
        }
        while (i < text.size() && text[i] != '\t' && !LineEnd(text[i]))
            cell += text[i++];
        row.push_back(std::move(cell));
        if (i < text.size() && text[i] == '\t') {
            ++i;
            // A tab last of all leaves one more, empty, cell.
            if (i == text.size()) row.emplace_back();
            continue;
        }
        if (i < text.size()) i = AfterLineEnd(text, i);
        rows.push_back(std::exchange(row, {}));
    }
    if (!row.empty()) rows.push_back(std::move(row));
    return rows;
}

std::string HtmlTable(const Rows& rows) {
    std::string out(kHtmlStart);
    for (const std::vector<std::string>& row : rows)
        WriteHtmlRow(row, out);
    return out += kHtmlEnd;
}

std::optional<Rows> FromHtml(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    const QTextTable* table = FirstTable(document.rootFrame());
    if (!table) return std::nullopt;
    Rows rows;
    for (int r = 0; r < table->rows(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                row.emplace_back();
                continue;
            }
            row.push_back(CellText(cell));
        }
    }
    return rows;
}

QMimeData* MimeData(const Rows& rows, const Going& going) {
    const long all = 2 * static_cast<long>(rows.size());
    auto told = [&](long before) {
        return [&going, before, all](size_t i) { return !going || going(before + static_cast<long>(i), all); };
    };
    std::string text, html(kHtmlStart);
    if (!EachRow(rows, [&](const std::vector<std::string>& row) { WriteTabSeparated(row, text); }, told(0)) ||
        !EachRow(rows, [&](const std::vector<std::string>& row) { WriteHtmlRow(row, html); },
                 told(all / 2)))
        return nullptr;
    html += kHtmlEnd;
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(text));
    data->setHtml(QString::fromStdString(html));
    return data.release();
}

bool OffersRows(const QMimeData* data) {
    return data && (data->hasText() || data->hasHtml());
}

std::optional<Rows> Offered(const QMimeData* data, const HtmlReader& readHtml) {
    if (!data) return std::nullopt;
    if (data->hasText() && !data->text().isEmpty()) return FromTabSeparated(data->text().toStdString());
    if (data->hasHtml()) return readHtml(data->html());
    return std::nullopt;
}

} // namespace qelWorkbench::app::clipboard
