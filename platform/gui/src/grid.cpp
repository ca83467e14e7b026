/*
 * Presents the grid model as a table whose callers count rows and columns from 1, while the model
 * and Qt count from 0; row0() and col0() convert and reject numbers out of range. Widths, heights,
 * visibility and grouping are kept in the model, and syncColumns() and syncRows() copy them into
 * the view after rows or columns have been rearranged. What the user does comes out as signals
 * numbered from 1, some of which let the handler cancel. While the code itself sets widths,
 * codeResize_ keeps them from being taken for the user's dragging.
 */
#include "qel/gui/grid.h"

#include "grid_model.h"
#include "qel/error.h"
#include "qel/gui/image_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <utility>

namespace qel::gui {

namespace {

constexpr int kDefaultColumnWidth = 64;
const char* const kGridSource = "vbalGrid";

// Draws a cell by its text format: ellipsis or clipping, word wrap, indent.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first, because the cell's format then overrides the elide
    // mode and the wrap flag found there.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int format = index.data(GridModel::FormatRole).toInt();
        // End and word ellipsis both cut at the right and win over path ellipsis when the bits are
        // combined; with none of the three the text is clipped without dots.
        if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
            option->textElideMode = Qt::ElideRight;
        else if (format & DT_PATH_ELLIPSIS)
            option->textElideMode = Qt::ElideMiddle;
        else
            option->textElideMode = Qt::ElideNone;
        // DT_SINGLELINE wins over DT_WORDBREAK. The flag has to be cleared in the other case,
        // since the view presets it when its own word wrap is on, as the constructor sets it.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            option->features |= QStyleOptionViewItem::WrapText;
        else
            option->features &= ~QStyleOptionViewItem::WrapText;
        // The left edge of the whole item moves, so picture and text shift together.
        const int indent = index.data(GridModel::IndentRole).toInt();
        if (indent > 0) option->rect.setLeft(option->rect.left() + indent);
    }
};

// Packs the buttons into a bit mask of left 1, right 2 and middle 4: left and middle held together
// give 5.
int buttonOf(Qt::MouseButtons b) {
    int v = 0;
    if (b & Qt::LeftButton) v |= 1;
    if (b & Qt::RightButton) v |= 2;
    if (b & Qt::MiddleButton) v |= 4;
    return v;
}

// Packs the modifiers in the same way, Shift 1, Control 2 and Alt 4, so Ctrl+Shift gives 3.
int shiftOf(Qt::KeyboardModifiers m) {
    int v = 0;
    if (m & Qt::ShiftModifier) v |= 1;
    if (m & Qt::ControlModifier) v |= 2;
    if (m & Qt::AltModifier) v |= 4;
    return v;
}

} // namespace

// The column is stored as given, counted from 1; vbalGrid::Sort() checks it against the grid and
// converts it.
void cGridSortObject::Add(int column, int order, int type) {
    keys_.push_back({column, order, type});
}

const cGridSortObject::Key& cGridSortObject::at(int i) const {
    if (i < 1 || i > Count()) RaiseRuntime(vb::SubscriptOutOfRange, "cGridSortObject");
    return keys_[static_cast<std::size_t>(i - 1)];
}

// Lengthens the list up to key `i`, where at() would raise: asking for key 3 of an empty list
// creates keys 1 to 3. A later call that lengthens the list may move the keys, so the reference is
// for immediate use.
cGridSortObject::Key& cGridSortObject::grow(int i) {
    if (i < 1) RaiseRuntime(vb::SubscriptOutOfRange, "cGridSortObject");
    if (i > Count()) keys_.resize(static_cast<std::size_t>(i));
    return keys_[static_cast<std::size_t>(i - 1)];
}

