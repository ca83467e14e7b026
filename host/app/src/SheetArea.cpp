// The sheet area's picture: panes through the worksheet painter, headings,
// selection, the active cell's list button and a hovered comment; and its
// scrolling over the used range plus a margin.
#include "qelWorkbench/app/SheetArea.h"

#include "LastResort.h"
#include "SheetDrag.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qelWorkbench/Addin.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"
#include "qel/reserve.h"
#include "qel/sheetview/sheetview.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace qelWorkbench::app {

namespace {

// The in-cell editor keeps every key it is given: a key it has no use for
// (Shift alone, F9, Page Down) ends here instead of travelling back to the
// sheet area, which would hand it to the editor again.
class CellEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // A character typed: what the editor shows is what it holds. The
        // program's handlers of its text trap their own failures; what comes
        // out of Qt's handling of the key left the editor half changed, the
        // key lost: Qt's work runs on the memory kept back, and a failure
        // even so ends the program with its copies.
        const qel::Reserve::Use typing;
        WithinQt([&] { QLineEdit::keyPressEvent(e); });
        e->accept();
    }
};

// Rows and columns the scroll bars reach past the used range.
constexpr long kRowMargin = 50;
constexpr long kColumnMargin = 10;

const QColor kHeadingFace(228, 228, 228), kHeadingEdge(128, 128, 128), kHeadingChosen(200, 210, 225);
const QColor kSelectionFill(30, 90, 200, 36), kSelectionEdge(33, 115, 70), kPointedEdge(30, 90, 200);

QColor Rgb(long rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

} // namespace

SheetArea::SheetArea(qelxl::Application& app, Addin& addin, QWidget* parent)
    : QAbstractScrollArea(parent), app_(&app), addin_(&addin), user_(app) {
    setObjectName("sheetArea");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    editor_ = new CellEditor(viewport());
    editor_->setObjectName("cellEditor");
    editor_->setFrame(false);
    // The engine says a cell's limit; the editor cuts nothing short.
    editor_->setMaxLength(std::numeric_limits<int>::max());
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, &SheetArea::EditTextChanged);
    // A paste leaves a pointed reference where it stands, as a typed key does.
    connect(editor_, &QLineEdit::textEdited, this,
            [this] { Trapped(Entry::Quiet, [this] { StopPointing(); }); });
    // The editor grows with its text, as far as the text reaches.
    connect(editor_, &QLineEdit::textChanged, this,
            [this] { Trapped(Entry::Quiet, [this] { PlaceEditor(); }); });
    shapeEditor_ = new CellEditor(viewport());
    shapeEditor_->setObjectName("shapeTextEditor");
    shapeEditor_->setFrame(false); // the box's own outline frames it
    shapeEditor_->hide();
    shapeEditor_->installEventFilter(this);
}

SheetArea::~SheetArea() = default;

bool SheetArea::Refusing() const {
    return addin_->Busy() || !sheet_ || sheet_->Deleted();
}

void SheetArea::SetSheet(qelxl::Worksheet* sheet) {
    if (sheet == sheet_ && painter_) {
        Refresh();
        return;
    }
    // Pointing while a formula is typed shows the workbook's other sheets;
    // anything else ends the edit.
    if (!(otherSheets_ && editor_->isVisible() && sheet && editSheet_ && &sheet->Parent() == &editSheet_->Parent())) {
        CancelShapeEdit();
        CloseEditor();
    }
    StopPointing();
    sheet_ = sheet;
    // The whole sheet is painted again: no frame is left to follow.
    markFollowed_.reset();
    hover_.reset();
    drag_.reset();
    painter_ = sheet ? std::make_unique<qel::sheetview::SheetPainter>(*sheet) : nullptr;
    const qelxl::Window& w = app_->ActiveWindow();
    scrollRow_ = std::max(1L, w.ScrollRow);
    scrollCol_ = std::max(1L, w.ScrollColumn);
    // Another sheet shows where its window was scrolled.
    seenActive_ = ActiveCell();
    Refresh();
}

