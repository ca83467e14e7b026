// One cell's text laid out and drawn: alignment, wrapping, rotation,
// shortened numbers and #### where a number does not fit.
#include "celltext.h"

#include "qel/sheet/numfmt.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace qel::sheetview::detail {

namespace {

using namespace qelxl;

// A General number as a narrower cell shows it: its General text in the most
// characters whose text fits; empty when none does.
QString ShortenedGeneral(double value, const QFontMetricsF& m, double room) {
    for (int width = kGeneralCellWidth - 1; width >= 1; --width) {
        const std::string shown = GeneralText(value, width);
        if (shown.empty()) break;
        QString s = QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
        if (m.horizontalAdvance(s) <= room) return s;
    }
    return {};
}

QString Hashes(const QFontMetricsF& m, double room) {
    double w = std::max(1.0, m.horizontalAdvance(QLatin1Char('#')));
    return QString(std::max(1, static_cast<int>(room / w)), QLatin1Char('#'));
}

// Word-wrapped lines of a text within `width` pixels. Lines break at spaces
// only: a word longer than the line keeps its letters together.
std::vector<QString> Wrap(QString text, const QFont& font, double width) {
    std::vector<QString> out;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        QString part = text.mid(line.textStart(), line.textLength());
        while (part.endsWith(QChar::LineSeparator))
            part.chop(1);
        out.push_back(part);
    }
    layout.endLayout();
    return out;
}

} // namespace

long EffectiveAlignment(const CellFormat& f, const qel::Variant& value) {
    long a = f.HorizontalAlignment;
    if (a != xlGeneral) return a;
    if (value.IsDouble()) return xlRight;
    if (value.IsBool() || value.IsError()) return xlCenter;
    return xlLeft;
}

bool MayOverflow(const CellFormat& f, const qel::Variant& value) {
    if (!value.IsString() || f.WrapText || f.ShrinkToFit || f.Orientation != xlHorizontal) return false;
    long a = f.HorizontalAlignment;
    return a == xlGeneral || a == xlLeft || a == xlRight || a == xlCenter || a == xlCenterAcrossSelection;
}

int CellPadding(const View& v) {
    return std::max(1, static_cast<int>(std::lround(1.5 * v.ppp)));
}

const DrawFont& CellFont(const View& v, FontCache& fonts, const FontFormat& f, double scale) {
    // Sizes are kept to quarter pixels so that shrunk texts share their fonts.
    double px = std::round(f.Size * v.ppp * scale * 4) / 4;
    return fonts.Get(f, std::max(1.0, px));
}

double TextWidth(const View& v, FontCache& fonts, const CellFormat& f, const QString& text) {
    const DrawFont& font = CellFont(v, fonts, f.Font);
    return fonts.Shape(font, font.symbols ? WingdingsText(text.toStdString()) : text).width;
}

namespace {

// Draws with a clip only when the text reaches outside the place it may show.
class Clipping {
public:
    Clipping(QPainter& p, const QRect& allowed, const QRectF& drawn, bool always = false) : p_(p) {
        active_ = always || !QRectF(allowed).contains(drawn);
        if (!active_) return;
        p_.save();
        p_.setClipRect(allowed, Qt::IntersectClip);
    }
    ~Clipping() {
        if (active_) p_.restore();
    }
    Clipping(const Clipping&) = delete;
    Clipping& operator=(const Clipping&) = delete;

private:
    QPainter& p_;
    bool active_;
};

} // namespace

