/*
 * Shows the current colour as a button face and opens a picker window from which another can be
 * chosen. Mouse and key handlers set face_ and lastButton_; a click with button 1 leads through
 * DropDown to DropDown2, which copies the settings into the window, blocks until it closes and
 * then reads the result back. standard_ holds 48 colours in rows of 8 and custom_ holds 8, with
 * white marking a free slot. The release must be handled before the click, because the click tests
 * the button stored by the release.
 */
#include "qelSwatchbox3/ColorPicker.h"

#include "qelSwatchbox3/frmPicker.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include "qel/error.h"
#include "qel/index.h"
#include "qel/msgbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>
#include <memory>

namespace qelSwatchbox3 {

using namespace mdlFunctions;

namespace {

std::string ColorKey(int index) {
    return "Colors" + std::to_string(index);
}

} // namespace

ColorPicker::ColorPicker(QWidget* parent) : QWidget(parent) {
    UseApplicationSystemColors();
    setMouseTracking(true);
    // Strong focus lets Tab reach the control; without keyboard focus the Space handling in
    // keyPressEvent would not run.
    setFocusPolicy(Qt::StrongFocus);
    LoadDefaultColors();
    // White means free: DropDown2 counts white entries to find the next slot.
    custom_.fill(kWhite);
    resize(61, 29);
}

void ColorPicker::LoadDefaultColors() {
    const std::vector<long> colors = ResourceColors(48, 48);
    // std::copy writes as many entries as it is given, so ResourceColors must not return more than
    // standard_ can hold.
    std::copy(colors.begin(), colors.end(), standard_.begin());
}

void ColorPicker::AboutBox() {
    qel::MsgBox(std::string("qelSwatchbox3\nVersion ") + QEL_SWATCHBOX_VERSION, qel::vbOKOnly,
                "About qelSwatchbox3");
}

void ColorPicker::DropDown() {
    // Below the control, aligned with its left edge; both conversions use the
    // horizontal twips-per-pixel factor.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const float left = static_cast<float>(std::lround(topLeft.x() * kTwipsPerPixel));
    // A control 29 high with its top at screen y 200 gives 229 times the factor.
    const float top =
        static_cast<float>(std::lround(topLeft.y() * kTwipsPerPixel + height() * kTwipsPerPixel));
    DropDown2(left, top);
}

void ColorPicker::DropDown2(float left, float top) {
    // this-> is needed because the local variable hides QWidget::window().
    auto window = std::make_unique<frmPicker>(this->window());
    for (int k = 0; k < 8; ++k)
        window->CustomColor(k, qel::At(custom_, k));
    for (int i = 0; i < 48; ++i)
        window->StdColor(i, qel::At(standard_, i));
    window->Default = defaultColor_;
    window->ShowDef = defaultEnabled_;
    window->ShowMore = moreEnabled_;
    window->ShowCust = customEnabled_;
    window->MoreTxt = QString::fromStdString(moreCaption_);
    window->DefTxt = QString::fromStdString(defaultCaption_);
    window->BackColor(backColor_);
    window->Selected = color_;
    window->Place(left, top);
    window->ShowModal();

    // Everything needed from the window is copied before reset() destroys it. That happens ahead
    // of the signals, so handlers run with the picker gone.
    isCustom_ = window->MoreSel;
    const long c = window->Selected;
    const bool picked = window->Picked;
    if (isCustom_ && autoUpdateCustom_) {
        // Used slots are taken to come first, so 8 - free is the first free one: with 3 used, free
        // is 5 and the colour goes to index 3. With none free, the entries move down one, the one
        // at index 0 drops out and the new colour goes to index 7.
        const auto free = std::count(custom_.begin(), custom_.end(), kWhite);
        if (free == 0) {
            std::move(custom_.begin() + 1, custom_.end(), custom_.begin());
            custom_[7] = c;
        } else {
            qel::At(custom_, 8 - free) = c;
        }
    }
    window.reset();
    // Selected started as color_, so an unchanged value emits no ColorChanged. ColorPicked follows
    // for any pick, even of the same colour.
    if (c != color_) {
        Color(c);
        emit ColorChanged();
    }
    if (picked) emit ColorPicked();
}

void ColorPicker::MoreCaption(const std::string& v) {
    moreCaption_ = v;
    emit PropertyChanged(QStringLiteral("MoreCaption"));
}

void ColorPicker::DefaultCaption(const std::string& v) {
    defaultCaption_ = v;
    emit PropertyChanged(QStringLiteral("DefaultCaption"));
}

// Loads into local lists, as a file may hold more or fewer than 48 colours. Extra ones are
// ignored; a file of 16 replaces entries 0 to 15 and leaves 16 to 47 as they were.
void ColorPicker::LoadPalette(const std::string& fileName) {
    std::vector<long> colors;
    std::vector<std::string> names;
    const short n = LoadPaletteFile(fileName, colors, names);
    for (int i = 0; i < std::min<int>(n, 48); ++i)
        qel::At(standard_, i) = qel::At(colors, i);
}

// The picker keeps no names, so 48 empty ones are passed to match the colours.
void ColorPicker::SavePalette(const std::string& fileName, long format) {
    SavePaletteFile(fileName, format, std::vector<long>(standard_.begin(), standard_.end()),
                    std::vector<std::string>(48));
}

void ColorPicker::ResetPalette() {
    LoadDefaultColors();
}

void ColorPicker::BorderStyle(short v) {
    borderStyle_ = v;
    emit PropertyChanged(QStringLiteral("BorderStyle"));
    update();
}

void ColorPicker::Appearance(short v) {
    appearance_ = v;
    emit PropertyChanged(QStringLiteral("Appearance"));
    update();
}

void ColorPicker::BackColor(long v) {
    backColor_ = v;
    emit PropertyChanged(QStringLiteral("BackColor"));
    update();
}

void ColorPicker::Color(long v) {
    color_ = v;
    emit PropertyChanged(QStringLiteral("Color"));
    update();
}

void ColorPicker::DefaultColor(long v) {
    defaultColor_ = v;
    emit PropertyChanged(QStringLiteral("DefaultColor"));
}

qel::Variant ColorPicker::CustomColors(long index) const {
    if (index < 0 || index > 7) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, kErrorSource);
    return qel::Variant(qel::At(custom_, index));
}

