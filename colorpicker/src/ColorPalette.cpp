/*
 * Implements a clickable grid of colour boxes with named tooltips, plus the single tip window that
 * its instances share. colors_ and names_ are parallel lists, and colorCount_ limits which cells
 * can be selected or customised. Mouse moves turn a point into hoverIndex_; the tooltip timer,
 * clicks and double clicks then work from that stored index. Changes of box size, box space or
 * count also snap the widget to whole boxes. Styles must be set before box sizes, because they
 * decide the smallest size allowed.
 */
#include "qelSwatchbox3/ColorPalette.h"

#include "qelSwatchbox3/mdlFunctions.h"

#include "qel/error.h"
#include "qel/index.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <iterator>

namespace qelSwatchbox3 {

using namespace mdlFunctions;

namespace {

QPointer<frmTip> g_tip;

void HideTip() {
    if (g_tip) g_tip->hide();
}

[[noreturn]] void OutOfRange() {
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, kErrorSource);
}

} // namespace

frmTip::frmTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, OleToQColor(OleColor(0x80000018)));
    pal.setColor(QPalette::WindowText, OleToQColor(OleColor(0x80000017)));
    setPalette(pal);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->move(2, 1);
}

frmTip* frmTip::Instance() {
    // One window for the process; it lives until the application ends.
    if (!g_tip) g_tip = new frmTip();
    return g_tip;
}

QString frmTip::Text() const {
    return lblInfo->text();
}

void frmTip::ShowTip(const QString& text, QPoint cursor) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    // Hidden first, so that the new text and size are not seen at the old position.
    hide();
    lblInfo->setText(text);
    lblInfo->adjustSize();
    resize(lblInfo->width() + 8, lblInfo->height() + 4);
    int left = cursor.x() + 2, top = cursor.y() + 18;
    if (const QScreen* screen = QGuiApplication::screenAt(cursor) ? QGuiApplication::screenAt(cursor)
                                                                  : QGuiApplication::primaryScreen()) {
        // QRect::bottom() and right() are the last pixel inside, hence the + 1. On a 1920 by 1080
        // screen at the origin, a cursor at y 1070 gives top 1088; a tip 20 high would pass 1080,
        // so top becomes 1060.
        const QRect s = screen->geometry();
        if (top + height() > s.bottom() + 1) top = s.bottom() + 1 - height();
        if (left + width() > s.right() + 1) left = s.right() + 1 - width();
    }
    move(left, top);
    raise();
    show();
}

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held, and hoverIndex_ would not
    // follow the free cursor.
    setMouseTracking(true);
    UseApplicationSystemColors();
    connect(&tipTimer_, &QTimer::timeout, this, [this] { TooltipTick(); });
    Fill(ccStandard);
    resize(129, 106); // the designed size, which the resize rule snaps to the grid
    // A widget not yet shown gets its resize event only later, so the snap is called directly.
    // With a pitch of 15, 129 by 106 becomes 8 * 15 + 6 = 126 by 6 * 15 + 6 = 96.
    UserControl_Resize();
    if (userMode_ && showTooltips_) StartTimer(2000);
}

ColorPalette::~ColorPalette() {
    tipTimer_.stop();
}

void ColorPalette::AboutBox() {
    qel::MsgBox(std::string("qelSwatchbox3\nVersion ") + QEL_SWATCHBOX_VERSION, qel::vbOKOnly,
                "About ColorPalette");
}

void ColorPalette::BackColor(long v) {
    backColor_ = v;
    emit PropertyChanged(QStringLiteral("BackColor"));
    Repaint();
}

// Re-applies the present box size and space, since the new style may need more room. They can only
// grow here: going back to a plainer style leaves the enlarged values in place.
void ColorPalette::ColorStyle(long v) {
    colorStyle_ = v;
    emit PropertyChanged(QStringLiteral("ColorStyle"));
    BoxSize(static_cast<std::uint8_t>(boxSize_));
    BoxSpace(static_cast<std::uint8_t>(boxSpace_));
    Repaint();
}

