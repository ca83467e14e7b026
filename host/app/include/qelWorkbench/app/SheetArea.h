// The sheet area of the main window: the active sheet as the worksheet
// painter draws it, only its visible rows and columns, with headings, zoom,
// frozen panes, gridlines, the selection and the active cell, comments on
// hover and the drop-down of a list-validated cell. Everything the user does
// here reaches the engine through the user's entry path (qelxl::UserActions):
// typing, clearing, selecting, clicking and right-clicking shapes, resizing
// rows and columns. While a command runs it refuses input.
#pragma once

#include "qelWorkbench/app/CommandRun.h"
#include "qelWorkbench/app/EditScope.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;

namespace qel::sheetview {
class SheetPainter;
}

namespace qelWorkbench {
class Addin;
struct PopupEntry;
}

namespace qelWorkbench::app {

class SheetLayout;
struct ViewState;

// The right-click menus of the sheet: on cells, on row headings, on column headings.
enum class ContextMenu { Cell, Row, Column };

class SheetArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    SheetArea(qelxl::Application& app, Addin& addin, QWidget* parent = nullptr);
    ~SheetArea() override;

    // The sheet shown (nullptr: none); the painter follows it.
    void SetSheet(qelxl::Worksheet* sheet);
    qelxl::Worksheet* Sheet() const { return sheet_; }
    // Scroll bars and picture after a change the area did not make itself;
    // what the change left due is calculated first, never in painting.
    void Refresh();
    // The scroll bars after an entry that may have grown the used range.
    void UpdateExtent();
    // Repaints what a calculation step reports changed on the sheet shown:
    // the rows of the changed cells (a text overflows into its neighbours),
    // everything when the step says so or when charts or conditional
    // formats may show the new values elsewhere.
    void ShowChanges(const qelxl::CellChanges& changes);

    // The view: zoom, panes and toggles come from the engine's window.
    ViewState View() const;
    SheetLayout Layout() const;
    void ScrollTo(long row, long column);
    long ScrollRow() const { return scrollRow_; }
    long ScrollColumn() const { return scrollCol_; }

    // Editing the active cell: an edit started by typing replaces the
    // content and the arrow keys commit it; one started with F2 (or a
    // double click) edits the content and the arrows move in the text.
    // In a formula typed so, the arrow keys point at a cell right after
    // "=", an operator, "(" or ",": its reference goes into the formula and
    // follows the keys until another key is pressed; elsewhere in the
    // formula they move in the text. Either way the edit stays open. There
    // a click on a cell (a drag over cells) points too, in any edit of a
    // formula. Alt+Enter puts a line feed into the text.
    // Editing, CommitEdit and CancelEdit also cover a shape's text.
    bool Editing() const;
    void StartEdit(const QString& text, bool typed);
    // Commits the edit through the user's path; false when the entry was
    // refused (the edit ends) or is to be retyped (the editor stays).
    bool CommitEdit();
    void CancelEdit();
    // The program is ending (LastResort.h): what is typed in the cell goes
    // into it through the user's path, with nothing shown or asked.
    void EnterTypingForTheEnd();
    QLineEdit* Editor() const { return editor_; }
    // The editor open now (the cell's or a shape's), nullptr when none.
    QLineEdit* OpenEditor() const;

    // Editing the text of the selected shape (a text box or an autoshape) in
    // an editor over it: F2 or a double click edits its text, typing replaces
    // it. Enter or a click elsewhere commits through the user's path
    // (EditObjectText, which honours the sheet's protection of shapes), as
    // an edit Undo takes back; Escape cancels.
    bool EditingShape() const;
    void StartShapeEdit(const QString& text, bool typed);
    QLineEdit* ShapeEditor() const { return shapeEditor_; }
    // The text of the active cell as the editor starts with it.
    QString CellContent() const;
    // The font the painter draws a cell's text in at the zoom shown; the
    // editor takes it.
    QFont CellFont(long row, long column) const;
    // A font of the sheet as the painter draws it at the zoom shown.
    QFont ScreenFont(const qelxl::FontFormat& font) const;
    // Types `text` into the active cell as the editor would commit it.
    qelxl::EntryResult TypeIntoActiveCell(const QString& text);

