/*
 * Converts between colours packed in a long and QColor. A packed colour has red in the lowest
 * byte, then green, then blue; a set top bit marks an index into the system colours instead, which
 * SystemColor looks up in the application's palette. BrushColor and OleToQColor accept loosely
 * formed values, while TranslateColor answers -1 for those outside its ranges.
 */
#include "qel/gui/ole_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace qel::gui {

std::optional<QColor> SystemColor(int index) {
    // Without an application object there is no application palette to ask, so a default-built one
    // stands in.
    const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0:
        return pal.color(QPalette::Mid); // scroll bar
    case 1:
        return pal.color(QPalette::Dark); // desktop
    case 2:
        return pal.color(QPalette::Highlight); // active caption
    case 3:
        return pal.color(QPalette::Mid); // inactive caption
    case 4:
        return pal.color(QPalette::Window); // menu
    case 5:
        return pal.color(QPalette::Base); // window
    case 6:
        return pal.color(QPalette::Shadow); // window frame
    case 7:
        return pal.color(QPalette::WindowText); // menu text
    case 8:
        return pal.color(QPalette::Text); // window text
    case 9:
        return pal.color(QPalette::HighlightedText); // caption text
    case 10:                                         // active border
    case 11:                                         // inactive border
        return pal.color(QPalette::Button);
    case 12:
        return pal.color(QPalette::Mid); // application workspace
    case 13:
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 15:
        return pal.color(QPalette::Button); // button face
    case 16:
        return pal.color(QPalette::Dark); // button shadow
    case 17:
        return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18:
        return pal.color(QPalette::ButtonText);
    case 19:
        return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20:
        return pal.color(QPalette::Light); // button highlight
    case 21:
        return pal.color(QPalette::Shadow); // 3-D dark shadow
    case 22:
        return pal.color(QPalette::Midlight); // 3-D light
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    // Index 25 has no case, so it gives no colour, like negative indexes and those above 30.
    case 26:
        return pal.color(QPalette::Link); // hot tracking
    case 27:
        return pal.color(QPalette::Highlight); // caption gradients
    case 28:
        return pal.color(QPalette::Mid);
    case 29:
        return pal.color(QPalette::Highlight); // menu highlight
    case 30:
        return pal.color(QPalette::Window); // menu bar
    default:
        return std::nullopt;
    }
}

static QColor fromLow24(long v) {
    // Narrowing to 32 bits makes a negative long read the same whether long has 32 or 64 bits. The
    // top byte is ignored: 0x00FF8000 gives red 0, green 128, blue 255.
    const auto u = static_cast<std::uint32_t>(v);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
}

std::optional<QColor> BrushColor(long ole) {
    const auto u = static_cast<std::uint32_t>(ole);
    // Only the low five bits choose the colour, so 0x8000000F gives index 15 and 0x80000025 wraps
    // to index 5.
    if (u & 0x80000000u) return SystemColor(static_cast<int>(u & 31));
    return fromLow24(ole);
}

// Stricter than BrushColor: a system colour needs a top byte of exactly 0x80 and an index up to
// 30, so 0x8000001F gives -1, and so does index 25, which has no colour. Otherwise a top byte of 0
// to 2 is accepted and dropped, so 0x02123456 gives 0x123456, while 0x03000000 gives -1.
long TranslateColor(long ole) {
    const auto u = static_cast<std::uint32_t>(ole);
    const std::uint32_t high = u >> 24;
    if (high == 0x80) {
        if ((u & 0x00FFFFFFu) > 30) return -1;
        const auto c = SystemColor(static_cast<int>(u & 0xFF));
        if (!c) return -1;
        return QColorToOle(*c);
    }
    if (high > 2) return -1;
    return static_cast<long>(u & 0x00FFFFFFu);
}

QColor ColorRefToQColor(long colorRef) {
    return fromLow24(colorRef);
}

// The reverse of fromLow24, with alpha dropped: red 255, green 128, blue 0 gives 0x80FF.
long QColorToOle(const QColor& c) {
    return static_cast<long>(static_cast<std::uint32_t>(c.red()) |
                             (static_cast<std::uint32_t>(c.green()) << 8) |
                             (static_cast<std::uint32_t>(c.blue()) << 16));
}

QColor OleToQColor(long ole, const QColor& fallback) {
    // The default marker is tested before the value is read as a colour; the fallback also covers
    // system indexes without one.
    if (ole == kDefaultColor) return fallback;
    const auto c = BrushColor(ole);
    return c ? *c : fallback;
}

} // namespace qel::gui
