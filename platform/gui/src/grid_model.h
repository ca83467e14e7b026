// The grid's data apart from its view: columns, rows and cells, with the sort
// and grouping rules. Rows and columns are 0-based here; the grid converts.
#pragma once

#include "qel/gui/grid.h"

#include <QAbstractTableModel>
#include <QFont>
#include <optional>
#include <vector>

namespace qel::gui {

struct GridCell {
    QString text;
    int format = DT_LEFT;
    int icon = -1;
    long back = -1;
    long fore = -1;
    std::optional<QFont> font;
    int indent = 0;
};

struct GridRow {
    std::vector<GridCell> cells;
    bool visible = true;
    bool group = false;
    int groupState = 1;
    int height = -1; // -1: the grid's default
};

struct GridColumn {
    QString key;
    QString header;
    int align = ecgHdrAlignLeft;
    int icon = -1;
    int width = -1;
    bool visible = true;
    bool fixedWidth = false;
    int sortType = ecgSrtText;
    int sortOrder = ecgSortNone;
};

// Compares two cell texts under a sort type: numbers by value (texts that are no
// number come first), anything else as text without regard to case.
int CompareGridTexts(const QString& a, const QString& b, int sortType);

// The new order of `rows` (indices into it) sorted stably by `keys`, each key's
// column 0-based. Group rows stay where they are and split the rows into blocks
// sorted on their own.
std::vector<int> GridSortOrder(const std::vector<GridRow>& rows,
                               const std::vector<cGridSortObject::Key>& keys);

class GridModel : public QAbstractTableModel {
public:
    static constexpr int FormatRole = Qt::UserRole + 1;
    static constexpr int IndentRole = Qt::UserRole + 2;
    static constexpr int GroupRole = Qt::UserRole + 3;

    std::vector<GridColumn> columns;
    std::vector<GridRow> rows;
    int groupedColumn = -1;
    qelImgList* images = nullptr;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Wraps a change of the data that may move or add rows and columns.
    template <class F> void reshape(F&& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void appendRow(GridRow row) {
        const int r = rowCount();
        beginInsertRows({}, r, r);
        rows.push_back(std::move(row));
        endInsertRows();
    }
    void removeRow0(int r) {
        beginRemoveRows({}, r, r);
        rows.erase(rows.begin() + r);
        endRemoveRows();
    }
    void cellChanged(int row, int col);
    void headerChanged(int col);
    void ensureCells(GridRow& row) const;

    // Puts group rows before each run of a distinct value of `col` (first-seen order).
    void group(int col);
    void ungroup();
    // Whether row r shows: its own flag, and its group expanded.
    bool rowShown(int r) const;
};

} // namespace qel::gui