// Setting a slot to white makes it count as free in DropDown2.
void ColorPicker::CustomColors(long index, const qel::Variant& value) {
    if (index < 0 || index > 7) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, kErrorSource);
    qel::At(custom_, index) = qel::CheckedLong(qel::CDbl(value));
    emit PropertyChanged(QStringLiteral("CustomColors"));
}

// Only the combined index is checked: column 2 of row 5 is 2 + 8 * 5 = 42, and column 9 of row 0
// is the same entry as column 1 of row 1.
long ColorPicker::Colors(std::uint8_t col, std::uint8_t row) const {
    const int index = col + 8 * row;
    if (index > 47) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, kErrorSource);
    return qel::At(standard_, index);
}

void ColorPicker::Colors(std::uint8_t col, std::uint8_t row, long color) {
    const int index = col + 8 * row;
    if (index > 47) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, kErrorSource);
    qel::At(standard_, index) = color;
}

void ColorPicker::MoreEnabled(bool v) {
    moreEnabled_ = v;
    emit PropertyChanged(QStringLiteral("MoreEnabled"));
}

void ColorPicker::CustomEnabled(bool v) {
    customEnabled_ = v;
    emit PropertyChanged(QStringLiteral("CustomEnabled"));
}

void ColorPicker::DefaultEnabled(bool v) {
    defaultEnabled_ = v;
    emit PropertyChanged(QStringLiteral("DefaultEnabled"));
}

void ColorPicker::AutoUpdateCustom(bool v) {
    autoUpdateCustom_ = v;
    emit PropertyChanged(QStringLiteral("AutoUpdateCustom"));
}