void SheetArea::Refresh() {
    if (sheet_ && sheet_->Deleted()) SetSheet(nullptr);
    app_->CalculatePending();
    UpdateExtent();
    FollowActiveCell();
    PlaceEditor();
    viewport()->update();
}

void SheetArea::FollowActiveCell() {
    if (!sheet_ || sheet_ != &app_->ActiveSheet() || app_->SelectedShape() || Editing()) return;
    const std::pair<long, long> now = ActiveCell();
    if (now == seenActive_) return;
    seenActive_ = now;
    EnsureVisible(now.first, now.second);
}

void SheetArea::UpdateExtent() {
    // The used range costs a walk over the sheet: read once per change, not per scroll.
    if (sheet_ && !sheet_->Deleted()) {
        const qelxl::Area used = sheet_->UsedRange().AreaList().front();
        usedRows_ = used.row2;
        usedCols_ = used.col2;
    }
    UpdateScrollBars();
}

void SheetArea::ShowChanges(const qelxl::CellChanges& changes) {
    if (!sheet_ || sheet_->Deleted() || changes.Empty()) return;
    if (changes.everything) {
        viewport()->update();
        return;
    }
    const auto shown = [&](const qelxl::CellChanges::Cell& c) { return c.sheet == sheet_; };
    if (std::none_of(changes.cells.begin(), changes.cells.end(), shown)) return;
    // Charts and conditional formats read cells: what they show may change anywhere.
    const qelxl::Area sheet{1, 1, qelxl::kMaxRows, qelxl::kMaxColumns};
    if (sheet_->ChartObjects().Count() > 0 || sheet_->Objects().Formats.FormatConditionCount(sheet) > 0) {
        viewport()->update();
        return;
    }
    const SheetLayout layout = Layout();
    const int left = layout.HeadingWidth(), width = viewport()->width() - left;
    QRegion rows;
    for (const qelxl::CellChanges::Cell& c : changes.cells) {
        if (!shown(c)) continue;
        const qelxl::Area merged = sheet_->Objects().Formats.MergeArea(c.row, c.column);
        for (long r = merged.row1; r <= merged.row2; ++r)
            if (std::optional<LineSpan> span = layout.RowSpan(r))
                rows += QRect(left, span->start, width, span->end - span->start);
    }
    viewport()->update(rows);
}

ViewState SheetArea::View() const {
    const qelxl::Window& w = app_->ActiveWindow();
    ViewState v;
    v.zoom = w.Zoom();
    v.headings = w.DisplayHeadings;
    v.gridlines = w.DisplayGridlines;
    // A split shows its top rows and left columns in place, as a freeze does.
    v.frozenRows = std::max(0L, w.SplitRow());
    v.frozenCols = std::max(0L, w.SplitColumn());
    v.scrollRow = scrollRow_;
    v.scrollCol = scrollCol_;
    return v;
}

SheetLayout SheetArea::Layout() const {
    return SheetLayout(*sheet_, View(), viewport()->size());
}

void SheetArea::ScrollTo(long row, long column) {
    scrollRow_ = std::clamp(row, 1L, qelxl::kMaxRows);
    scrollCol_ = std::clamp(column, 1L, qelxl::kMaxColumns);
    qelxl::Window& w = app_->ActiveWindow();
    w.ScrollRow = scrollRow_;
    w.ScrollColumn = scrollCol_;
    UpdateScrollBars();
    PlaceEditor();
    viewport()->update();
}