vbalGrid::vbalGrid(QWidget* parent) : QTableView(parent), model_(std::make_unique<GridModel>()) {
    setModel(model_.get());
    // A view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setWordWrap(true);
    // Tab leaves the grid, as it leaves every other control; the arrows move inside it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // A header refuses sections below its minimum size, so these limits let rows shrink to 1 pixel
    // and columns to 0.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    // A header click is the dialog's (it may sort); it must not select a column,
    // and a divider double click is offered to the dialog before fitting the column.
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    disconnect(horizontalHeader(), SIGNAL(sectionHandleDoubleClicked(int)), this,
               SLOT(resizeColumnToContents(int)));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int i) { emit ColumnClick(i + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &vbalGrid::onSectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            &vbalGrid::onHandleDoubleClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit DblClick(i.row() + 1, i.column() + 1);
    });
    // Mouse events on the header arrive at its viewport, so the filter sits there; eventFilter()
    // uses them to tell where a drag begins and ends.
    horizontalHeader()->viewport()->installEventFilter(this);
}

vbalGrid::~vbalGrid() {
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

// ---------------------------------------------------------------- set-up

void vbalGrid::Redraw(bool on) {
    // While this is off, changes still reach the model and only painting stops; turning it on
    // repaints the whole viewport.
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

void vbalGrid::ImageList(qelImgList* images) {
    images_ = images;
    model_->images = images;
    // The view's icon size follows the list; without a list the last size stays.
    if (images) setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
    viewport()->update();
}

int vbalGrid::DefaultRowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void vbalGrid::DefaultRowHeight(int pixels) {
    verticalHeader()->setDefaultSectionSize(pixels);
    // Rows without a height of their own take the new default here, and rows that were given one
    // keep it.
    syncRows();
}

void vbalGrid::RowMode(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool vbalGrid::HeaderVisible() const {
    return !horizontalHeader()->isHidden();
}

void vbalGrid::HeaderVisible(bool on) {
    horizontalHeader()->setVisible(on);
}

// Returns the new column's number. A width below 0 means the default of 64, and a `keyBefore` that
// no column has puts the column at the end. Empty keys may repeat; a key in use raises before
// anything changes.
int vbalGrid::AddColumn(const QString& key, const QString& header, int headerAlign, int headerIcon, int width,
                        bool visible, bool fixedWidth, const QString& keyBefore, int sortType) {
    if (!key.isEmpty() && ColumnIndex(key) != 0) RaiseRuntime(vb::KeyAlreadyAssociated, kGridSource);
    GridColumn c{key,     header,     headerAlign, headerIcon, width < 0 ? kDefaultColumnWidth : width,
                 visible, fixedWidth, sortType,    ecgSortNone};
    int at = static_cast<int>(model_->columns.size());
    // Placing a column before number 2 gives `at` 1 and returns 2. The columns from there on move
    // up by one, so numbers noted earlier no longer fit, while keys still do.
    if (!keyBefore.isEmpty() && ColumnIndex(keyBefore) != 0) at = ColumnIndex(keyBefore) - 1;
    model_->reshape([&] {
        model_->columns.insert(model_->columns.begin() + at, c);
        for (auto& r : model_->rows) {
            model_->ensureCells(r);
            // A blank cell goes in at the same place in each row to keep cells and columns lined
            // up; the resize then leaves exactly one cell per column.
            r.cells.insert(r.cells.begin() + at, GridCell{});
            r.cells.resize(model_->columns.size());
        }
        // The grouped column is held by position and moves along when the new one lands at or
        // before it. With no grouping it is -1, which is below any `at`, and stays.
        if (model_->groupedColumn >= at) ++model_->groupedColumn;
    });
    syncColumns();
    syncRows();
    return at + 1;
}

int vbalGrid::Columns() const {
    return static_cast<int>(model_->columns.size());
}

// Finds the first match, case included, and returns 0 for none. An empty key finds the first
// column that has no key.
int vbalGrid::ColumnIndex(const QString& key) const {
    for (std::size_t i = 0; i < model_->columns.size(); ++i)
        if (model_->columns[i].key == key) return static_cast<int>(i) + 1;
    return 0;
}

QString vbalGrid::ColumnKey(int index) const {
    return model_->columns[static_cast<std::size_t>(col0(index))].key;
}

QString vbalGrid::ColumnHeader(const GridColumnRef& col) const {
    return model_->columns[static_cast<std::size_t>(col0(col))].header;
}

void vbalGrid::ColumnHeader(const GridColumnRef& col, const QString& text) {
    const int c = col0(col);
    model_->columns[static_cast<std::size_t>(c)].header = text;
    model_->headerChanged(c);
}

bool vbalGrid::ColumnVisible(const GridColumnRef& col) const {
    return model_->columns[static_cast<std::size_t>(col0(col))].visible;
}

void vbalGrid::ColumnVisible(const GridColumnRef& col, bool on) {
    const int c = col0(col);
    // The model has to know too, because syncColumns() applies its flag again after each
    // rearrangement.
    model_->columns[static_cast<std::size_t>(c)].visible = on;
    setColumnHidden(c, !on);
}

// Returns the stored width, not the section's size, so a hidden column reports the width it takes
// again when shown.
int vbalGrid::ColumnWidth(const GridColumnRef& col) const {
    return model_->columns[static_cast<std::size_t>(col0(col))].width;
}

void vbalGrid::ColumnWidth(const GridColumnRef& col, int pixels) {
    const int c = col0(col);
    model_->columns[static_cast<std::size_t>(c)].width = pixels;
    // Makes onSectionResized() return at once, so a width set from code raises no signal and no
    // handler can refuse it.
    codeResize_ = true;
    setColumnWidth(c, pixels);
    codeResize_ = false;
}

int vbalGrid::ColumnSortType(const GridColumnRef& col) const {
    return model_->columns[static_cast<std::size_t>(col0(col))].sortType;
}

void vbalGrid::ColumnSortType(const GridColumnRef& col, int type) {
    model_->columns[static_cast<std::size_t>(col0(col))].sortType = type;
}

int vbalGrid::ColumnSortOrder(const GridColumnRef& col) const {
    return model_->columns[static_cast<std::size_t>(col0(col))].sortOrder;
}

void vbalGrid::ColumnSortOrder(const GridColumnRef& col, int order) {
    const int c = col0(col);
    model_->columns[static_cast<std::size_t>(c)].sortOrder = order;
    // The header marks one column: the one whose order was set last.
    auto* h = horizontalHeader();
    if (order == ecgSortAscending || order == ecgSortDescending) {
        h->setSortIndicatorShown(true);
        // Sorting by the view is switched off, so moving the indicator reorders nothing; the rows
        // wait for Sort().
        h->setSortIndicator(c, order == ecgSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else if (h->sortIndicatorSection() == c) {
        h->setSortIndicatorShown(false);
    }
}

void vbalGrid::Clear(bool removeColumns) {
    model_->reshape([&] {
        model_->rows.clear();
        // Group rows go with the other rows, so the grouping ends even when the columns stay.
        model_->groupedColumn = -1;
        if (removeColumns) model_->columns.clear();
    });
    if (removeColumns) horizontalHeader()->setSortIndicatorShown(false);
    syncColumns();
}

// ---------------------------------------------------------------- rows and cells

int vbalGrid::AddRow() {
    const int r = Rows();
    GridRow row;
    // The cell getters index a row without checking its length, so it needs a cell for each column
    // from the start.
    row.cells.resize(model_->columns.size());
    model_->appendRow(std::move(row));
    setRowHeight(r, DefaultRowHeight());
    return r + 1;
}

void vbalGrid::RemoveRow(int row) {
    const int r = row0(row);
    model_->removeRow0(r);
    // The rows below have moved up by one, and hidden flags, heights and spans must follow them.
    syncRows();
}

int vbalGrid::Rows() const {
    return static_cast<int>(model_->rows.size());
}

// Reports the row's own flag. What the view hides is decided by the model's rowShown(), here in
// the setter as in syncRows().
bool vbalGrid::RowVisible(int row) const {
    return model_->rows[static_cast<std::size_t>(row0(row))].visible;
}

void vbalGrid::RowVisible(int row, bool on) {
    const int r = row0(row);
    model_->rows[static_cast<std::size_t>(r)].visible = on;
    setRowHidden(r, !model_->rowShown(r));
}

int vbalGrid::RowHeight(int row) const {
    const int h = model_->rows[static_cast<std::size_t>(row0(row))].height;
    // A negative height stands for the default, so such a row follows later changes of
    // DefaultRowHeight.
    return h < 0 ? DefaultRowHeight() : h;
}

void vbalGrid::RowHeight(int row, int pixels) {
    const int r = row0(row);
    model_->rows[static_cast<std::size_t>(r)].height = pixels;
    setRowHeight(r, pixels);
}

void vbalGrid::AutoHeightRow(int row) {
    const int r = row0(row);
    resizeRowToContents(r);
    // Without storing the fitted height, the next syncRows() would put the old one back. From here
    // on the row no longer follows the default.
    model_->rows[static_cast<std::size_t>(r)].height = QTableView::rowHeight(r);
}

// The cell setters below all write through here; an argument without a value leaves that property
// as it was. Writing to the row just past the end appends it: in a grid of 5 rows, row 6 is added
// and row 7 raises.
void vbalGrid::CellDetails(int row, const GridColumnRef& col, std::optional<QString> text,
                           std::optional<int> textFormat, std::optional<int> icon,
                           std::optional<long> backColor, std::optional<long> foreColor,
                           std::optional<QFont> font, std::optional<int> indent) {
    // The column is checked before a row may be added, so a wrong column leaves the grid
    // unchanged.
    const int c = col0(col);
    if (row == Rows() + 1) AddRow();
    const int r = row0(row);
    // Taken only after AddRow(), which may move the rows in memory and leave an earlier reference
    // dangling.
    GridRow& gr = model_->rows[static_cast<std::size_t>(r)];
    model_->ensureCells(gr);
    GridCell& cell = gr.cells[static_cast<std::size_t>(c)];
    if (text) cell.text = *text;
    if (textFormat) cell.format = *textFormat;
    if (icon) cell.icon = *icon;
    if (backColor) cell.back = *backColor;
    if (foreColor) cell.fore = *foreColor;
    if (font) cell.font = *font;
    if (indent) cell.indent = *indent;
    model_->cellChanged(r, c);
}

// Access for the getters: both numbers are checked, and a row past the end raises here instead of
// being added as in the setters.
#define QEL_GRID_CELL(r, c)                                                                                  \
    model_->rows[static_cast<std::size_t>(row0(r))].cells[static_cast<std::size_t>(col0(c))]

QString vbalGrid::CellText(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).text;
}
void vbalGrid::CellText(int row, const GridColumnRef& col, const QString& text) {
    CellDetails(row, col, text);
}
int vbalGrid::CellTextFormat(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).format;
}
void vbalGrid::CellTextFormat(int row, const GridColumnRef& col, int format) {
    // Empty braces stand for the properties to leave alone, here the text.
    CellDetails(row, col, {}, format);
}
int vbalGrid::CellIcon(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).icon;
}
void vbalGrid::CellIcon(int row, const GridColumnRef& col, int icon) {
    CellDetails(row, col, {}, {}, icon);
}
long vbalGrid::CellBackColor(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).back;
}
void vbalGrid::CellBackColor(int row, const GridColumnRef& col, long color) {
    CellDetails(row, col, {}, {}, {}, color);
}
long vbalGrid::CellForeColor(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).fore;
}
void vbalGrid::CellForeColor(int row, const GridColumnRef& col, long color) {
    CellDetails(row, col, {}, {}, {}, {}, color);
}
QFont vbalGrid::CellFont(int row, const GridColumnRef& col) const {
    const auto& f = QEL_GRID_CELL(row, col).font;
    // A cell without a font of its own reports the grid's.
    return f ? *f : font();
}
void vbalGrid::CellFont(int row, const GridColumnRef& col, const QFont& f) {
    CellDetails(row, col, {}, {}, {}, {}, {}, f);
}
int vbalGrid::CellIndent(int row, const GridColumnRef& col) const {
    return QEL_GRID_CELL(row, col).indent;
}
void vbalGrid::CellIndent(int row, const GridColumnRef& col, int pixels) {
    CellDetails(row, col, {}, {}, {}, {}, {}, {}, pixels);
}

