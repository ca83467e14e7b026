// The grid of the check, next-round, template, import, options, definitions,
// group-list and principle-list dialogs: keyed columns (hidden ones still hold
// their cells), rows counted from 1, cells with text, a text format in the
// flags of the Windows text-drawing function, a picture from an image list,
// colours and a font; a stable multi-key sort; group rows; hidden rows; hit
// testing; and the events the dialogs answer, the column-width ones with a
// cancel flag. The data lives in a plain model; the view is a QTableView.
#pragma once

#include <QFont>
#include <QString>
#include <QTableView>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace qel::gui {

class qelImgList;
class GridModel;

// Text formats (the text-drawing flags the dialogs pass).
inline constexpr int DT_LEFT = 0x0;
inline constexpr int DT_CENTER = 0x1;
inline constexpr int DT_RIGHT = 0x2;
inline constexpr int DT_VCENTER = 0x4;
inline constexpr int DT_BOTTOM = 0x8;
inline constexpr int DT_WORDBREAK = 0x10;
inline constexpr int DT_SINGLELINE = 0x20;
inline constexpr int DT_PATH_ELLIPSIS = 0x4000;
inline constexpr int DT_END_ELLIPSIS = 0x8000;
inline constexpr int DT_WORD_ELLIPSIS = 0x40000;

// Sort types and orders.
inline constexpr int ecgSrtNumeric = 100;
inline constexpr int ecgSrtText = 102;
inline constexpr int ecgSortNone = 0;
inline constexpr int ecgSortAscending = 1;
inline constexpr int ecgSortDescending = 2;

// Header alignment.
inline constexpr int ecgHdrAlignLeft = 0;
inline constexpr int ecgHdrAlignRight = 1;
inline constexpr int ecgHdrAlignCentre = 2;

// A column named by its number (from 1) or by its key.
class GridColumnRef {
public:
    GridColumnRef(int index) : ref_(index) {}
    GridColumnRef(long index) : ref_(static_cast<int>(index)) {}
    GridColumnRef(const QString& key) : ref_(key) {}
    GridColumnRef(const char* key) : ref_(QString::fromUtf8(key)) {}
    const std::variant<int, QString>& ref() const { return ref_; }

private:
    std::variant<int, QString> ref_;
};

// The list of sort keys: each a column, an order and a sort type, from 1.
class cGridSortObject {
public:
    void Clear() { keys_.clear(); }
    int Count() const { return static_cast<int>(keys_.size()); }
    // Setting an entry past the end grows the list.
    int SortColumn(int i) const { return at(i).column; }
    void SortColumn(int i, int column) { grow(i).column = column; }
    int SortOrder(int i) const { return at(i).order; }
    void SortOrder(int i, int order) { grow(i).order = order; }
    int SortType(int i) const { return at(i).type; }
    void SortType(int i, int type) { grow(i).type = type; }
    void Add(int column, int order, int type);

    struct Key {
        int column = 0;
        int order = ecgSortAscending;
        int type = ecgSrtText;
    };
    const std::vector<Key>& keys() const { return keys_; }

private:
    const Key& at(int i) const;
    Key& grow(int i);
    std::vector<Key> keys_;
};

class vbalGrid : public QTableView {
    Q_OBJECT
public:
    explicit vbalGrid(QWidget* parent = nullptr);
    ~vbalGrid() override;

    // --- set-up
    bool Redraw() const { return redraw_; }
    void Redraw(bool on);
    void ImageList(qelImgList* images);
    qelImgList* ImageList() const { return images_; }
    int DefaultRowHeight() const;
    void DefaultRowHeight(int pixels);
    // Whole rows are selected and marked (true, the default) or single cells.
    void RowMode(bool on);
    bool GridLines() const { return showGrid(); }
    void GridLines(bool on) { setShowGrid(on); }
    bool HeaderVisible() const;
    void HeaderVisible(bool on);

    // Adds a column at the end, or before the column `keyBefore`. `width` -1 takes
    // the default width. Raises 457 for a key in use. Returns its number.
    int AddColumn(const QString& key, const QString& header = {}, int headerAlign = ecgHdrAlignLeft,
                  int headerIcon = -1, int width = -1, bool visible = true, bool fixedWidth = false,
                  const QString& keyBefore = {}, int sortType = ecgSrtText);
    int Columns() const;
    // The number of the column with `key`, 0 when there is none.
    int ColumnIndex(const QString& key) const;
    QString ColumnKey(int index) const;
    QString ColumnHeader(const GridColumnRef& col) const;
    void ColumnHeader(const GridColumnRef& col, const QString& text);
    bool ColumnVisible(const GridColumnRef& col) const;
    void ColumnVisible(const GridColumnRef& col, bool on);
    int ColumnWidth(const GridColumnRef& col) const;
    void ColumnWidth(const GridColumnRef& col, int pixels);
    int ColumnSortType(const GridColumnRef& col) const;
    void ColumnSortType(const GridColumnRef& col, int type);
    // The order the header shows (0 none, 1 ascending, 2 descending).
    int ColumnSortOrder(const GridColumnRef& col) const;
    void ColumnSortOrder(const GridColumnRef& col, int order);