void SheetArea::UpdateScrollBars() {
    syncingScroll_ = true;
    long rows = 1, cols = 1;
    if (sheet_) {
        rows = std::max(usedRows_, scrollRow_) + kRowMargin;
        cols = std::max(usedCols_, scrollCol_) + kColumnMargin;
    }
    auto toInt = [](long v) { return static_cast<int>(std::min<long>(v, 1 << 30)); };
    verticalScrollBar()->setRange(1, toInt(std::min(rows, qelxl::kMaxRows)));
    horizontalScrollBar()->setRange(1, toInt(std::min(cols, qelxl::kMaxColumns)));
    if (sheet_) {
        SheetLayout layout = Layout();
        verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(layout.Rows().size()) - 1));
        horizontalScrollBar()->setPageStep(std::max(1, static_cast<int>(layout.Columns().size()) - 1));
    }
    verticalScrollBar()->setValue(toInt(scrollRow_));
    horizontalScrollBar()->setValue(toInt(scrollCol_));
    syncingScroll_ = false;
}

void SheetArea::scrollContentsBy(int, int) {
    if (syncingScroll_) return;
    Trapped(Entry::Quiet, [this] {
        if (addin_->Busy()) {
            UpdateScrollBars(); // no scrolling while a command runs
            return;
        }
        ScrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
    });
}

void SheetArea::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    Trapped(Entry::Quiet, [this] {
        UpdateScrollBars();
        PlaceEditor();
    });
}

// ---------------------------------------------------------------- painting

void SheetArea::paintEvent(QPaintEvent* e) {
    // A picture that could not be made is made again a moment later (the
    // trap's follow); meanwhile the area shows what it showed.
    Trapped(Entry::Quiet, [&] {
        QPainter p(viewport());
        // While the program keeps screen updating off the area shows what it showed.
        const bool resized = frame_.size() != viewport()->size();
        if (app_->ScreenUpdating() || resized) {
            if (resized) frame_ = QImage(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            Render(frame_, resized ? QRegion(frame_.rect()) : e->region());
        }
        p.drawImage(e->rect(), frame_, e->rect());
    });
}

void SheetArea::Render(QImage& image, const QRegion& region) {
    if (image.isNull()) return;
    QPainter p(&image);
    p.setClipRegion(region);
    p.fillRect(image.rect(), palette().color(QPalette::Window));
    if (!sheet_ || sheet_->Deleted()) return;
    // Painting shows what the last calculation left: the path that wrote calculates.
    const qelxl::CalculationHold hold(sheet_->Parent());
    SheetLayout layout = Layout();
    const ViewState view = View();
    qel::sheetview::ViewOptions options;
    options.Zoom = view.zoom;
    options.Gridlines = view.gridlines;
    options.Headings = false;
    for (const Pane& pane : layout.Panes()) {
        p.save();
        p.setClipRect(pane.rect, Qt::IntersectClip);
        p.translate(pane.rect.topLeft());
        painter_->Paint(p, pane.firstRow, pane.firstCol, pane.rect.size(), options);
        p.restore();
    }
    // The edges of frozen panes.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    for (const Pane& pane : layout.Panes()) {
        if (pane.frozenRows && !layout.Panes().back().frozenRows)
            p.drawLine(layout.HeadingWidth(), pane.rect.bottom(), image.width(), pane.rect.bottom());
        if (pane.frozenCols && !layout.Panes().back().frozenCols)
            p.drawLine(pane.rect.right(), layout.HeadingHeight(), pane.rect.right(), image.height());
    }
    if (view.headings) PaintHeadings(p, layout);
    PaintSelection(p, layout);
    PaintCopyMark(p, layout);
    PaintComment(p, layout);
}