void ColorPalette::SelectionStyle(long v) {
    selectionStyle_ = v;
    emit PropertyChanged(QStringLiteral("SelectionStyle"));
    BoxSize(static_cast<std::uint8_t>(boxSize_));
    BoxSpace(static_cast<std::uint8_t>(boxSpace_));
    Repaint();
}

// Opens the colour dialog for one entry, where -1 means that no colour is stored. Unlike a double
// click, it does not look at allowCustomize_ and emits no ColorChanged.
void ColorPalette::Customize(short index) {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) OutOfRange();
    const long c = ChooseColorDialog(window());
    if (c == -1) return;
    qel::At(colors_, index) = c;
    Repaint();
}

void ColorPalette::Enabled(bool v) {
    setEnabled(v);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

// Replaces both lists together, which keeps a name and its colour at the same index. colorCount_
// follows the new list, so a caller that wants another count must set it afterwards.
void ColorPalette::Fill(long palette) {
    PaletteLists p = PredefinedPalette(palette); // raises before anything changes
    colors_ = std::move(p.colors);
    names_ = std::move(p.names);
    colorCount_ = static_cast<short>(colors_.size());
    if (palette != cc2) selectedColor_ = 0;
    Repaint();
}

void ColorPalette::FillWith(long palette) {
    Fill(palette);
}

// Counts without a predefined palette leave the lists untouched; ReadProperties uses this to
// notice that it must build the list itself.
void ColorPalette::FillByCount(short n) {
    switch (n) {
    case 2:
        Fill(cc2);
        break;
    case 8:
        Fill(cc8);
        break;
    case 16:
        Fill(cc16);
        break;
    case 48:
        Fill(ccStandard);
        break;
    case 256:
        Fill(cc256);
        break;
    default:
        break;
    }
}

void ColorPalette::LoadPalette(const std::string& fileName) {
    const short n = LoadPaletteFile(fileName, colors_, names_);
    colorCount_ = n;
    selectedColor_ = 0;
    Repaint();
}

void ColorPalette::Refresh() {
    Repaint();
}

// Resizes both lists to n, adding black (0) with empty names or cutting the tail. Outside user
// mode a count with a predefined palette then replaces them: 16 loads cc16, whereas 20 keeps the
// resized list.
void ColorPalette::ColorCount(short n) {
    if (n < 1) OutOfRange();
    colorCount_ = n;
    colors_.resize(qel::ToSize(n), 0);
    names_.resize(qel::ToSize(n));
    if (!userMode_ && !filling_) {
        filling_ = true;
        FillByCount(n);
        filling_ = false;
    }
    emit PropertyChanged(QStringLiteral("ColorCount"));
    UserControl_Resize();
    Repaint();
}

void ColorPalette::SavePalette(const std::string& fileName, long format) {
    SavePaletteFile(fileName, format, colors_, names_);
}

void ColorPalette::SelectedColor(short v) {
    selectedColor_ = v;
    emit PropertyChanged(QStringLiteral("SelectedColor"));
    Repaint();
    emit Click();
}

// The 8-bit index reaches entries 0 to 255; a longer list, which ColorCount allows, has entries
// that this accessor cannot address.
long ColorPalette::Colors(std::uint8_t index) const {
    if (index >= colors_.size()) OutOfRange();
    return colors_[index];
}

void ColorPalette::Colors(std::uint8_t index, long color) {
    if (index >= colors_.size()) OutOfRange();
    colors_[index] = color;
    emit PropertyChanged(QStringLiteral("Colors"));
    Repaint();
}

std::string ColorPalette::ColorNames(std::uint8_t index) const {
    if (index >= names_.size()) OutOfRange();
    return names_[index];
}

// No repaint is needed, because names appear in tooltips and not in the grid.
void ColorPalette::ColorNames(std::uint8_t index, const std::string& name) {
    if (index >= names_.size()) OutOfRange();
    names_[index] = name;
    emit PropertyChanged(QStringLiteral("ColorNames"));
}

void ColorPalette::BorderStyle(long v) {
    borderStyle_ = v;
    emit PropertyChanged(QStringLiteral("BorderStyle"));
    Repaint();
}

void ColorPalette::ShowTooltips(bool v) {
    showTooltips_ = v;
    emit PropertyChanged(QStringLiteral("ShowTooltips"));
    if (v) {
        StartTimer(2000);
    } else {
        HideTip();
        StopTimer();
    }
}

void ColorPalette::MouseIcon(const QPixmap& icon) {
    mouseIcon_ = icon;
    emit PropertyChanged(QStringLiteral("MouseIcon"));
    ApplyCursor();
}

void ColorPalette::MousePointer(short v) {
    mousePointer_ = v;
    emit PropertyChanged(QStringLiteral("MousePointer"));
    ApplyCursor();
}

// Pointer 99 selects mouseIcon_ and values 1 to 15 index the table, so 2 gives the cross.
// Everything else, including 0 and 99 with a null icon, drops the widget's own cursor so that it
// follows its parent's.
void ColorPalette::ApplyCursor() {
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    if (mousePointer_ == 99 && !mouseIcon_.isNull())
        setCursor(QCursor(mouseIcon_));
    else if (mousePointer_ > 0 && mousePointer_ < static_cast<short>(std::size(shapes)))
        setCursor(shapes[mousePointer_]);
    else
        unsetCursor();
}

void ColorPalette::AllowCustomize(bool v) {
    allowCustomize_ = v;
    emit PropertyChanged(QStringLiteral("AllowCustomize"));
}

// The least box size (forSize) or space a frame style needs to draw its ring.
int ColorPalette::MinimumFor(long style, bool forSize) const {
    // Plain boxes need 1 pixel and no space, the two styles below 2 and 1, and every other style 3
    // for both.
    if (style == ccNone) return forSize ? 1 : 0;
    if (style == ccOutSet || style == ccInset) return forSize ? 2 : 1;
    return 3;
}

// Raises the value to what both styles need: with ccInset as colorStyle_ and a style needing 3 as
// selectionStyle_, a request for 1 goes to 2 and then 3. An unchanged result returns early, with
// no signal, resize or repaint.
void ColorPalette::BoxSize(std::uint8_t value) {
    int v = value;
    v = std::max(v, MinimumFor(colorStyle_, true));
    v = std::max(v, MinimumFor(selectionStyle_, true));
    if (v == boxSize_) return;
    boxSize_ = v;
    emit PropertyChanged(QStringLiteral("BoxSize"));
    UserControl_Resize();
    Repaint();
}

void ColorPalette::BoxSpace(std::uint8_t value) {
    int v = value;
    v = std::max(v, MinimumFor(colorStyle_, false));
    v = std::max(v, MinimumFor(selectionStyle_, false));
    if (v == boxSpace_) return;
    boxSpace_ = v;
    emit PropertyChanged(QStringLiteral("BoxSpace"));
    UserControl_Resize();
    Repaint();
}

// Index of the last column, not the number of columns. The snapped width is n * pitch + 6, so
// taking off 8 falls just short of n pitches: 126 at pitch 15 gives 118 / 15 = 7.
int ColorPalette::LastColumn() const {
    return Pitch() > 0 ? (width() - 8) / Pitch() : -1;
}

int ColorPalette::LastRow() const {
    return Pitch() > 0 ? (height() - 8) / Pitch() : -1;
}

// Maps a point to a cell, counting row by row after a 3-pixel margin; -1 means no cell. At pitch
// 15 and width 126, (50, 20) gives column 47 / 15 = 3 and row 17 / 15 = 1, so 3 + 1 * 8 = 11. The
// cell may lie past the last colour, so code that needs a colour must compare it with colorCount_.
short ColorPalette::IndexFromPoint(int x, int y) const {
    if (Pitch() <= 0) return -1;
    const int column = (x - 3) / Pitch(), row = (y - 3) / Pitch();
    const int C = LastColumn(), R = LastRow();
    if (column < 0 || row < 0 || column > C || row > R) return -1;
    const long k = column + static_cast<long>(row) * (C + 1);
    return k > 32767 ? -1 : static_cast<short>(k);
}

bool ColorPalette::SelectAt(int x, int y) {
    const short k = IndexFromPoint(x, y);
    if (k < 0 || k >= colorCount_) return false;
    selectedColor_ = k;
    Repaint(); // the old box back in ColorStyle, the new one in SelectionStyle
    return true;
}

void ColorPalette::UserControl_MouseDown(int button, int x, int y) {
    if (button == 1) SelectAt(x, y);
}

// A drag with button 1 moves the selection and leaves hoverIndex_ as it was. Otherwise MouseOver
// is emitted once on entering a cell that has a colour: moving over 5, 5, 6 emits 5 and then 6.
// Leaving the grid emits nothing here; TooltipStep reports -1.
void ColorPalette::UserControl_MouseMove(int button, int x, int y) {
    if (button == 1) {
        SelectAt(x, y);
        return;
    }
    hoverIndex_ = IndexFromPoint(x, y);
    if (hoverIndex_ != lastOverIndex_ && hoverIndex_ != -1 && hoverIndex_ < colorCount_)
        emit MouseOver(hoverIndex_);
    lastOverIndex_ = hoverIndex_;
}

void ColorPalette::UserControl_Click() {
    if (hoverIndex_ != -1) emit Click();
}

void ColorPalette::UserControl_DblClick() {
    if (hoverIndex_ == -1 || hoverIndex_ >= colorCount_ || !allowCustomize_) return;
    // Copied because hoverIndex_ may change while the dialog is open; the colour stored and the
    // index emitted must agree.
    const short index = hoverIndex_;
    const long c = ChooseColorDialog(parentWidget() ? parentWidget() : this);
    if (c == -1) return;
    colors_.at(qel::ToSize(index)) = c;
    Repaint();
    emit ColorChanged(index);
}

// Shrinks the widget to a whole number of pitches plus 6 pixels. resize() can lead straight back
// here through resizeEvent, and resizing_ stops that recursion.
void ColorPalette::UserControl_Resize() {
    if (resizing_ || Pitch() <= 0) return;
    resizing_ = true;
    const int columns = (width() - 6) / Pitch(), rows = (height() - 6) / Pitch();
    resize(columns * Pitch() + 6, rows * Pitch() + 6);
    Repaint();
    resizing_ = false;
}

void ColorPalette::StartTimer(int ms) {
    tipTimer_.start(ms);
}

void ColorPalette::TooltipTick() {
    // A failing step is abandoned; the next tick tries again.
    qel::ResumeNext([&] {
        const QPoint cursor = QCursor::pos();
        TooltipStep(QApplication::widgetAt(cursor) == this, cursor);
    });
}

// Off the control, a tick hides the tip, emits MouseOver(-1) and looks again in 2000 ms. On a
// named cell it shows the tip and then polls every 250 ms, so a move to the next cell is noticed
// quickly; a cell with an empty name returns to the slow rate.
void ColorPalette::TooltipStep(bool cursorOverControl, QPoint cursor) {
    if (!cursorOverControl) {
        HideTip();
        StopTimer();
        emit MouseOver(-1);
        StartTimer(2000);
        return;
    }
    if (lastTipIndex_ == hoverIndex_) return;
    if (hoverIndex_ != -1) {
        // A place past the last colour has no name: the step is abandoned.
        if (static_cast<std::size_t>(hoverIndex_) >= names_.size()) return;
        const std::string& name = qel::At(names_, hoverIndex_);
        if (!name.empty()) {
            frmTip::Instance()->ShowTip(QString::fromStdString(name), cursor);
            StartTimer(250);
        } else {
            HideTip();
            StartTimer(2000);
        }
    }
    lastTipIndex_ = hoverIndex_;
}

// Writes only values that differ from the defaults, so each default here must equal the one
// ReadProperties uses; otherwise an unwritten value would come back changed.
void ColorPalette::WriteProperties(IPropertyBag& bag) const {
    auto put = [&](const char* name, const qel::Variant& v, const qel::Variant& def) {
        if (!(v == def)) bag.WriteProperty(name, v);
    };
    put("BackColor", backColor_, kButtonFace);
    put("Enabled", isEnabled(), true);
    put("BorderStyle", borderStyle_, static_cast<long>(ccEtched));
    put("ColorStyle", colorStyle_, static_cast<long>(ccInset));
    put("ColorCount", static_cast<long>(colorCount_), 48L);
    put("SelectionStyle", selectionStyle_, static_cast<long>(ccRaised));
    put("ShowTooltips", showTooltips_, true);
    // A mouse icon is a picture, which this bag does not hold; it is set in code.
    put("MousePointer", static_cast<long>(mousePointer_), 0L);
    put("AllowCustomize", allowCustomize_, true);
    put("BoxSize", static_cast<long>(boxSize_), 12L);
    put("BoxSpace", static_cast<long>(boxSpace_), 3L);
}

void ColorPalette::ReadProperties(const IPropertyBag& bag) {
    auto num = [&](const char* name, long def) {
        return qel::CheckedLong(qel::CDbl(bag.ReadProperty(name, def)));
    };
    auto flag = [&](const char* name, bool def) { return qel::CDbl(bag.ReadProperty(name, def)) != 0; };
    backColor_ = num("BackColor", kButtonFace);
    setEnabled(flag("Enabled", true));
    colorStyle_ = num("ColorStyle", ccInset);
    borderStyle_ = num("BorderStyle", ccEtched);
    long n = num("ColorCount", 48);
    if (n < 1 || n > 32767) n = 48; // a count no palette can have
    mousePointer_ = static_cast<short>(num("MousePointer", 0));
    allowCustomize_ = flag("AllowCustomize", true);
    selectionStyle_ = num("SelectionStyle", ccRaised);
    showTooltips_ = flag("ShowTooltips", true);
    ApplyCursor();
    // Colours are not stored: refill by count. A count without a predefined
    // palette keeps the standard colours as far as they go, black beyond.
    colorCount_ = static_cast<short>(n);
    FillByCount(colorCount_);
    // A stored count of 60 ends as the 48 standard colours and 12 black ones; 20 keeps the first
    // 20.
    if (colors_.size() != static_cast<std::size_t>(n)) {
        Fill(ccStandard);
        colors_.resize(qel::ToSize(n), 0);
        names_.resize(qel::ToSize(n));
        // Fill has set colorCount_ to the length of the standard list, so the stored count is put
        // back.
        colorCount_ = static_cast<short>(n);
    }
    if (userMode_ && showTooltips_) StartTimer(2000);
    // Must follow the styles, which set the minimum. Clamping before the cast makes 300 into 255;
    // the cast alone would wrap it to 44.
    BoxSize(static_cast<std::uint8_t>(std::clamp(num("BoxSize", 12), 0L, 255L)));
    BoxSpace(static_cast<std::uint8_t>(std::clamp(num("BoxSpace", 3), 0L, 255L)));
}

void ColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawColorGrid(p, width(), height(), backColor_, boxSize_, boxSpace_, selectedColor_, selectionStyle_,
                  colorStyle_, borderStyle_, colors_, 0, 0);
}

void ColorPalette::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    UserControl_MouseDown(ButtonValue(e->button()), pos.x(), pos.y());
}

void ColorPalette::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    UserControl_MouseMove(ButtonValue(e->buttons()), pos.x(), pos.y());
}

void ColorPalette::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint())) UserControl_Click();
}

void ColorPalette::mouseDoubleClickEvent(QMouseEvent*) {
    UserControl_DblClick();
}

void ColorPalette::resizeEvent(QResizeEvent*) {
    UserControl_Resize();
}

} // namespace qelSwatchbox3
