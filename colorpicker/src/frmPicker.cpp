/*
 * Runs a frameless drop-down window for picking a colour from a grid, a custom row, a default or a
 * further dialog. The caller sets colours and Show flags, then calls Place, which fits the height
 * to those flags, and ShowModal, which blocks until the window hides. The outcome is left in
 * Picked, Selected and MoreSel. Mouse positions, shifted by the frame width, go through
 * ItemFromPoint, which serves both the highlight and the choice. The mouse and keyboard are
 * grabbed meanwhile, and ReleaseAndHide gives them back.
 */
#include "qelSwatchbox3/frmPicker.h"

#include "qelSwatchbox3/Palettes.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include "qel/gui/keyboard.h"
#include "qel/index.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <vector>

namespace qelSwatchbox3 {

using namespace mdlFunctions;

namespace {

// Place rounds after subtracting: 147 pixels with every part shown, 127 with one hidden, 87 with
// all three hidden.
constexpr double kOuterHeight = 146.7; // every part shown; 20 less per hidden part
constexpr int kOuterWidth = 136;

// Empty unless SetModalDriver has set one; ShowModal then runs its own event loop.
frmPicker::ModalDriver& Driver() {
    static frmPicker::ModalDriver driver;
    return driver;
}

// Set only while ShowModal runs; the destructor clears it too, so Current cannot return a
// destroyed window.
frmPicker* g_current = nullptr;

QFont PixelFont(int pixels) {
    // Plain pixels, as the small bitmap fonts of the layout draw.
    QFont f;
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace

frmPicker::frmPicker(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      backColor_(kButtonFace) {
    setObjectName(QStringLiteral("frmPicker"));
    // The object must survive closing, because the result is read from its members afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    // Without tracking, moves would arrive only while a button is held and nothing would light up
    // on hover.
    setMouseTracking(true);
    // The keyboard goes back to the window it dropped down over as it closes,
    // also where no window manager gives it back.
    qel::gui::TakeKeyboardOnShow(*this);
    custom_.fill(0xFFFFFF);
    standard_.fill(0);
    resize(kOuterWidth, static_cast<int>(std::lround(kOuterHeight)));
}

frmPicker::~frmPicker() {
    if (g_current == this) g_current = nullptr;
    ReleaseCapture();
}

void frmPicker::CustomColor(int index, long color) {
    custom_.at(qel::ToSize(index)) = color;
}

void frmPicker::StdColor(int index, long color) {
    standard_.at(qel::ToSize(index)) = color;
}

void frmPicker::BackColor(long color) {
    backColor_ = color;
    update();
}

// Takes coordinates inside the frame. Grid columns come out as 0 to 7 and rows as 0 to 4: x = 40,
// y = t + 20 is column 2, row 1.
frmPicker::Hit frmPicker::ItemFromPoint(int x, int y) const {
    Hit h;
    const int t = T(), m = M();
    if (x < 2 || x > 128) return h;
    if (ShowDef && y >= 2 && y <= 16) {
        h.item = Item::Default;
    } else if (y >= t && y <= t + 79) {
        h.item = Item::Grid;
        h.column = (x - 2) / 16;
        h.row = (y - t) / 16;
    } else if (ShowCust && y >= t + 84 && y <= t + 103) {
        // Slot ranges as laid out: 2-16, 18-32, 34-48, 50-64, then 68-82 ... 116-130.
        static constexpr int lo[8] = {2, 18, 34, 50, 68, 84, 100, 116};
        for (int k = 0; k < 8; ++k) {
            // The ranges leave gaps, so x = 17 belongs to no slot and the item stays None.
            if (x >= lo[k] && x <= lo[k] + 14) {
                h.item = Item::Custom;
                h.slot = k;
            }
        }
    } else if (ShowMore && y >= m + 4 && y <= m + 19) {
        h.item = Item::More;
    }
    return h;
}

void frmPicker::Place(double leftTwips, double topTwips) {
    int hidden = (ShowDef ? 0 : 1) + (ShowCust ? 0 : 1) + (ShowMore ? 0 : 1);
    const int h = static_cast<int>(std::lround(kOuterHeight - 20.0 * hidden));
    int left = static_cast<int>(std::lround(leftTwips / kTwipsPerPixel));
    int top = static_cast<int>(std::lround(topTwips / kTwipsPerPixel));
    resize(kOuterWidth, h);
    // No screen is found for a point outside all of them; the primary one is used then.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->geometry();
        // QRect::right() is the last column inside, hence the + 1. On a screen 1920 wide starting
        // at 0, a left of 1850 moves to 1784.
        if (left + kOuterWidth > s.right() + 1) left = s.right() + 1 - kOuterWidth;
        if (top + h > s.bottom() + 1) top = s.bottom() + 1 - h;
        // The left and top edges are applied last, so on a screen smaller than the window its
        // upper left corner stays visible.
        left = std::max(left, s.left());
        top = std::max(top, s.top());
    }
    move(left, top);
}

// The keyboard too, so that Esc reaches the window whichever one has the
// focus. Asked again, the grabs are asked of the display again.
void frmPicker::TakeCapture() {
    if (!isVisible()) return;
    grabMouse();
    grabKeyboard();
}

void frmPicker::ReleaseCapture() {
    // Releases only a grab this window holds, so repeated calls do no harm and another widget's
    // grab is left alone.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    if (QWidget::keyboardGrabber() == this) releaseKeyboard();
}

void frmPicker::ReleaseAndHide() {
    ReleaseCapture();
    hide();
}

void frmPicker::ShowModal() {
    // Clears the last run's outcome. Selected keeps its old value, so Picked must be tested first.
    MoreSel = false;
    Picked = false;
    g_current = this;
    show();
    raise();
    if (Driver()) {
        Driver()(*this);
        // A driver may return with the window still open; it is closed here so that both paths end
        // hidden.
        if (isVisible()) ReleaseAndHide();
    } else {
        TakeCapture();
        // A window manager maps the window some time after show(), and a
        // display refuses to grab for a window not yet mapped: the capture is
        // taken again as the window shows.
        QWindow* shown = windowHandle();
        shown->installEventFilter(this);
        QEventLoop loop;
        connect(this, &frmPicker::Hidden, &loop, &QEventLoop::quit);
        // The window may already be hidden by now; its Hidden signal would then have passed, and
        // the loop would wait for ever.
        if (isVisible()) loop.exec();
        shown->removeEventFilter(this);
    }
    g_current = nullptr;
}

frmPicker::ModalDriver frmPicker::SetModalDriver(ModalDriver driver) {
    ModalDriver previous = std::move(Driver());
    // The old driver has been moved out above and is returned, so the caller can put it back.
    Driver() = std::move(driver);
    return previous;
}

frmPicker* frmPicker::Current() {
    return g_current;
}

void frmPicker::Form_MouseMove(int /*button*/, int x, int y) {
    // The grab delivers positions from outside the window too, so they can be negative or beyond
    // its size.
    MouseInside = x >= 0 && x <= ScaleWidth() && y >= 0 && y <= ScaleHeight();
    const Hit hit = ItemFromPoint(x, y);
    if (hit.item == HoverItem.item && hit.item != Item::Grid) return;
    HoverItem = hit;
    update();
}

void frmPicker::Form_MouseUp(int /*button*/, int x, int y) {
    MouseInside = x >= 0 && x <= ScaleWidth() && y >= 0 && y <= ScaleHeight();
    // A release outside closes the window without a choice; Picked stays false.
    if (!MouseInside) {
        ReleaseAndHide();
        return;
    }
    const Hit hit = ItemFromPoint(x, y);
    switch (hit.item) {
    case Item::Default:
        Selected = Default;
        Picked = true;
        ReleaseAndHide();
        break;
    case Item::Custom:
        Selected = qel::At(custom_, hit.slot);
        Picked = true;
        ReleaseAndHide();
        break;
    case Item::Grid:
        // Eight colours to a row: column 2 in row 1 is index 2 + 8 * 1 = 10.
        Selected = qel::At(standard_, hit.column + 8 * hit.row);
        Picked = true;
        ReleaseAndHide();
        break;
    case Item::More: {
        // Set before the dialog opens: it keeps the entry lit and stops eventFilter from grabbing
        // the input the dialog needs.
        MoreDialogOpen = true;
        update();
        ReleaseCapture(); // the dialog needs the mouse and the keyboard
        const long c = ChooseColorDialog(this);
        MoreDialogOpen = false;
        // -1 stands for no choice; the picker then stays open and takes the capture back.
        if (c != -1) {
            Selected = c;
            Picked = true;
            MoreSel = true;
            // MoreSel stays true only for a colour found neither in the grid nor in the first four
            // custom slots.
            for (long s : standard_)
                if (s == c) MoreSel = false;
            for (int k = 0; k < 4; ++k)
                if (qel::At(custom_, k) == c) MoreSel = false;
            ReleaseAndHide();
        } else {
            update();
            TakeCapture();
        }
        break;
    }
    case Item::None:
        // A release between the items chooses nothing and leaves the window open, still holding
        // the capture.
        TakeCapture();
        break;
    }
}

void frmPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), OleToQColor(backColor_));
    DrawEdgeRect(p, 0, 0, width(), height(), EDGE_RAISED, BF_RECT);
    // Drawing now uses the same origin as ItemFromPoint; the mouse handlers subtract kFrame to
    // match.
    p.translate(kFrame, kFrame);
    p.setClipRect(0, 0, ScaleWidth(), ScaleHeight());
    const int t = T(), m = M();
    const QColor buttonText = OleToQColor(OleColor(0x80000012));
    if (ShowDef) {
        p.fillRect(QRect(QPoint(2, 2), QPoint(126, 14)), OleToQColor(Default));
        DrawEdgeRect(p, 2, 2, 128, 16, BDR_SUNKENOUTER, BF_RECT);
        const long rgb = TranslateOleColor(Default);
        // No byte can borrow from the next, since none exceeds 255: 0x0080FF gives 0xFF7F00.
        p.setPen(RgbToQColor(0xFFFFFF - rgb)); // each component 255 less
        p.setFont(PixelFont(9));
        p.drawText(QRect(2, 3, 126, 12), Qt::AlignHCenter | Qt::AlignVCenter, DefTxt);
    }
    const std::vector<long> standard(standard_.begin(), standard_.end());
    DrawColorGrid(p, 130, 86, backColor_, 13, 3, -1, ccInset, ccInset, ccNone, standard, -2, t - 4);
    DrawEdgeRect(p, 2, t - 4, 128, t - 4, EDGE_ETCHED, BF_TOP);
    if (ShowCust) {
        const std::vector<long> custom(custom_.begin(), custom_.end());
        DrawColorGrid(p, 130, 20, backColor_, 13, 3, -1, ccInset, ccInset, ccNone, custom, -2, t + 84);
        DrawEdgeRect(p, 2, t + 84, 128, t + 84, EDGE_ETCHED, BF_TOP);
    }
    if (ShowMore) {
        DrawEdgeRect(p, 2, m, 128, m, EDGE_ETCHED, BF_TOP);
        const bool lit = MoreDialogOpen || HoverItem.item == Item::More;
        if (lit) p.fillRect(QRect(QPoint(1, m + 4), QPoint(128, m + 19)), OleToQColor(OleColor(0x8000000D)));
        p.setPen(lit ? OleToQColor(OleColor(0x8000000E)) : buttonText);
        p.setFont(PixelFont(11));
        p.drawText(QRect(1, m + 4, 127, 15), Qt::AlignHCenter | Qt::AlignVCenter, MoreTxt);
    }
    // The hover highlight.
    switch (HoverItem.item) {
    case Item::Default:
        DrawEdgeRect(p, 1, 1, 129, 17, EDGE_RAISED, BF_RECT | BF_MONO);
        break;
    case Item::Grid: {
        const int c = HoverItem.column, r = HoverItem.row;
        // Outlines one cell of the 16-pixel grid: column 2, row 1 gives x from 33 to 49 and y from
        // t + 15 to t + 31.
        DrawEdgeRect(p, 16 * c + 1, t + 16 * r - 1, 16 * c + 17, t + 16 * r + 15, EDGE_RAISED,
                     BF_RECT | BF_MONO);
        break;
    }
    case Item::Custom: {
        const int k = HoverItem.slot;
        DrawEdgeRect(p, 16 * k + 1, t + 87, 16 * k + 17, t + 103, EDGE_RAISED, BF_RECT | BF_MONO);
        break;
    }
    default:
        break;
    }
}

void frmPicker::mousePressEvent(QMouseEvent*) {
    // Nothing happens on a press; the release decides.
}

void frmPicker::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    Form_MouseMove(ButtonValue(e->buttons()), pos.x() - kFrame, pos.y() - kFrame);
}

void frmPicker::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    Form_MouseUp(ButtonValue(e->button()), pos.x() - kFrame, pos.y() - kFrame);
}

void frmPicker::keyPressEvent(QKeyEvent* e) {
    // Esc alone closes it, without a choice: a window no key leaves traps a
    // keyboard user.
    if (e->key() == Qt::Key_Escape) ReleaseAndHide();
}

bool frmPicker::eventFilter(QObject* watched, QEvent* e) {
    // While the further dialog is open an expose must not take the capture, or the dialog would
    // lose its input.
    if (watched == windowHandle() && e->type() == QEvent::Expose && !MoreDialogOpen) TakeCapture();
    return QWidget::eventFilter(watched, e);
}

void frmPicker::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Ends the loop in ShowModal however the window came to be hidden, not only through
    // ReleaseAndHide.
    emit Hidden();
}

} // namespace qelSwatchbox3
