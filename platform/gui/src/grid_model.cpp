/*
 * Serves plain vectors of columns and rows through Qt's table model interface, and works out sort
 * order, grouping and row visibility over the same vectors. Group headings are ordinary entries in
 * rows with a flag set, so row indices count them too, and painting, sorting and visibility treat
 * them apart. Sorting only returns an order and moves nothing, while group and ungroup rebuild
 * rows in place without telling a view, so they belong inside reshape. groupedColumn links the two
 * sides: group sets it, and data finds a heading's text through it.
 */
#include "grid_model.h"

#include "qel/gui/image_list.h"
#include "qel/gui/ole_color.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace qel::gui {

int CompareGridTexts(const QString& a, const QString& b, int sortType) {
    if (sortType == ecgSrtNumeric) {
        bool okA = false, okB = false;
        const double x = a.trimmed().toDouble(&okA);
        const double y = b.trimmed().toDouble(&okB);
        // When just one text is a number the other goes first, so a blank cell comes before "-5";
        // two texts that are no numbers fall through to the text comparison.
        if (okA != okB) return okA ? 1 : -1;
        if (okA) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<int> GridSortOrder(const std::vector<GridRow>& rows,
                               const std::vector<cGridSortObject::Key>& keys) {
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Keys are tried in turn, and a later one counts only when those before it tie. A row too
    // short for the column compares as empty text, and an order other than descending sorts
    // ascending.
    auto less = [&](int a, int b) {
        for (const auto& k : keys) {
            const auto col = static_cast<std::size_t>(k.column);
            const auto& ca = rows[static_cast<std::size_t>(a)].cells;
            const auto& cb = rows[static_cast<std::size_t>(b)].cells;
            const QString ta = col < ca.size() ? ca[col].text : QString();
            const QString tb = col < cb.size() ? cb[col].text : QString();
            int c = CompareGridTexts(ta, tb, k.type);
            if (k.order == ecgSortDescending) c = -c;
            if (c != 0) return c < 0;
        }
        return false;
    };
    // Each pass skips headings, then sorts the run up to the next one. For heading, 3, 1, heading,
    // 2 sorted by number ascending, the result is 0, 2, 1, 3, 4.
    auto begin = order.begin();
    while (begin != order.end()) {
        while (begin != order.end() && rows[static_cast<std::size_t>(*begin)].group)
            ++begin;
        auto end = begin;
        while (end != order.end() && !rows[static_cast<std::size_t>(*end)].group)
            ++end;
        std::stable_sort(begin, end, less);
        begin = end;
    }
    return order;
}

// If flags conflict, centre wins over right and bottom over vertical centre.
static Qt::Alignment alignmentOf(int format) {
    Qt::Alignment a = Qt::AlignLeft;
    if (format & DT_CENTER)
        a = Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        a = Qt::AlignRight;
    // A single line is placed by its vertical flags; wrapped text starts at the top
    // unless it asks to be centred.
    if (format & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else if ((format & DT_VCENTER) || !(format & DT_WORDBREAK))
        a |= Qt::AlignVCenter;
    else
        a |= Qt::AlignTop;
    return a;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& row = rows[static_cast<std::size_t>(index.row())];
    const auto c = static_cast<std::size_t>(index.column());
    // Headings are answered here and never reach the cell code, so colours, fonts and icons set on
    // their cells have no effect.
    if (row.group) {
        // A group row shows its value across the row, from the first column.
        const QString value = groupedColumn >= 0 && static_cast<std::size_t>(groupedColumn) < row.cells.size()
                                  ? row.cells[static_cast<std::size_t>(groupedColumn)].text
                                  : QString();
        switch (role) {
        case Qt::DisplayRole:
            return c == 0
                       ? QString((row.groupState ? QChar(0x25BE) : QChar(0x25B8))) + QLatin1Char(' ') + value
                       : QVariant();
        case Qt::FontRole: {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QApplication::palette().color(QPalette::Button);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case GroupRole:
            return true;
        default:
            return {};
        }
    }
    // A row may hold fewer cells than there are columns; the rest show as empty instead of being
    // read past the end.
    if (c >= row.cells.size()) return {};
    const GridCell& cell = row.cells[c];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.text;
    case Qt::DecorationRole:
        if (images && cell.icon >= 0) return images->Icon(cell.icon);
        return {};
    case Qt::FontRole:
        return cell.font ? QVariant(*cell.font) : QVariant();
    case Qt::ForegroundRole:
        // -1 means no colour was set, and the empty variant leaves the choice to the view.
        return cell.fore == -1 ? QVariant() : QVariant(OleToQColor(cell.fore));
    case Qt::BackgroundRole:
        return cell.back == -1 ? QVariant() : QVariant(OleToQColor(cell.back));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(cell.format));
    case FormatRole:
        return cell.format;
    case IndentRole:
        return cell.indent;
    case GroupRole:
        return false;
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // This check also guards the lookup in columns below; row headers get Qt's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return col.header;
    case Qt::DecorationRole:
        if (images && col.icon >= 0) return images->Icon(col.icon);
        return {};
    case Qt::TextAlignmentRole:
        if (col.align == ecgHdrAlignCentre) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (col.align == ecgHdrAlignRight)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without the editable flag the view's own editing does not start, although data answers
    // EditRole.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridModel::cellChanged(int row, int col) {
    const QModelIndex i = index(row, col);
    // Sent without a list of roles, the signal covers them all, so one call serves text, font,
    // colours and icon.
    emit dataChanged(i, i);
}

void GridModel::headerChanged(int col) {
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void GridModel::ensureCells(GridRow& row) const {
    // Only grows a row; cells beyond the last column are kept.
    if (row.cells.size() < columns.size()) row.cells.resize(columns.size());
}

// col must be a valid column, as it is used unchecked. Texts B, A, B give heading B, both B rows,
// heading A, then its row. Values must match exactly, so "b" and "B" form two groups though the
// text sort holds them equal.
void GridModel::group(int col) {
    // Old headings have to go first, or they would be gathered into the new groups as data rows.
    ungroup();
    groupedColumn = col;
    std::vector<QString> values;
    std::vector<std::vector<GridRow>> members;
    for (auto& r : rows) {
        ensureCells(r);
        const QString& v = r.cells[static_cast<std::size_t>(col)].text;
        auto it = std::find(values.begin(), values.end(), v);
        if (it == values.end()) {
            values.push_back(v);
            members.emplace_back();
            // push_back may have moved the storage, so the iterator is taken anew.
            it = values.end() - 1;
        }
        // v refers into r, so the row is moved away only after the last use of v.
        members[static_cast<std::size_t>(it - values.begin())].push_back(std::move(r));
    }
    rows.clear();
    for (std::size_t g = 0; g < values.size(); ++g) {
        GridRow head;
        // groupState keeps its default of 1: new groups start expanded, and grouping again forgets
        // which were collapsed.
        head.group = true;
        head.cells.resize(columns.size());
        head.cells[static_cast<std::size_t>(col)].text = values[g];
        rows.push_back(std::move(head));
        for (auto& m : members[g])
            rows.push_back(std::move(m));
    }
}

void GridModel::ungroup() {
    // The remaining rows stay in their grouped order; the order before grouping does not come
    // back.
    std::erase_if(rows, [](const GridRow& r) { return r.group; });
    groupedColumn = -1;
}

bool GridModel::rowShown(int r) const {
    const auto& row = rows[static_cast<std::size_t>(r)];
    if (!row.visible) return false;
    if (row.group) return true;
    // The nearest heading above decides, by its groupState alone, so a heading hidden through its
    // visible flag does not hide its rows. Rows above the first heading belong to no group.
    for (int i = r - 1; i >= 0; --i)
        if (rows[static_cast<std::size_t>(i)].group) return rows[static_cast<std::size_t>(i)].groupState != 0;
    return true;
}

} // namespace qel::gui