void SheetArea::PaintHeadings(QPainter& p, const SheetLayout& layout) {
    const int headW = layout.HeadingWidth(), headH = layout.HeadingHeight();
    const int w = viewport()->width(), h = viewport()->height();
    QFont font("Liberation Sans");
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(10 * layout.Ppp()))));
    p.setFont(font);
    std::vector<qelxl::Area> chosen = sheet_ == &app_->ActiveSheet() ? Selection() : std::vector<qelxl::Area>{};
    auto rowChosen = [&](long r) {
        return std::any_of(chosen.begin(), chosen.end(), [&](const qelxl::Area& a) { return r >= a.row1 && r <= a.row2; });
    };
    auto colChosen = [&](long c) {
        return std::any_of(chosen.begin(), chosen.end(), [&](const qelxl::Area& a) { return c >= a.col1 && c <= a.col2; });
    };
    p.fillRect(QRect(0, 0, w, headH), kHeadingFace);
    p.fillRect(QRect(0, 0, headW, h), kHeadingFace);
    for (const LineSpan& c : layout.Columns()) {
        QRect cell(c.start, 0, c.end - c.start, headH);
        if (colChosen(c.index)) p.fillRect(cell, kHeadingChosen);
        p.fillRect(QRect(c.end - 1, 0, 1, headH), kHeadingEdge);
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(0, 0, -1, -1), Qt::AlignCenter, QString::fromStdString(qelxl::ColumnLetters(c.index)));
    }
    for (const LineSpan& r : layout.Rows()) {
        QRect cell(0, r.start, headW, r.end - r.start);
        if (rowChosen(r.index)) p.fillRect(cell, kHeadingChosen);
        p.fillRect(QRect(0, r.end - 1, headW, 1), kHeadingEdge);
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(0, 0, -1, -1), Qt::AlignCenter, QString::number(r.index));
    }
    p.fillRect(QRect(0, headH - 1, w, 1), kHeadingEdge);
    p.fillRect(QRect(headW - 1, 0, 1, h), kHeadingEdge);
}

