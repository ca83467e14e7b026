// Cell fills and displayed values, with text overflowing into empty
// neighbours, and the grid of formats and values a view paints from.
#include "cells.h"

#include "qel/sheet/fileaccess.h"

#include "celltext.h"

#include <QBrush>

#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qel::sheetview::detail {

namespace {

using namespace qelxl;

const QColor kGridline(192, 192, 192);

Qt::BrushStyle Hatch(long pattern) {
    switch (pattern) {
    case -4125: // 50 % grey
        return Qt::Dense4Pattern;
    case -4126: // 75 % grey
    case 10:    // semi grey 75
        return Qt::Dense2Pattern;
    case -4124: // 25 % grey
        return Qt::Dense6Pattern;
    case 17: // 12.5 % grey
    case 18: // 6.25 % grey
        return Qt::Dense7Pattern;
    case -4128: // horizontal
    case 11:    // light horizontal
        return Qt::HorPattern;
    case -4166: // vertical
    case 12:    // light vertical
        return Qt::VerPattern;
    case -4121: // down
    case 13:    // light down
        return Qt::FDiagPattern;
    case -4162: // up
    case 14:    // light up
        return Qt::BDiagPattern;
    case 9:  // checker
    case 16: // criss-cross
        return Qt::DiagCrossPattern;
    case 15: // grid
        return Qt::CrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// A fill covers the cell and the gridlines above and left of it, so a filled
// block shows no gridlines.
void Fill(QPainter& p, const QRect& cell, const InteriorFormat& f) {
    if (f.Pattern == xlNone) return;
    QRect r = cell.adjusted(-1, -1, 0, 0);
    if (const GradientFormat* g = f.Gradient.get();
        g && !g->ColorStops.empty() &&
        (f.Pattern == xlPatternLinearGradient || f.Pattern == xlPatternRectangularGradient)) {
        QGradient gradient;
        if (f.Pattern == xlPatternLinearGradient) {
            // The angle turns clockwise from left to right.
            const double a = g->Degree * 3.14159265358979323846 / 180;
            const QPointF c = QRectF(r).center();
            const QPointF d(std::cos(a) * r.width() / 2, std::sin(a) * r.height() / 2);
            gradient = QLinearGradient(c - d, c + d);
        } else {
            const QPointF from(r.left() + r.width() * (g->RectangleLeft + g->RectangleRight) / 2,
                               r.top() + r.height() * (g->RectangleTop + g->RectangleBottom) / 2);
            gradient = QRadialGradient(from, std::max(r.width(), r.height()));
        }
        for (const GradientFormat::Stop& s : g->ColorStops)
            gradient.setColorAt(std::clamp(s.Position, 0.0, 1.0), ToColor(s.Color));
        p.fillRect(r, QBrush(gradient));
        return;
    }
    p.fillRect(r, ToColor(f.Color));
    Qt::BrushStyle hatch = Hatch(f.Pattern);
    if (hatch != Qt::SolidPattern) p.fillRect(r, QBrush(Qt::black, hatch));
}

std::string DisplayedText(const CellFormat& f, const qel::Variant& value, bool date1904) {
    return value.IsEmpty() ? std::string() : FormatText(value, f.NumberFormat, date1904);
}

bool IsGeneral(const std::string& format) {
    return format.empty() || (format.size() == 7 && (format[0] == 'G' || format[0] == 'g'));
}

// One cell of a row as overflow sees it: visible or just outside the view.
struct BandCell {
    long col;
    double start, size; // points
    const CellFormat* fmt;
    qel::Variant value;
    bool merged;
    bool Empty() const { return value.IsEmpty() && !merged; }
};

class CellPass {
public:
    CellPass(QPainter& p, const View& v, FontCache& fonts) : p_(p), v_(v), fonts_(fonts), grid_(v) {}

    void Run() {
        if (v_.rows.empty() || v_.cols.empty()) return;
        if (v_.gridlines) Gridlines();
        for (int i = 0; i < grid_.Rows(); ++i)
            LayoutRow(i);
        LayoutMerges();
        for (const QRect& r : erase_)
            p_.fillRect(r, Qt::white);
        Fills();
        for (const CellText& t : texts_)
            DrawCellText(p_, v_, fonts_, t);
        PaintBorders(p_, v_, grid_);
        NoteMarks();
    }

private:
    void Gridlines() {
        int bottom = v_.Y(v_.rows.back().End()) - 1, right = v_.X(v_.cols.back().End()) - 1;
        int top = v_.cells.top() - 1, left = v_.cells.left() - 1;
        p_.fillRect(QRect(left, top, 1, bottom - top + 1), kGridline);
        for (const Line& c : v_.cols)
            p_.fillRect(QRect(v_.X(c.End()) - 1, top, 1, bottom - top + 1), kGridline);
        p_.fillRect(QRect(left, top, right - left + 1, 1), kGridline);
        for (const Line& r : v_.rows)
            p_.fillRect(QRect(left, v_.Y(r.End()) - 1, right - left + 1, 1), kGridline);
    }

    // The cells of row slot i that overflow may pass: the visible ones, and
    // beyond either edge of the view up to the first cell holding something.
    std::vector<BandCell> Band(int i) {
        long row = v_.rows[static_cast<size_t>(i)].index;
        std::vector<BandCell> band;
        auto outside = [&](long col, double start, double size) {
            const CellFormat& f = v_.objects->Formats.At(row, col);
            bool merged = !v_.objects->Formats.MergesIn(Area{row, col, row, col}).empty();
            return BandCell{col, start, size, &f, v_.sheet->Cells(row, col).Value(), merged};
        };
        const double reach = v_.cells.width() / v_.ppp; // points a text may come from
        double x = v_.cols.front().start;
        for (long c = v_.cols.front().index - 1; c >= 1 && v_.cols.front().start - x < reach; --c) {
            double w = ColumnsWidth(*v_.sheet, c, c);
            x -= w;
            band.push_back(outside(c, x, w));
            if (!band.back().Empty()) break;
        }
        std::reverse(band.begin(), band.end());
        for (int j = 0; j < grid_.Cols(); ++j) {
            const Line& c = v_.cols[static_cast<size_t>(j)];
            band.push_back(
                {c.index, c.start, c.size, grid_.Format(i, j), grid_.Value(i, j), grid_.Merge(i, j) >= 0});
        }
        x = v_.cols.back().End();
        for (long c = v_.cols.back().index + 1; c <= kMaxColumns && x - v_.cols.back().End() < reach; ++c) {
            double w = ColumnsWidth(*v_.sheet, c, c);
            band.push_back(outside(c, x, w));
            x += w;
            if (!band.back().Empty()) break;
        }
        return band;
    }

    // The number format's colour, and the runs of a text shown as it is.
    void Decorate(CellText& t, long row, long col, const qel::Variant& value, const std::string& shown) {
        t.color = FormatColor(value, t.fmt->NumberFormat);
        if (value.IsString() && shown == value.AsString()) t.runs = RichTextAt(*v_.sheet, row, col);
    }

    void LayoutRow(int i) {
        const Line& row = v_.rows[static_cast<size_t>(i)];
        const int y0 = v_.Y(row.start), y1 = v_.Y(row.End());
        std::vector<BandCell> band = Band(i);
        const int pad = CellPadding(v_);
        for (size_t k = 0; k < band.size(); ++k) {
            const BandCell& b = band[k];
            if (b.merged || b.value.IsEmpty()) continue;
            std::string shown = DisplayedText(*b.fmt, b.value, v_.sheet->Parent().Date1904());
            if (shown.empty()) continue;
            CellText t;
            t.fmt = b.fmt;
            t.text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
            t.number = b.value.IsDouble();
            t.general = IsGeneral(b.fmt->NumberFormat);
            t.value = t.number ? b.value.AsDouble() : 0;
            t.align = EffectiveAlignment(*b.fmt, b.value);
            Decorate(t, row.index, b.col, b.value, shown);
            int x0 = v_.X(b.start), x1 = v_.X(b.start + b.size);
            size_t first = k, last = k;
            if (t.align == xlCenterAcrossSelection)
                while (last + 1 < band.size() && band[last + 1].Empty() &&
                       band[last + 1].fmt->HorizontalAlignment == xlCenterAcrossSelection) {
                    ++last;
                    x1 = v_.X(band[last].start + band[last].size);
                }
            t.box = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
            t.clip = t.box;
            if (MayOverflow(*b.fmt, b.value)) {
                double need = TextWidth(v_, fonts_, *b.fmt, t.text) + 2 * pad - (x1 - x0 - 1);
                bool toRight = t.align == xlLeft || t.align == xlGeneral;
                bool toLeft = t.align == xlRight;
                bool both = t.align == xlCenter || t.align == xlCenterAcrossSelection;
                double rightNeed = toRight ? need : both ? need / 2 : 0;
                double leftNeed = toLeft ? need : both ? need / 2 : 0;
                while (rightNeed > 0 && last + 1 < band.size() && band[last + 1].Empty()) {
                    rightNeed -= band[++last].size * v_.ppp;
                    t.clip.setRight(v_.X(band[last].start + band[last].size) - 1);
                }
                while (leftNeed > 0 && first > 0 && band[first - 1].Empty()) {
                    leftNeed -= band[--first].size * v_.ppp;
                    t.clip.setLeft(v_.X(band[first].start));
                }
                // Gridlines under the text that runs on are hidden.
                for (size_t c = first; c < last; ++c)
                    erase_.push_back(QRect(v_.X(band[c].start + band[c].size) - 1, y0, 1, y1 - y0 - 1));
            }
            Lean(t);
            if (t.clip.intersects(v_.cells)) texts_.push_back(std::move(t));
        }
    }

    // A turned text shows across the columns its line takes, within its rows.
    void Lean(CellText& t) {
        const std::optional<int> turn = TextTurn(t.fmt->Orientation);
        if (!turn || *turn == 0) return;
        const DrawFont& font = CellFont(v_, fonts_, t.fmt->Font);
        const QRect extent =
            PlaceTurned(t, font.metrics, TextWidth(v_, fonts_, *t.fmt, t.text), *turn, CellPadding(v_))
                .extent.toAlignedRect();
        t.clip.setLeft(std::min(t.clip.left(), extent.left()));
        t.clip.setRight(std::max(t.clip.right(), extent.right()));
    }

    void LayoutMerges() {
        for (const Area& m : grid_.Merges()) {
            QRect box = v_.AreaRect(m);
            const CellFormat& f = v_.objects->Formats.At(m.row1, m.col1);
            // The inner gridlines of a merged area are not drawn.
            erase_.push_back(QRect(box.left(), box.top(), box.width() - 1, box.height() - 1));
            qel::Variant value = v_.sheet->Cells(m.row1, m.col1).Value();
            std::string shown = DisplayedText(f, value, v_.sheet->Parent().Date1904());
            if (shown.empty()) continue;
            CellText t;
            t.box = box;
            t.clip = box;
            t.fmt = &f;
            t.text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
            t.number = value.IsDouble();
            t.general = IsGeneral(f.NumberFormat);
            t.value = t.number ? value.AsDouble() : 0;
            t.align = EffectiveAlignment(f, value);
            Decorate(t, m.row1, m.col1, value, shown);
            Lean(t);
            texts_.push_back(std::move(t));
        }
    }

    void Fills() {
        for (int i = 0; i < grid_.Rows(); ++i)
            for (int j = 0; j < grid_.Cols(); ++j)
                if (grid_.Merge(i, j) < 0) Fill(p_, grid_.CellRect(i, j), grid_.Format(i, j)->Interior);
        for (const Area& m : grid_.Merges())
            Fill(p_, v_.AreaRect(m), v_.objects->Formats.At(m.row1, m.col1).Interior);
    }

    // A small red triangle in the top-right corner of a cell with a note.
    void NoteMarks() {
        const int size = std::max(4, static_cast<int>(std::lround(4.5 * v_.ppp)));
        for (const Comments::Placed& note : v_.objects->Comments.InArea(v_.Drawn())) {
            if (v_.RowSlot(note.row) < 0 || v_.ColSlot(note.col) < 0) continue;
            std::vector<Area> merged =
                v_.objects->Formats.MergesIn(Area{note.row, note.col, note.row, note.col});
            QRect cell =
                v_.AreaRect(merged.empty() ? Area{note.row, note.col, note.row, note.col} : merged.front());
            int right = cell.right() - 1, top = cell.top();
            for (int k = 0; k < size; ++k)
                p_.fillRect(QRect(right - size + 1 + k, top, size - k, 1).translated(0, k), Qt::red);
        }
    }

    QPainter& p_;
    const View& v_;
    FontCache& fonts_;
    CellGrid grid_;
    std::vector<CellText> texts_;
    std::vector<QRect> erase_;
};

} // namespace

CellGrid::CellGrid(const View& v) : v_(&v) {
    const int rows = Rows(), cols = Cols();
    slots_.resize(static_cast<size_t>(rows + 2) * static_cast<size_t>(cols + 2));
    if (rows == 0 || cols == 0) return;
    const FormatGrid& formats = v.objects->Formats;
    merges_ = formats.MergesIn(v.Drawn());
    auto line = [](const std::vector<Line>& lines, int k, long before, long after) {
        if (k < 0) return before;
        if (k >= static_cast<int>(lines.size())) return after;
        return lines[static_cast<size_t>(k)].index;
    };
    long rowBefore = v.rows.front().index - 1, rowAfter = v.rows.back().index + 1;
    long colBefore = v.cols.front().index - 1, colAfter = v.cols.back().index + 1;
    // Conditional formats change what cells show: looked at only when some
    // meet the view.
    std::optional<ConditionalDisplay> conditions;
    if (formats.FormatConditionCount(v.Drawn()) > 0) conditions.emplace(*v.sheet);
    for (int i = -1; i <= rows; ++i) {
        long r = line(v.rows, i, rowBefore, rowAfter);
        if (r < 1 || r > kMaxRows) continue;
        // The merged areas of this row, left to right.
        std::vector<int> onRow;
        for (size_t m = 0; m < merges_.size(); ++m)
            if (merges_[m].row1 <= r && r <= merges_[m].row2) onRow.push_back(static_cast<int>(m));
        std::sort(onRow.begin(), onRow.end(), [&](int a, int b) {
            return merges_[static_cast<size_t>(a)].col1 < merges_[static_cast<size_t>(b)].col1;
        });
        size_t next = 0;
        for (int j = -1; j <= cols; ++j) {
            long c = line(v.cols, j, colBefore, colAfter);
            if (c < 1 || c > kMaxColumns) continue;
            Slot& s = slots_[Index(i, j)];
            s.fmt = &formats.At(r, c);
            while (next < onRow.size() && merges_[static_cast<size_t>(onRow[next])].col2 < c)
                ++next;
            if (next < onRow.size() && merges_[static_cast<size_t>(onRow[next])].col1 <= c)
                s.merge = onRow[next];
            bool inside = i >= 0 && i < rows && j >= 0 && j < cols;
            if (inside && s.merge < 0) s.value = v.sheet->Cells(r, c).Value();
            if (inside && conditions && !formats.FormatConditionsAt(r, c).empty()) {
                CellFormat shown = conditions->At(r, c, *s.fmt);
                if (!(shown == *s.fmt)) {
                    shown_.push_back(std::move(shown));
                    s.fmt = &shown_.back();
                }
            }
        }
    }
}

QRect CellGrid::CellRect(int i, int j) const {
    const Line& r = v_->rows[static_cast<size_t>(i)];
    const Line& c = v_->cols[static_cast<size_t>(j)];
    return QRect(QPoint(v_->X(c.start), v_->Y(r.start)), QPoint(v_->X(c.End()) - 1, v_->Y(r.End()) - 1));
}

void PaintCells(QPainter& p, const View& v, FontCache& fonts) {
    CellPass(p, v, fonts).Run();
}

} // namespace qel::sheetview::detail