#undef QEL_GRID_CELL

bool vbalGrid::CellSelected(int row, const GridColumnRef& col) const {
    return selectionModel()->isSelected(model_->index(row0(row), col0(col)));
}

void vbalGrid::CellSelected(int row, const GridColumnRef& col, bool on) {
    const QModelIndex i = model_->index(row0(row), col0(col));
    // Acts on this one cell, even in row mode: the flags neither clear the rest of the selection
    // nor extend to the row. The current cell stays where it is, so SelectionChange is not raised.
    selectionModel()->select(i, on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Goes by the current cell, not by what is highlighted; 0 means there is none.
int vbalGrid::SelectedRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void vbalGrid::SelectedRow(int row) {
    const int r = row0(row);
    const QModelIndex cur = currentIndex();
    int c = cur.isValid() ? cur.column() : 0;
    if (c >= Columns()) c = 0;
    // Keeps the current column, or takes the first when there is none. The move passes through
    // currentChanged(), so SelectionChange is raised as for the user's own move, but not if this
    // cell was already current.
    setCurrentIndex(model_->index(r, c));
}

int vbalGrid::SelectedCol() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void vbalGrid::SelectedCol(int col) {
    const int c = col0(col);
    const QModelIndex cur = currentIndex();
    setCurrentIndex(model_->index(cur.isValid() ? cur.row() : 0, c));
}

// ---------------------------------------------------------------- sorting and grouping

void vbalGrid::Sort() {
    // All keys are checked and converted before a row moves, so a wrong column number raises with
    // the rows still in their old order.
    std::vector<cGridSortObject::Key> keys;
    for (const auto& k : sort_.keys()) {
        if (k.column < 1 || k.column > Columns()) RaiseRuntime(vb::SubscriptOutOfRange, kGridSource);
        keys.push_back({k.column - 1, k.order, k.type});
    }
    if (keys.empty() || model_->rows.empty()) return;
    // Entry i is the old position of the row that goes to place i. With {2, 0, 1} the third row
    // comes first, and if row 0 was current, `newCurrent` becomes 1.
    const std::vector<int> order = GridSortOrder(model_->rows, keys);
    const QModelIndex cur = currentIndex();
    int newCurrent = -1;
    model_->reshape([&] {
        std::vector<GridRow> sorted;
        sorted.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (cur.isValid() && order[i] == cur.row()) newCurrent = static_cast<int>(i);
            // Rows are moved out, not copied, which relies on the order naming each old position
            // exactly once.
            sorted.push_back(std::move(model_->rows[static_cast<std::size_t>(order[i])]));
        }
        model_->rows = std::move(sorted);
    });
    syncColumns();
    syncRows();
    // The selection follows its row.
    if (newCurrent >= 0) {
        // The same row stays current, so the grid's SelectionChange is held back; the selection
        // model's own signals still reach the view.
        const QSignalBlocker block(this);
        selectionModel()->setCurrentIndex(model_->index(newCurrent, cur.column()),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool vbalGrid::ColumnIsGrouped(const GridColumnRef& col) const {
    return model_->groupedColumn == col0(col);
}

void vbalGrid::ColumnIsGrouped(const GridColumnRef& col, bool on) {
    const int c = col0(col);
    model_->reshape([&] {
        // The model holds a single grouped column, so switching off a column that is not the
        // grouped one leaves the grouping alone.
        if (on)
            model_->group(c);
        else if (model_->groupedColumn == c)
            model_->ungroup();
    });
    syncColumns();
    syncRows();
}

bool vbalGrid::RowIsGroup(int row) const {
    return model_->rows[static_cast<std::size_t>(row0(row))].group;
}

// An ordinary row also gives 0, so RowIsGroup() is needed to tell it from a group row in state 0.
int vbalGrid::RowGroupingState(int row) const {
    const auto& r = model_->rows[static_cast<std::size_t>(row0(row))];
    return r.group ? r.groupState : 0;
}

void vbalGrid::RowGroupingState(int row, int state) {
    auto& r = model_->rows[static_cast<std::size_t>(row0(row))];
    // Ordinary rows ignore the call; for a group row any state but 0 counts as 1.
    if (!r.group) return;
    r.groupState = state != 0 ? 1 : 0;
    model_->cellChanged(row - 1, 0);
    // Shows or hides the rows that the group has just opened or closed.
    syncRows();
}

// Takes a point in the grid's coordinates, header included; on the header or a scroll bar there is
// no cell. `row` and `col` are 0 whenever the result is false. A group row is one wide cell, so
// there `col` is 1 wherever the point lies.
bool vbalGrid::CellFromPoint(int x, int y, int& row, int& col) const {
    row = 0;
    col = 0;
    const QPoint inViewport = viewport()->mapFrom(this, QPoint(x, y));
    if (!viewport()->rect().contains(inViewport)) return false;
    const QModelIndex i = indexAt(inViewport);
    if (!i.isValid()) return false;
    row = i.row() + 1;
    col = i.column() + 1;
    return true;
}

// The result is in the same coordinates that CellFromPoint() takes. A cell scrolled out of view
// can have a negative left or top, and a hidden row or column gives a height or width of 0.
void vbalGrid::CellBoundary(int row, const GridColumnRef& col, int& left, int& top, int& width,
                            int& height) const {
    // The cell's sections, the grid line they end in included.
    const int r = row0(row), c = col0(col);
    const QPoint at = viewport()->mapTo(this, QPoint(columnViewportPosition(c), rowViewportPosition(r)));
    left = at.x();
    top = at.y();
    width = isColumnHidden(c) ? 0 : columnWidth(c);
    height = isRowHidden(r) ? 0 : rowHeight(r);
}

// ---------------------------------------------------------------- internals

int vbalGrid::col0(const GridColumnRef& col) const {
    int c = 0;
    if (const int* i = std::get_if<int>(&col.ref()))
        c = *i;
    else
        c = ColumnIndex(std::get<QString>(col.ref()));
    if (c < 1 || c > Columns()) RaiseRuntime(vb::SubscriptOutOfRange, kGridSource);
    return c - 1;
}

int vbalGrid::row0(int row) const {
    if (row < 1 || row > Rows()) RaiseRuntime(vb::SubscriptOutOfRange, kGridSource);
    return row - 1;
}

void vbalGrid::syncRows() {
    // Spans belong to positions, not rows, and would otherwise stay where a group row used to be.
    clearSpans();
    for (int r = 0; r < Rows(); ++r) {
        const auto& row = model_->rows[static_cast<std::size_t>(r)];
        setRowHidden(r, !model_->rowShown(r));
        setRowHeight(r, row.height < 0 ? DefaultRowHeight() : row.height);
        // A group row's first cell spreads over the full width. A lone column needs no span, and
        // Qt refuses one of a single cell.
        if (row.group && Columns() > 1) setSpan(r, 0, 1, Columns());
    }
}

void vbalGrid::syncColumns() {
    // Hiding and sizing make the header report resized sections, which must not pass for dragging.
    codeResize_ = true;
    for (int c = 0; c < Columns(); ++c) {
        const auto& col = model_->columns[static_cast<std::size_t>(c)];
        setColumnHidden(c, !col.visible);
        setColumnWidth(c, col.width);
        // Fixed stops the user's dragging only; setColumnWidth() still works on such a column.
        horizontalHeader()->setSectionResizeMode(c, col.fixedWidth ? QHeaderView::Fixed
                                                                   : QHeaderView::Interactive);
    }
    codeResize_ = false;
}

// The section already has its new size when this runs, while the model holds the last accepted
// width. Refusing therefore means setting the old width back: if 64 to 70 is accepted and 80 then
// refused, the column returns to 70.
void vbalGrid::onSectionResized(int logical, int oldSize, int newSize) {
    if (codeResize_ || logical < 0 || logical >= Columns()) return;
    auto& col = model_->columns[static_cast<std::size_t>(logical)];
    // Hiding or showing a column resizes its section to or from 0; that is no drag.
    if (oldSize == 0 || newSize == 0 || newSize == col.width) return;
    // The start signal is raised at the first step of a drag. A refusal there is remembered until
    // the button is released, and later steps are undone without asking; a refusal of
    // ColumnWidthChanging undoes just that step.
    bool cancel = dragCancelled_;
    if (!cancel && !dragStarted_) {
        emit ColumnWidthStartChange(logical + 1, newSize, cancel);
        dragStarted_ = headerMouseDown_; // without a press every resize is a drag of its own
        dragCancelled_ = cancel && headerMouseDown_;
    }
    if (!cancel) emit ColumnWidthChanging(logical + 1, newSize, cancel);
    if (cancel) {
        // Setting the width back calls this slot again, and the flag ends that inner call at once.
        codeResize_ = true;
        setColumnWidth(logical, col.width);
        codeResize_ = false;
        return;
    }
    col.width = newSize;
    emit ColumnWidthChanged(logical + 1, newSize);
}

void vbalGrid::onHandleDoubleClicked(int logical) {
    bool cancel = false;
    emit ColumnDividerDblClick(logical + 1, cancel);
    if (cancel) return;
    // The flag is still off here, so fitting raises the width signals and a handler may undo it.
    // The width is read back afterwards to store the one that remained.
    resizeColumnToContents(logical);
    codeResize_ = true;
    model_->columns[static_cast<std::size_t>(logical)].width = columnWidth(logical);
    codeResize_ = false;
}

bool vbalGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Press and release both reset the drag, so a refusal does not carry over to the next
            // one.
            headerMouseDown_ = true;
            dragStarted_ = false;
            dragCancelled_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            headerMouseDown_ = false;
            dragStarted_ = false;
            dragCancelled_ = false;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// The base class goes first, so handlers find the view up to date. Losing the current cell, as
// when the rows go, raises nothing.
void vbalGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && current != previous)
        emit SelectionChange(current.row() + 1, current.column() + 1);
}

void vbalGrid::emitMouse(void (vbalGrid::*signal)(int, int, float, float), QMouseEvent* event) {
    // Events count from the viewport's corner; handlers get grid coordinates, which they can pass
    // to CellFromPoint().
    const QPointF p = viewport()->mapTo(this, event->position().toPoint());
    // A move has no button of its own, so it reports those held down. Pressing the right button
    // with the left held gives 2 for the press and 3 for the moves after it.
    const int button =
        event->type() == QEvent::MouseMove ? buttonOf(event->buttons()) : buttonOf(event->button());
    emit(this->*signal)(button, shiftOf(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void vbalGrid::mousePressEvent(QMouseEvent* event) {
    // Runs first, so a MouseDown handler already sees the clicked cell as the current one.
    QTableView::mousePressEvent(event);
    emitMouse(&vbalGrid::MouseDown, event);
}

void vbalGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    emitMouse(&vbalGrid::MouseMove, event);
}

void vbalGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emitMouse(&vbalGrid::MouseUp, event);
}

void vbalGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    // Double clicking a group row opens or closes it.
    if (i.isValid() && model_->rows[static_cast<std::size_t>(i.row())].group) {
        RowGroupingState(i.row() + 1, RowGroupingState(i.row() + 1) ? 0 : 1);
        // Leaving before the base class acts keeps DblClick from being raised for a group row.
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void vbalGrid::keyPressEvent(QKeyEvent* event) {
    // Raised before the key takes effect, so the handler sees the cell the key was pressed in, not
    // the one an arrow moves to.
    emit KeyDown(event->key(), shiftOf(event->modifiers()));
    QTableView::keyPressEvent(event);
}

void vbalGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit GotFocus();
}

} // namespace qel::gui