    // Selects the cells of an A1 address ("J9", "A1:B3") as a click would.
    void SelectAddress(const std::string& address);
    // Selects the cells of a range of the sheet shown, its first cell active,
    // scrolled into view.
    void SelectRange(const qelxl::Range& range);
    // Moves the active cell by whole visible lines and selects it.
    void MoveActive(long rows, long columns, bool extend = false);

    // The cell the arrow keys point at while a formula is typed, or the
    // range Shift and the arrows stretch from it, on the sheet shown.
    std::optional<qelxl::Area> PointedArea() const;
    // While a formula is typed, another sheet of its workbook may be shown
    // (a tab's click, Ctrl+Page Down): the entry stays open, and where a
    // reference may stand the sheet's active cell is pointed at, with the
    // sheet's name. False, the sheet not shown, when no formula is typed.
    // The entry ends on its own sheet.
    bool ShowSheetWhilePointing(qelxl::Worksheet& ws);

    // The cell whose comment shows because the mouse rests on it.
    std::optional<std::pair<long, long>> HoveredCell() const { return hover_; }
    void HoverAt(QPoint pixel);

    // The list of the active cell's list validation; empty when it has none.
    std::vector<std::string> ListEntries() const;
    // The pixels of the drop-down button of the active cell (empty when none).
    QRect DropDownButton() const;

    // The topmost visible shape under a pixel, nullptr when none.
    const qelxl::Shape* ShapeAt(QPoint pixel) const;
    // Pixels of a cell's centre and of a shape's centre (for scripted clicks).
    QPoint CellCenter(long row, long column) const;
    std::optional<QPoint> ShapeCenter(const std::string& name) const;

    // How the window runs what the area asks for: a pop-up entry, a
    // catalogue command (F9).
    std::function<void(const PopupEntry&)> runPopup;
    std::function<void(const std::string&)> runCommand;
    // How the window shows its own right-click menu at a global pixel, when
    // no handler of the add-in took the click.
    std::function<void(ContextMenu, QPoint)> showMenu;
    // Pixels of a row's and a column's heading (for scripted clicks).
    QPoint RowHeadingCenter(long row) const;
    QPoint ColumnHeadingCenter(long column) const;
    // How the window makes an edit of the user's (so it can be undone);
    // unset, the edit is just made.
    std::function<bool(const EditScope&, const std::function<bool()>&)> userEdit;
    // The cells a copy or cut took, framed with a dashed line while the
    // window says so (an empty range: none); Esc and an entry begun in a
    // cell end the frame through `endCopyMark`.
    std::function<qelxl::Range()> copyMark;
    std::function<void()> endCopyMark;
    // Paints the frame again where it stood and where it stands now, when
    // the window's answer changed since it was last followed.
    void FollowCopyMark();

signals:
    // The selection, the active cell or its content changed.
    void SelectionChanged();
    // The user changed the workbook (an entry went in, a size changed).
    void WorkbookChanged();
    // A shape's click ran its macro.
    void MacroRan();
    // The text in the cell editor changed (the formula bar mirrors it).
    void EditTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent*) override;