void SheetArea::PaintSelection(QPainter& p, const SheetLayout& layout) {
    if (sheet_ != &app_->ActiveSheet()) return;
    const QRect cells(QPoint(layout.HeadingWidth(), layout.HeadingHeight()),
                      QPoint(viewport()->width() - 1, viewport()->height() - 1));
    p.save();
    p.setClipRect(cells, Qt::IntersectClip);
    if (const qelxl::Shape* shape = app_->SelectedShape()) {
        QRect box = layout.BoxRect(QRectF(shape->Left, shape->Top, shape->Width, shape->Height));
        p.setPen(QPen(kSelectionEdge, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(-2, -2, 1, 1));
        p.restore();
        return;
    }
    const auto [ar, ac] = ActiveCell();
    const QRect active = layout.AreaRect(sheet_->Objects().Formats.MergeArea(ar, ac));
    for (const qelxl::Area& a : Selection()) {
        QRect r = layout.AreaRect(a);
        if (r.isEmpty()) continue;
        if (a.Rows() * a.Columns() > 1) {
            QRegion fill(r);
            fill -= QRegion(active);
            for (const QRect& part : fill)
                p.fillRect(part, kSelectionFill);
        }
        p.setPen(QPen(kSelectionEdge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    if (!active.isEmpty()) {
        p.setPen(QPen(kSelectionEdge, 2));
        p.drawRect(active.adjusted(0, 0, -1, -1));
    }
    // The cell or range a formula being typed points at.
    if (pointing_) {
        const qelxl::Area area = pointing_->Pointed();
        const QRect pointed = layout.AreaRect(area.Rows() == 1 && area.Columns() == 1
                                                  ? sheet_->Objects().Formats.MergeArea(area.row1, area.col1)
                                                  : area);
        if (!pointed.isEmpty()) {
            p.setPen(QPen(kPointedEdge, 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(pointed.adjusted(0, 0, -1, -1));
        }
    }
    // The drop-down button of a list-validated cell.
    QRect button = DropDownButton();
    if (!button.isEmpty()) {
        p.fillRect(button, QColor(240, 240, 240));
        p.setPen(QColor(120, 120, 120));
        p.drawRect(button.adjusted(0, 0, -1, -1));
        const QPointF c = QRectF(button).center();
        const double s = button.width() / 5.0;
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(c.x() - s, c.y() - s / 2), QPointF(c.x() + s, c.y() - s / 2),
                                 QPointF(c.x(), c.y() + s / 2)}));
    }
    p.restore();
}

std::optional<qelxl::Area> SheetArea::CopyMarkHere() const {
    if (!copyMark || !sheet_ || sheet_->Deleted()) return std::nullopt;
    const qelxl::Range marked = copyMark();
    if (marked.IsNothing() || &marked.Parent() != sheet_) return std::nullopt;
    return marked.AreaList().front();
}

void SheetArea::PaintCopyMark(QPainter& p, const SheetLayout& layout) {
    const std::optional<qelxl::Area> marked = CopyMarkHere();
    if (!marked) return;
    const QRect r = layout.AreaRect(*marked);
    if (r.isEmpty()) return;
    p.save();
    p.setClipRect(QRect(QPoint(layout.HeadingWidth(), layout.HeadingHeight()),
                        QPoint(viewport()->width() - 1, viewport()->height() - 1)),
                  Qt::IntersectClip);
    p.setBrush(Qt::NoBrush);
    // Dashes over white read on any fill and apart from the selection's frame.
    const QRect frame = r.adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(frame);
    QPen dashes(kSelectionEdge, 2, Qt::CustomDashLine);
    dashes.setDashPattern({2, 2});
    p.setPen(dashes);
    p.drawRect(frame);
    p.restore();
}

void SheetArea::FollowCopyMark() {
    const std::optional<qelxl::Area> now = CopyMarkHere();
    if (now == markFollowed_) return;
    const std::optional<qelxl::Area> was = std::exchange(markFollowed_, now);
    // A sheet deleted while shown is painted over whole as it goes.
    if (!sheet_ || sheet_->Deleted()) return;
    QRegion changed;
    const SheetLayout layout = Layout();
    for (const std::optional<qelxl::Area>& mark : {was, now})
        if (mark) changed += layout.AreaRect(*mark).adjusted(-3, -3, 3, 3);
    viewport()->update(changed);
}

void SheetArea::EndCopyMark() {
    if (endCopyMark) endCopyMark();
    FollowCopyMark();
}

void SheetArea::PaintComment(QPainter& p, const SheetLayout& layout) {
    if (!hover_ || Editing()) return;
    const auto [row, col] = *hover_;
    const qelxl::Comment* note = qelxl::CommentOf(sheet_->Objects(), sheet_->Cells(row, col));
    if (!note || note->Visible()) return; // a shown note is drawn by the painter
    QRect cell = layout.AreaRect({row, col, row, col});
    if (cell.isEmpty()) return;
    const qelxl::Shape& shape = note->Shape();
    const double ppp = layout.Ppp();
    // Level with the cell's top, so that it leaves the headings above readable.
    QRect box(cell.right() + static_cast<int>(12 * ppp), cell.top(),
              static_cast<int>(std::lround(std::max(60.0f, shape.Width.get()) * ppp)),
              static_cast<int>(std::lround(std::max(30.0f, shape.Height.get()) * ppp)));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(cell.topRight(), box.topLeft());
    p.fillRect(box, shape.Fill.Visible ? Rgb(shape.Fill.ForeColor.RGB) : QColor(255, 255, 225));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(8 * ppp * 4.0 / 3.0 * 0.8))));
    p.setFont(font);
    p.drawText(box.adjusted(4, 3, -4, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(note->Text()));
}

QRegion SheetArea::SelectionRegion() const {
    if (!sheet_ || sheet_->Deleted() || sheet_ != &app_->ActiveSheet()) return {};
    const SheetLayout layout = Layout();
    const int headW = layout.HeadingWidth(), headH = layout.HeadingHeight();
    QRegion region;
    auto add = [&](const qelxl::Area& a) {
        const QRect r = layout.AreaRect(a);
        if (r.isEmpty()) return;
        // The frames reach past the cells: a line outside, the active cell's thicker one.
        region += r.adjusted(-3, -3, 3, 3);
        region += QRect(0, r.top(), headW, r.height());
        region += QRect(r.left(), 0, r.width(), headH);
    };
    for (const qelxl::Area& a : Selection())
        add(a);
    const auto [row, col] = ActiveCell();
    add(sheet_->Objects().Formats.MergeArea(row, col));
    region += DropDownButton().adjusted(-1, -1, 1, 1);
    return region;
}

// ---------------------------------------------------------------- queries

std::vector<qelxl::Area> SheetArea::Selection() const {
    try {
        if (app_->SelectionTypeName() != "Range") return {};
        return app_->Selection().AreaList();
    } catch (const qel::Error&) {
        return {};
    }
}

std::pair<long, long> SheetArea::ActiveCell() const {
    try {
        qelxl::Range cell = app_->ActiveCell();
        return {cell.Row(), cell.Column()};
    } catch (const qel::Error&) {
        return {1, 1};
    }
}

std::vector<std::string> SheetArea::ListEntries() const {
    if (!sheet_ || sheet_ != &app_->ActiveSheet() || app_->SelectedShape()) return {};
    const auto [row, col] = ActiveCell();
    qelxl::Validations::Rule* rule = sheet_->Objects().Validation.RuleAt(row, col);
    if (!rule || rule->v.Type != qelxl::xlValidateList || !rule->v.InCellDropdown) return {};
    std::vector<std::string> entries;
    const std::string& source = rule->v.Formula1;
    if (!source.empty() && source[0] == '=') {
        const qelxl::Area& origin = rule->areas.front();
        qelxl::SheetFormulaHost host(*sheet_);
        for (const qel::Variant& v : host.ListValues(source, origin.row1, origin.col1))
            if (!v.IsEmpty()) entries.push_back(v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v));
        return entries;
    }
    // A written list: its items between the list separators.
    qel::Variant sep = app_->International(qelxl::xlListSeparator);
    const std::string separator = sep.IsString() && !sep.AsString().empty() ? sep.AsString() : ",";
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find(separator, start);
        if (end == std::string::npos) end = source.size();
        std::string item = source.substr(start, end - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) entries.push_back(item);
        start = end + separator.size();
    }
    return entries;
}