namespace {

// A text in several fonts, laid out by Qt with a format for each run.
void DrawRuns(QPainter& p, const View& v, FontCache& fonts, const CellText& t, const QRectF& inner,
              const QRect& allowed, bool wrap, int pad, int indent) {
    const CellFormat& f = *t.fmt;
    const std::string utf8 = t.text.toStdString();
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (size_t i = 0; i < t.runs->size(); ++i) {
        const TextRun& r = (*t.runs)[i];
        size_t end = i + 1 < t.runs->size() ? (*t.runs)[i + 1].start : utf8.size();
        if (r.start >= end || end > utf8.size()) continue;
        QString part = QString::fromUtf8(utf8.data() + r.start, static_cast<qsizetype>(end - r.start));
        if (!wrap) part.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(part.size());
        range.format.setFont(CellFont(v, fonts, r.font).font);
        range.format.setForeground(t.color ? ToColor(*t.color) : FontColor(r.font));
        formats.append(range);
        text += part;
    }
    QTextLayout layout(text, CellFont(v, fonts, f.Font).font);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    const double room = inner.width() - 2 * pad - indent;
    double height = 0, widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? std::max(room, 1.0) : 1e6); // unwrapped: one line however long
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const double top = f.VerticalAlignment == xlTop ? inner.top() + 1
                       : f.VerticalAlignment == xlBottom || f.VerticalAlignment == xlGeneral
                           ? inner.bottom() - 1 - height
                           : inner.center().y() - height / 2;
    for (int k = 0; k < layout.lineCount(); ++k) {
        QTextLine line = layout.lineAt(k);
        const double w = line.naturalTextWidth();
        const double x = t.align == xlRight ? inner.right() - pad - indent - w
                         : t.align == xlCenter || t.align == xlCenterAcrossSelection
                             ? inner.center().x() - w / 2
                             : inner.left() + pad + indent;
        line.setPosition(QPointF(x, top + line.y()));
    }
    Clipping clip(p, allowed, QRectF(inner.left(), top, std::max(widest, inner.width()), height));
    layout.draw(&p, QPointF(0, 0));
}

enum class Across { Left, Centre, Right };

// Where a turned or stacked text lies across its cell. Under General, text
// that reads upwards at a right angle, reads downwards at less than one, or
// is stacked stands at the right, the rest at the left, as LibreOffice
// shows them.
Across TurnedAcross(const CellFormat& f, std::optional<int> turn) {
    switch (f.HorizontalAlignment) {
    case xlLeft:
        return Across::Left;
    case xlRight:
        return Across::Right;
    case xlGeneral:
        if (!turn || *turn == 90) return Across::Right;
        return *turn > 0 || *turn == -90 ? Across::Left : Across::Right;
    default:
        return Across::Centre;
    }
}

QRectF Inner(const QRect& box) {
    return QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1);
}

} // namespace

TurnedPlace PlaceTurned(const CellText& t, const QFontMetricsF& m, double width, int turn, int pad) {
    const CellFormat& f = *t.fmt;
    const QRectF inner = Inner(t.box);
    const double angle = turn * std::numbers::pi / 180;
    const QPointF along(std::cos(angle), -std::sin(angle)), upright(-std::sin(angle), -std::cos(angle));
    // The corners of the turned line started at the origin.
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (double a : {0.0, width})
        for (double b : {-m.descent(), m.ascent()}) {
            const QPointF c = a * along + b * upright;
            left = first ? c.x() : std::min(left, c.x());
            right = first ? c.x() : std::max(right, c.x());
            top = first ? c.y() : std::min(top, c.y());
            bottom = first ? c.y() : std::max(bottom, c.y());
            first = false;
        }
    // The rectangle the line takes is aligned in the cell as a level text's.
    const Across across = TurnedAcross(f, turn);
    const double x = across == Across::Left    ? inner.left() + pad - left
                     : across == Across::Right ? inner.right() - pad - right
                                               : inner.center().x() - (left + right) / 2;
    const double y = f.VerticalAlignment == xlTop      ? inner.top() + pad - top
                     : f.VerticalAlignment == xlCenter ? inner.center().y() - (top + bottom) / 2
                                                       : inner.bottom() - pad - bottom;
    return {QPointF(x, y), QRectF(left + x, top + y, right - left, bottom - top)};
}

namespace {

// A text turned `turn` degrees, seen within its row.
void DrawTurned(QPainter& p, FontCache& fonts, const CellText& t, const DrawFont& font, const QString& text,
                int turn, const QRect& allowed, int pad) {
    const ShapedText& shaped = fonts.Shape(font, text);
    const TurnedPlace place = PlaceTurned(t, font.metrics, shaped.width, turn, pad);
    // Always clipped: the clip's save keeps the turn from the texts after.
    Clipping clip(p, allowed, place.extent, true);
    p.translate(place.start);
    p.rotate(-turn);
    DrawShaped(p, font, text, shaped, QPointF(0, 0));
}

} // namespace