    // Removes every row; with `removeColumns` the columns too.
    void Clear(bool removeColumns = false);

    // --- rows and cells (from 1)
    // Appends a row; returns its number, which is the new row count.
    int AddRow();
    void RemoveRow(int row);
    int Rows() const;
    bool RowVisible(int row) const;
    void RowVisible(int row, bool on);
    int RowHeight(int row) const;
    void RowHeight(int row, int pixels);
    // Grows or shrinks the row to its wrapped text.
    void AutoHeightRow(int row);

    // Sets the details given; one left out keeps its value. A cell of the row
    // after the last adds that row.
    void CellDetails(int row, const GridColumnRef& col, std::optional<QString> text = {},
                     std::optional<int> textFormat = {}, std::optional<int> icon = {},
                     std::optional<long> backColor = {}, std::optional<long> foreColor = {},
                     std::optional<QFont> font = {}, std::optional<int> indent = {});
    QString CellText(int row, const GridColumnRef& col) const;
    void CellText(int row, const GridColumnRef& col, const QString& text);
    int CellTextFormat(int row, const GridColumnRef& col) const;
    void CellTextFormat(int row, const GridColumnRef& col, int format);
    int CellIcon(int row, const GridColumnRef& col) const;
    void CellIcon(int row, const GridColumnRef& col, int icon);
    long CellBackColor(int row, const GridColumnRef& col) const;
    void CellBackColor(int row, const GridColumnRef& col, long color);
    long CellForeColor(int row, const GridColumnRef& col) const;
    void CellForeColor(int row, const GridColumnRef& col, long color);
    QFont CellFont(int row, const GridColumnRef& col) const;
    void CellFont(int row, const GridColumnRef& col, const QFont& font);
    int CellIndent(int row, const GridColumnRef& col) const;
    void CellIndent(int row, const GridColumnRef& col, int pixels);
    bool CellSelected(int row, const GridColumnRef& col) const;
    void CellSelected(int row, const GridColumnRef& col, bool on);

    // The selected row and column; 0 when nothing is selected. Setting them moves
    // the selection and raises `SelectionChange`.
    int SelectedRow() const;
    void SelectedRow(int row);
    int SelectedCol() const;
    void SelectedCol(int col);

    // --- sorting
    cGridSortObject& SortObject() { return sort_; }
    // Sorts the rows by the keys of `SortObject`; rows with equal keys keep their order.
    // With grouping on, rows are sorted within their groups.
    void Sort();

    // --- grouping
    // Grouping by a column puts one group row before the rows of each distinct
    // value of that column (in the order the values first appear); turning it off
    // removes the group rows. One column groups at a time.
    bool ColumnIsGrouped(const GridColumnRef& col) const;
    void ColumnIsGrouped(const GridColumnRef& col, bool on);
    bool RowIsGroup(int row) const;
    // 1 expanded, 0 collapsed; the rows of a collapsed group are hidden.
    int RowGroupingState(int row) const;
    void RowGroupingState(int row, int state);

    // --- hit testing
    // The cell under a point of the grid (pixels from its top left corner); false
    // above or below the rows or beside the columns.
    bool CellFromPoint(int x, int y, int& row, int& col) const;
    // The cell's rectangle in pixels from the grid's top left corner (headers
    // and frame included), as it is now scrolled; raises 9 for a cell that does
    // not exist. A hidden row or column gives a width or height of 0.
    void CellBoundary(int row, const GridColumnRef& col, int& left, int& top, int& width, int& height) const;

signals:
    void ColumnClick(int col);
    void SelectionChange(int row, int col);
    void DblClick(int row, int col);
    // A drag on a column divider begins; cancel keeps the width.
    void ColumnWidthStartChange(int col, int newWidth, bool& cancel);
    // Every step of that drag; cancel keeps the width.
    void ColumnWidthChanging(int col, int newWidth, bool& cancel);
    void ColumnWidthChanged(int col, int newWidth);
    // Double click on a divider, which otherwise fits the column to its contents.
    void ColumnDividerDblClick(int col, bool& cancel);
    // Buttons: 1 left, 2 right, 4 middle; shift: 1 shift, 2 control, 4 alt;
    // x and y in pixels from the grid's top left corner.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // A key pressed while the grid has the focus (a Qt::Key), before the grid moves on it.
    void KeyDown(int key, int shift);
    void GotFocus();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int col0(const GridColumnRef& col) const; // 0-based column; raises 9 when there is none
    int row0(int row) const;                  // 0-based row; raises 9 when there is none
    void syncRows();
    void syncColumns();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onHandleDoubleClicked(int logical);
    void emitMouse(void (vbalGrid::*signal)(int, int, float, float), QMouseEvent* event);

    std::unique_ptr<GridModel> model_;
    qelImgList* images_ = nullptr;
    cGridSortObject sort_;
    bool redraw_ = true;
    bool codeResize_ = false;
    bool headerMouseDown_ = false;
    bool dragStarted_ = false;
    bool dragCancelled_ = false;
};

} // namespace qel::gui