// Stores only what differs from the defaults, with one key for each changed standard colour, such
// as "Colors5". The defaults must match those in ReadProperties. Custom colours are not stored;
// ReadProperties resets them to white.
void ColorPicker::WriteProperties(IPropertyBag& bag) const {
    auto put = [&](const std::string& name, const qel::Variant& v, const qel::Variant& def) {
        if (!(v == def)) bag.WriteProperty(name, v);
    };
    put("BorderStyle", borderStyle_, static_cast<int>(cpSingle));
    put("Appearance", appearance_, static_cast<int>(cp3D));
    put("BackColor", backColor_, kButtonFace);
    put("Color", color_, kWhite);
    put("DefaultColor", defaultColor_, kWhite);
    put("MoreEnabled", moreEnabled_, true);
    put("CustomEnabled", customEnabled_, true);
    put("DefaultEnabled", defaultEnabled_, true);
    put("AutoUpdateCustom", autoUpdateCustom_, true);
    put("MoreCaption", moreCaption_, "More...");
    put("DefaultCaption", defaultCaption_, "Default");
    const std::vector<long> defaults = ResourceColors(48, 48);
    for (int i = 0; i < 48; ++i)
        put(ColorKey(i), qel::At(standard_, i), qel::At(defaults, i));
}

// Assigns the fields directly instead of using the setters, so loading emits no PropertyChanged
// and asks for one repaint at the end.
void ColorPicker::ReadProperties(const IPropertyBag& bag) {
    auto num = [&](const std::string& name, long def) {
        return qel::CheckedLong(qel::CDbl(bag.ReadProperty(name, def)));
    };
    auto flag = [&](const char* name) { return qel::CDbl(bag.ReadProperty(name, true)) != 0; };
    auto text = [&](const char* name, const char* def) { return qel::CStr(bag.ReadProperty(name, def)); };
    borderStyle_ = static_cast<short>(num("BorderStyle", cpSingle));
    appearance_ = static_cast<short>(num("Appearance", cp3D));
    backColor_ = num("BackColor", kButtonFace);
    color_ = num("Color", kWhite);
    defaultColor_ = num("DefaultColor", kWhite);
    moreEnabled_ = flag("MoreEnabled");
    customEnabled_ = flag("CustomEnabled");
    defaultEnabled_ = flag("DefaultEnabled");
    autoUpdateCustom_ = flag("AutoUpdateCustom");
    moreCaption_ = text("MoreCaption", "More...");
    defaultCaption_ = text("DefaultCaption", "Default");
    const std::vector<long> defaults = ResourceColors(48, 48);
    for (int i = 0; i < 48; ++i)
        qel::At(standard_, i) = num(ColorKey(i), qel::At(defaults, i));
    custom_.fill(kWhite);
    update();
}

// x0 and y0 shift the colour field, separator and arrow, but not the outer frame, so a pressed
// face moves inside a fixed border.
void ColorPicker::DrawFace(QPainter& p, int x0, int y0) {
    const int W = width(), H = height();
    if (borderStyle_ == cpSingle) {
        if (appearance_ == cp3D)
            DrawEdgeRect(p, 0, 0, W, H, EDGE_RAISED, BF_RECT);
        else if (appearance_ == cp2D)
            DrawEdgeRect(p, 0, 0, W, H, EDGE_RAISED, BF_RECT | BF_MONO);
    }
    // A QRect made from two points includes both: at 61 by 29 with no shift the fill covers (4, 4)
    // to (39, 23), and the sunken edge drawn next is given (4, 4) to (41, 25).
    p.fillRect(QRect(QPoint(x0 + 4, y0 + 4), QPoint(x0 + W - 22, y0 + H - 6)), OleToQColor(color_));
    DrawEdgeRect(p, x0 + 4, y0 + 4, x0 + W - 20, y0 + H - 4, BDR_SUNKENOUTER, BF_RECT);
    DrawEdgeRect(p, x0 + W - 18, y0 + 4, x0 + W - 18, y0 + H - 4, EDGE_ETCHED, BF_LEFT);
    // The arrow: a downward triangle 7 pixels wide, centred at x0 + W - 10.
    const int cx = x0 + W - 10, cy = y0 + H / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::ButtonText));
    const QPoint tri[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
    p.drawPolygon(tri, 3);
}

void ColorPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    p.fillRect(rect(), OleToQColor(backColor_));
    switch (face_) {
    case Face::Normal:
        DrawFace(p, 0, 0);
        break;
    case Face::Hot:
        DrawFace(p, 0, 0);
        DrawEdgeRect(p, 0, 0, W, H, BDR_RAISEDINNER, BF_RECT);
        break;
    case Face::Pressed:
        DrawFace(p, 1, 1);
        // Drawn after DrawFace, so the sunken edges cover the raised frame that cp3D has already
        // drawn; cpFlat gets no outer frame from DrawFace.
        if (appearance_ == cpFlat || appearance_ == cp3D) {
            DrawEdgeRect(p, 1, 1, W - 1, H - 1, BDR_SUNKENINNER, BF_RECT | BF_FLAT);
            DrawEdgeRect(p, 0, 0, W, H, BDR_SUNKENOUTER, BF_RECT);
        }
        break;
    }
    // A picker reached by Tab shows that it has the focus (Space opens it).
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void ColorPicker::UserControl_MouseDown(int button, int, int) {
    if ((button & 1) && borderStyle_ == cpSingle) {
        face_ = Face::Pressed;
        update();
    }
}

// Inside, with button 1 up, only cpFlat turns hot. A drag outside with button 1 held matches
// neither branch, so the face stays pressed until release. Without cpSingle the face does not
// become hot or pressed here.
void ColorPicker::UserControl_MouseMove(int button, int x, int y) {
    if (Inside(x, y)) {
        captured_ = true;
        if (borderStyle_ == cpSingle && !(button & 1)) {
            if (appearance_ == cpFlat) face_ = Face::Hot;
        } else if (borderStyle_ == cpSingle && button == 1) {
            face_ = Face::Pressed;
        }
        update();
    } else if (!(button & 1)) {
        if (face_ == Face::Hot) face_ = Face::Normal;
        captured_ = false;
        update();
    }
}

// Stores the button for UserControl_Click and returns the face to normal before the picker opens,
// so the control does not look pressed while DropDown2 blocks.
void ColorPicker::UserControl_MouseUp(int button, int x, int y) {
    if (!Inside(x, y)) captured_ = false;
    lastButton_ = button;
    face_ = Face::Normal;
    update();
}

void ColorPicker::UserControl_Click() {
    if (lastButton_ == 1) DropDown();
    captured_ = true; // so that the next move away removes the hot frame
}

// Sets lastButton_ to 1 so that Space passes the test in UserControl_Click just as a release of
// button 1 does.
void ColorPicker::UserControl_KeyPress(int keyAscii) {
    if (keyAscii != 32) return;
    lastButton_ = 1;
    UserControl_Click();
}

void ColorPicker::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    UserControl_MouseDown(ButtonValue(e->button()), pos.x(), pos.y());
}

void ColorPicker::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    UserControl_MouseMove(ButtonValue(e->buttons()), pos.x(), pos.y());
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    UserControl_MouseUp(ButtonValue(e->button()), pos.x(), pos.y());
    // A release outside the control is not a click, so dragging off before letting go cancels it.
    if (rect().contains(pos)) UserControl_Click();
}

void ColorPicker::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space)
        UserControl_KeyPress(32);
    else
        QWidget::keyPressEvent(e);
}

void ColorPicker::leaveEvent(QEvent* e) {
    // Moving away with no button down: the hot frame goes.
    UserControl_MouseMove(0, -1, -1);
    QWidget::leaveEvent(e);
}

} // namespace qelSwatchbox3