void DrawCellText(QPainter& p, const View& v, FontCache& fonts, const CellText& t) {
    const CellFormat& f = *t.fmt;
    const int pad = CellPadding(v);
    const int indent = static_cast<int>(f.IndentLevel * std::lround(7.5 * v.ppp));
    // The area inside the gridlines, and where the text may show.
    const QRectF inner = Inner(t.box);
    const QRect allowed = t.clip.intersected(v.cells);
    if (allowed.isEmpty()) return;
    const DrawFont* font = &CellFont(v, fonts, f.Font);
    QString text = font->symbols ? WingdingsText(t.text.toStdString()) : t.text;
    const std::optional<int> rotation = TextTurn(f.Orientation);
    const bool horizontal = rotation && *rotation == 0;
    const bool wrap = horizontal && (f.WrapText || f.HorizontalAlignment == xlJustify ||
                                     f.HorizontalAlignment == xlDistributed);
    if (!wrap) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.setPen(t.color ? ToColor(*t.color) : FontColor(f.Font));
    if (t.runs && horizontal) return DrawRuns(p, v, fonts, t, inner, allowed, wrap, pad, indent);

    const double room = inner.width() - 2 * pad - indent;
    double width = fonts.Shape(*font, text).width;
    if (horizontal && !wrap) {
        if (f.ShrinkToFit && width > room && room > 0) {
            font = &CellFont(v, fonts, f.Font, room / width);
            width = fonts.Shape(*font, text).width;
        } else if (t.number && width > room) {
            QString shorter = t.general ? ShortenedGeneral(t.value, font->metrics, room) : QString();
            text = shorter.isEmpty() ? Hashes(font->metrics, room) : shorter;
            width = fonts.Shape(*font, text).width;
        } else if (t.align == xlFill && width > 0 && width < room) {
            text = text.repeated(static_cast<int>(room / width));
            width = fonts.Shape(*font, text).width;
        }
    }
    const QFontMetricsF& m = font->metrics;
    const double ascent = m.ascent(), lineH = m.height();

    if (!rotation) {
        // Stacked letters, one under the other, each centred on a column as
        // wide as the widest.
        Clipping clip(p, allowed, QRectF(), true);
        double blockH = lineH * static_cast<double>(text.size());
        double y = f.VerticalAlignment == xlTop      ? inner.top() + pad
                   : f.VerticalAlignment == xlBottom ? inner.bottom() - pad - blockH
                                                     : inner.center().y() - blockH / 2;
        double column = 0;
        for (QChar c : text)
            column = std::max(column, fonts.Shape(*font, QString(c)).width);
        const Across across = TurnedAcross(f, std::nullopt);
        const double middle = across == Across::Left    ? inner.left() + pad + column / 2
                              : across == Across::Right ? inner.right() - pad - column / 2
                                                        : inner.center().x();
        for (QChar c : text) {
            const ShapedText& letter = fonts.Shape(*font, QString(c));
            DrawShaped(p, *font, QString(c), letter, QPointF(middle - letter.width / 2, y + ascent));
            y += lineH;
        }
        return;
    }

    if (!horizontal) return DrawTurned(p, fonts, t, *font, text, *rotation, allowed, pad);

    std::vector<QString> lines{text};
    if (wrap) lines = Wrap(text, font->font, room);
    double blockH = lineH * static_cast<double>(lines.size());
    double top;
    switch (f.VerticalAlignment) {
    case xlTop:
        top = inner.top() + 1;
        break;
    case xlCenter:
    case xlJustify:
    case xlDistributed:
        top = inner.center().y() - blockH / 2;
        break;
    default:
        top = inner.bottom() - 1 - blockH;
        break;
    }
    // Text that overflows is laid out against its own cell; the clip says
    // how far it may go.
    for (const QString& line : lines) {
        const ShapedText& shaped = lines.size() == 1 ? fonts.Shape(*font, text) : fonts.Shape(*font, line);
        double x;
        switch (t.align) {
        case xlRight:
            x = inner.right() - pad - indent - shaped.width;
            break;
        case xlCenter:
        case xlCenterAcrossSelection:
        case xlDistributed:
            x = inner.center().x() - shaped.width / 2;
            break;
        default:
            x = inner.left() + pad + indent;
            break;
        }
        Clipping clip(p, allowed, QRectF(x, top, shaped.width, lineH));
        DrawShaped(p, *font, line, shaped, QPointF(x, top + ascent));
        top += lineH;
    }
}

} // namespace qel::sheetview::detail