QRect SheetArea::DropDownButton() const {
    if (ListEntries().empty()) return {};
    SheetLayout layout = Layout();
    const auto [row, col] = ActiveCell();
    QRect cell = layout.AreaRect(sheet_->Objects().Formats.MergeArea(row, col));
    if (cell.isEmpty()) return {};
    // Against the cell's right edge, within its row(s): it covers a corner of
    // the neighbour only while this cell is active.
    const int side = std::min(cell.height(), 18);
    return QRect(cell.right() + 1, cell.bottom() - side + 1, side, side);
}

const qelxl::Shape* SheetArea::ShapeAt(QPoint pixel) const {
    if (!sheet_) return nullptr;
    std::optional<QPointF> at = Layout().SheetPoint(pixel);
    if (!at) return nullptr;
    std::vector<qelxl::Shape*> shapes = sheet_->Shapes().InZOrder();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const qelxl::Shape& s = **it;
        if (s.Visible && QRectF(s.Left, s.Top, s.Width, s.Height).contains(*at)) return &s;
    }
    return nullptr;
}

QPoint SheetArea::CellCenter(long row, long column) const {
    return Layout().AreaRect({row, column, row, column}).center();
}

std::optional<QPoint> SheetArea::ShapeCenter(const std::string& name) const {
    if (!sheet_) return std::nullopt;
    const qelxl::Shape* s = sheet_->Shapes().Find(name);
    if (!s || !s->Visible) return std::nullopt;
    QRect box = Layout().BoxRect(QRectF(s->Left, s->Top, s->Width, s->Height));
    // A point of the shape that no shape above it covers.
    for (int dy : {0, -1, 1, -2, 2})
        for (int dx : {0, -2, 2}) {
            QPoint at(box.center().x() + dx * box.width() / 6, box.center().y() + dy * box.height() / 6);
            if (ShapeAt(at) == s) return at;
        }
    return std::nullopt;
}

} // namespace qelWorkbench::app