private:
    struct Drag;
    bool Refusing() const;
    bool Edit(const EditScope& scope, const std::function<bool()>& action);
    void AsCommand(CommandRun run);
    void UpdateScrollBars();
    void Render(QImage& image, const QRegion& region);
    // The pixels that show the selection: its cells' frames, the active
    // cell with its list button, the headings of its rows and columns.
    QRegion SelectionRegion() const;
    void PaintHeadings(QPainter& p, const SheetLayout& layout);
    void PaintSelection(QPainter& p, const SheetLayout& layout);
    void PaintCopyMark(QPainter& p, const SheetLayout& layout);
    // The cells of the copy's frame on the sheet shown, if it has one there.
    std::optional<qelxl::Area> CopyMarkHere() const;
    // Esc, an entry begun: the copy's frame ends.
    void EndCopyMark();
    void PaintComment(QPainter& p, const SheetLayout& layout);
    void PlaceEditor();
    void EnsureVisible(long row, long column);
    // A cell that code made active (a command's Select) is scrolled into
    // view, as the spreadsheet does; the person's own scrolling stays.
    void FollowActiveCell();
    void SelectCells(const std::vector<qelxl::Area>& areas, long activeRow, long activeCol);
    std::vector<qelxl::Area> Selection() const;
    std::pair<long, long> ActiveCell() const;
    bool HandleEditorKey(QKeyEvent* e);
    bool HandleShapeEditorKey(QKeyEvent* e);
    bool CommitShapeEdit();
    void CancelShapeEdit();
    void PlaceShapeEditor();
    // The selected shape when it takes text, nullptr otherwise.
    const qelxl::Shape* TextShape() const;
    bool HandleNavigationKey(QKeyEvent* e);
    // The rows Page Down and Page Up step: those in view but one.
    long PageRows() const;
    // An arrow key (or Page Up or Down) while a formula is typed: points at
    // a cell where a reference may follow; false when the key is not for that.
    bool PointKey(QKeyEvent* e);
    // Whether a reference may be pointed at now: one is, or one may stand at the caret.
    bool MayPoint() const;
    // Puts the reference of the pointed cells into the formula.
    void PutPointed();
    // A click (and a drag from it) on a cell while a formula is typed points
    // at it; false when the click is not for that.
    bool PointByMouse(long row, long column);
    // A drag from that click stretches the pointed range to the cell.
    void PointDragTo(long row, long column);
    void StopPointing();
    // The editor closes, the edit not committed; the sheet shown stays.
    void CloseEditor();
    // Back to the sheet of the cell being edited, from one shown while pointing.
    void ShowEditedSheet();
    // Ctrl+Page Down, Ctrl+Page Up: the next (previous) shown sheet, nullptr when none.
    qelxl::Worksheet* NextShownSheet(int by) const;
    // Shift+Space, Ctrl+Space: the whole rows (columns) of the selection.
    void SelectWholeLines(bool rows);
    // Ctrl+Page Down, Ctrl+Page Up: the next (previous) shown sheet.
    void StepSheet(int by);
    // Ctrl+Arrow (with `extend`, Ctrl+Shift+Arrow): to the edge of the data region.
    void JumpToEdge(int dRow, int dCol, bool extend);
    // Tab (dColumns +1 or -1) and Enter in a run of Tabs: Enter goes back to
    // the column where the run began.
    void TabMove(long dColumns);
    void EnterMove(long dRows);
    void ShowList();
    void ShowPopup(QPoint at);
    void PressInHeadings(QMouseEvent* e, const SheetLayout& layout);
    // Brings a cell of a selection into view; along a line the selection
    // spans whole (every row of a column), the view stays where it is.
    void Reveal(const qelxl::Area& selected, long row, long column);
    void RightClickHeading(QMouseEvent* e, const SheetLayout& layout);
    // The Menu key: the menu of what is selected, at the active cell.
    void MenuKey();
    void FinishResize(QPoint at);

    qelxl::Application* app_;
    Addin* addin_;
    qelxl::UserActions user_;
    qelxl::Worksheet* sheet_ = nullptr;
    std::unique_ptr<qel::sheetview::SheetPainter> painter_;
    QImage frame_; // the last picture, shown while screen updating is off
    long scrollRow_ = 1, scrollCol_ = 1;
    std::pair<long, long> seenActive_{0, 0}; // the active cell as the area last knew it
    long usedRows_ = 1, usedCols_ = 1; // the used range's extent, read when the sheet may have changed
    bool syncingScroll_ = false;
    QLineEdit* editor_ = nullptr;
    bool typedEdit_ = false;
    qelxl::Worksheet* editSheet_ = nullptr; // the sheet of the cell being edited
    bool otherSheets_ = false;              // the edit goes on while other sheets show
    QLineEdit* shapeEditor_ = nullptr;
    std::string editedShape_; // the shape whose text the shape editor holds
    // The pointed cell (or range, from the anchor to the cell the arrows
    // moved) and where its reference stands in the editor's text.
    struct Pointing {
        long row, col;
        int start, length;
        long anchorRow, anchorCol;
        qelxl::Area Pointed() const {
            return {std::min(row, anchorRow), std::min(col, anchorCol), std::max(row, anchorRow),
                    std::max(col, anchorCol)};
        }
    };
    std::optional<Pointing> pointing_;
    std::optional<long> tabRunColumn_; // where the run of Tabs began
    bool tabbing_ = false;
    std::optional<std::pair<long, long>> hover_;
    // The copy's frame on the sheet shown, as last followed.
    std::optional<qelxl::Area> markFollowed_;
    std::unique_ptr<Drag> drag_;
};

} // namespace qelWorkbench::app
