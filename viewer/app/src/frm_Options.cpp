/*
 * Fills a dialog from the viewer's settings, checks what the user types and, on Apply, writes the
 * result to the settings and the store and asks for a redraw. The constructor builds and connects
 * the controls without values; Form_Load has to follow, and the values it sets run the same
 * handlers as the user's own changes. One event filter serves the focus events and finds a
 * widget's action in two maps. Leaving a box and pressing Apply share their number checks, and the
 * checking_ flag keeps one check's message from starting another check.
 */
#include "qelShapeview/app/frm_Options.h"

#include "qelShapeview/app/DensityPlot.h"
#include "qelShapeview/app/m_Interface.h"
#include "qelShapeview/shapeview_model.h"

#include "common/CAppSettings.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "common/format.h"
#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/msgbox.h"
#include "qel/variant.h"
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include "boxes.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace qelShapeview {

namespace {

using boxes::text;

constexpr const char* kTitle = "Shapeview";
constexpr long kInvalidPropertyValue = 380;

QLabel* label(const char* caption, QWidget* parent, int x, int y, int w = 150) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

} // namespace

// The controls are children of the dialog or of its frames, so Qt deletes them with it. Signals
// are connected at the end, after the controls have their ranges and modes, so no handler runs
// during construction.
frm_Options::frm_Options(ViewerSettings& settings, qelcommon::CAppSettings& store,
                         const PlotGeometry& geometry, std::function<void()> redraw, QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), geometry_(geometry), redraw_(std::move(redraw)) {
    setObjectName("frm_Options");
    setWindowTitle("Options");
    setFont(QFont("Tahoma", 8));
    setFixedSize(520, 300);

    qelFrame_Colors = new qel::gui::qelFrameControl(" Graph ", this);
    qelFrame_Colors->setGeometry(8, 8, 250, 200);
    auto picker = [&](const char* caption, int y) {
        label(caption, qelFrame_Colors, 12, y + 4, 150);
        auto* cp = new qelSwatchbox3::ColorPicker(qelFrame_Colors);
        cp->setGeometry(170, y, 64, 24);
        return cp;
    };
    cp_Background = picker("Background Color", 24);
    cp_InSpec = picker("In-Specification Color", 56);
    cp_OutSpec = picker("Out-of-Specification Color", 88);
    // The box and the bar come in as references to the member pointers, so one helper can create
    // both pairs.
    auto ticks = [&](const char* caption, int y, QLineEdit*& box, QScrollBar*& spin) {
        label(caption, qelFrame_Colors, 12, y + 2, 150);
        box = new QLineEdit(qelFrame_Colors);
        box->setGeometry(170, y, 44, 22);
        spin = new QScrollBar(Qt::Vertical, qelFrame_Colors);
        spin->setGeometry(215, y, 16, 22);
        // Raises the bar's value from 0 to 1. As nothing is connected yet, the tick box stays
        // empty until Form_Load.
        spin->setRange(1, 10);
        spin->setInvertedControls(true); // the upper arrow raises the count
        spin->setInvertedAppearance(true);
    };
    ticks("Number of X Ticks:", 126, tb_XTicks, sb_XTicks);
    ticks("Number of Y Ticks:", 158, tb_YTicks, sb_YTicks);
    ColorPalette1 = new qelSwatchbox3::ColorPalette(qelFrame_Colors);
    ColorPalette1->hide();

    qelFrame_Calculations = new qel::gui::qelFrameControl(" Calculation Format ", this);
    qelFrame_Calculations->setGeometry(266, 8, 246, 110);
    ob_Decimal = new QRadioButton("Decimal", qelFrame_Calculations);
    ob_Decimal->setGeometry(12, 22, 100, 22);
    ob_Scientific = new QRadioButton("Scientific", qelFrame_Calculations);
    ob_Scientific->setGeometry(120, 22, 110, 22);
    label("Decimal Places to Display:", qelFrame_Calculations, 12, 60, 150);
    dd_Decimal = new QComboBox(qelFrame_Calculations);
    dd_Decimal->setEditable(true);
    // Typed text does not become a new entry. The list therefore keeps its entries 0 to 6, and an
    // entry's index stays equal to its number of decimal places.
    dd_Decimal->setInsertPolicy(QComboBox::NoInsert);
    dd_Decimal->setGeometry(170, 58, 60, 22);

    qelFrame_DispRange = new qel::gui::qelFrameControl(" Display Range ", this);
    qelFrame_DispRange->setGeometry(266, 124, 246, 128);
    ob_StDev = new QRadioButton("Standard Deviations:", qelFrame_DispRange);
    ob_StDev->setGeometry(12, 22, 150, 22);
    tb_NumStDev = new QLineEdit(qelFrame_DispRange);
    tb_NumStDev->setGeometry(170, 22, 60, 22);
    ob_Endpoints = new QRadioButton("Fixed Endpoints:", qelFrame_DispRange);
    ob_Endpoints->setGeometry(12, 54, 150, 22);
    // Boxes wide enough for an end point in six decimal places.
    label("Min:", qelFrame_DispRange, 26, 88, 28);
    tb_XMin = new QLineEdit(qelFrame_DispRange);
    tb_XMin->setGeometry(54, 86, 72, 22);
    label("Max:", qelFrame_DispRange, 132, 88, 26);
    tb_XMax = new QLineEdit(qelFrame_DispRange);
    tb_XMax->setGeometry(158, 86, 72, 22);

    but_Apply = new QPushButton("Apply", this);
    but_Apply->setGeometry(340, 262, 80, 28);
    but_Cancel = new QPushButton("Cancel", this);
    but_Cancel->setGeometry(430, 262, 80, 28);

    // The object names equal the member names, which lets findChild reach a control from outside.
    // A new control needs an entry here to be found that way.
    const std::pair<QWidget*, const char*> names[] = {{qelFrame_Colors, "qelFrame_Colors"},
                                                      {qelFrame_Calculations, "qelFrame_Calculations"},
                                                      {qelFrame_DispRange, "qelFrame_DispRange"},
                                                      {cp_Background, "cp_Background"},
                                                      {cp_InSpec, "cp_InSpec"},
                                                      {cp_OutSpec, "cp_OutSpec"},
                                                      {ColorPalette1, "ColorPalette1"},
                                                      {tb_XTicks, "tb_XTicks"},
                                                      {tb_YTicks, "tb_YTicks"},
                                                      {sb_XTicks, "sb_XTicks"},
                                                      {sb_YTicks, "sb_YTicks"},
                                                      {ob_Decimal, "ob_Decimal"},
                                                      {ob_Scientific, "ob_Scientific"},
                                                      {dd_Decimal, "dd_Decimal"},
                                                      {ob_StDev, "ob_StDev"},
                                                      {ob_Endpoints, "ob_Endpoints"},
                                                      {tb_NumStDev, "tb_NumStDev"},
                                                      {tb_XMin, "tb_XMin"},
                                                      {tb_XMax, "tb_XMax"},
                                                      {but_Apply, "but_Apply"},
                                                      {but_Cancel, "but_Cancel"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);

    connect(but_Apply, &QPushButton::clicked, this, [this] { but_Apply_Click(); });
    connect(but_Cancel, &QPushButton::clicked, this, [this] { but_Cancel_Click(); });
    connect(cp_Background, &qelSwatchbox3::ColorPicker::ColorChanged, this,
            [this] { cp_Background_ColorChanged(); });
    connect(cp_InSpec, &qelSwatchbox3::ColorPicker::ColorChanged, this, [this] { cp_InSpec_ColorChanged(); });
    connect(cp_OutSpec, &qelSwatchbox3::ColorPicker::ColorChanged, this,
            [this] { cp_OutSpec_ColorChanged(); });
    // Picking an entry changes both the index and the text, so both handlers run; typing reaches
    // the dialog through the text signal. The two do the same work, and running it twice gives the
    // same boxes.
    connect(dd_Decimal, &QComboBox::currentIndexChanged, this, [this](int) { dd_Decimal_Click(); });
    connect(dd_Decimal, &QComboBox::editTextChanged, this, [this](const QString&) { dd_Decimal_Change(); });
    // A switch within a pair toggles two buttons, one off and one on; the test lets just the newly
    // chosen one act. Radio buttons exclude each other within one parent, so the format pair and
    // the range pair stay independent because they sit in different frames.
    connect(ob_Decimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_Decimal_Click();
    });
    connect(ob_Scientific, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_Scientific_Click();
    });
    connect(ob_StDev, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_StDev_Click();
    });
    connect(ob_Endpoints, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_Endpoints_Click();
    });
    connect(sb_XTicks, &QScrollBar::valueChanged, this, [this](int) { sb_XTicks_Change(); });
    connect(sb_YTicks, &QScrollBar::valueChanged, this, [this](int) { sb_YTicks_Change(); });
    // Reacts to text set by the program as well as to typing, so filling a box also enables Apply.
    for (QLineEdit* box : {tb_XTicks, tb_YTicks, tb_NumStDev, tb_XMin, tb_XMax})
        connect(box, &QLineEdit::textChanged, this, [this](const QString&) { enableApply(); });

    for (QWidget* w : std::initializer_list<QWidget*>{cp_Background, cp_InSpec, cp_OutSpec})
        focusIn_[w] = [this] { focusFrame(qelFrame_Colors); };
    for (QWidget* w : std::initializer_list<QWidget*>{dd_Decimal, ob_Decimal, ob_Scientific})
        focusIn_[w] = [this] { focusFrame(qelFrame_Calculations); };
    for (QWidget* w : std::initializer_list<QWidget*>{ob_StDev, ob_Endpoints})
        focusIn_[w] = [this] { focusFrame(qelFrame_DispRange); };
    // The box is captured by value, as the loop variable is gone by the time the action runs.
    for (QLineEdit* box : {tb_NumStDev, tb_XMin, tb_XMax})
        focusIn_[box] = [this, box] { focusFrame(qelFrame_DispRange, box); };
    focusOut_[tb_XTicks] = [this] { tb_XTicks_LostFocus(); };
    focusOut_[tb_YTicks] = [this] { tb_YTicks_LostFocus(); };
    focusOut_[tb_NumStDev] = [this] { tb_NumStDev_LostFocus(); };
    focusOut_[tb_XMin] = [this] { tb_XMin_LostFocus(); };
    focusOut_[tb_XMax] = [this] { tb_XMax_LostFocus(); };
    // The range boxes are in both maps and get the filter installed twice. Qt moves a filter that
    // is already there instead of adding it again, so an event still reaches it once.
    for (auto& [w, f] : focusIn_)
        w->installEventFilter(this);
    for (auto& [w, f] : focusOut_)
        w->installEventFilter(this);
}

// The action runs before the widget has handled the event, because a filter comes first; the event
// then goes on to the base class. While checking_ is set, focus-out actions are skipped but
// focus-in actions still run.
bool frm_Options::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto it = focusIn_.find(watched); it != focusIn_.end()) it->second();
    } else if (event->type() == QEvent::FocusOut && !checking_) {
        // Focus taken by a window of its own (a message box) is not the user leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (auto it = focusOut_.find(watched); it != focusOut_.end()) it->second();
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Options::Form_Load() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Options", "Form_Load"), [&] {
            {
                // Clearing and refilling would otherwise report index and text changes for a
                // half-built list. The index is put at -1 before the block ends, so that choosing
                // entry 0 below counts as a change and not as the state left by the first addItem.
                const QSignalBlocker block(dd_Decimal);
                dd_Decimal->clear();
                for (int i = 0; i <= 6; ++i)
                    dd_Decimal->addItem(QString::number(i));
                dd_Decimal->setCurrentIndex(-1);
            }
            // -1 is what Apply stores when the text matches no entry, so it is accepted here and
            // loads as no selection. A stored 7 has no entry and raises the error before it is
            // used as an index.
            if (settings_.AppDecPlaces < -1 || settings_.AppDecPlaces > 6)
                qel::Raise(kInvalidPropertyValue, "Shapeview", "Invalid property value");
            dd_Decimal->setCurrentIndex(settings_.AppDecPlaces);
            tb_NumStDev->setText(QString::fromStdString(qel::NumberToString(settings_.AppNumStDev)));
            but_Apply->setEnabled(false);
            tb_XTicks->setText(QString::number(settings_.AppXTicks));
            tb_YTicks->setText(QString::number(settings_.AppYTicks));
            // Has to follow the choice of decimal places for two reasons: the numbers are
            // formatted with that choice, and its change handler has just filled these boxes with
            // the plot's current limits, which the stored limits now replace.
            ShowDisplayRange(settings_.AppXMin, settings_.AppXMax);
            // The spin controls run from 1 to 10; a stored count above that stays in its box.
            sb_XTicks->setValue(settings_.AppXTicks);
            sb_YTicks->setValue(settings_.AppYTicks);
            // Written a second time because the bars' handlers overwrite the boxes. A stored 15 is
            // cut to 10 by the bar, whose handler writes 10, and this line puts 15 back.
            tb_XTicks->setText(QString::number(settings_.AppXTicks));
            tb_YTicks->setText(QString::number(settings_.AppYTicks));
            if (settings_.AppDisplay != 0)
                ob_Scientific->setChecked(true);
            else
                ob_Decimal->setChecked(true);
            // Checking a button runs its handler, which enables the boxes of that mode and
            // disables the others. A mode other than 0 or 1 leaves both buttons as they were.
            if (settings_.AppRangeMode == 0)
                ob_StDev->setChecked(true);
            else if (settings_.AppRangeMode == 1)
                ob_Endpoints->setChecked(true);
            ColorPalette1->FillWith(qelSwatchbox3::ccExcel);
            ColorPalette1->hide();
            for (std::uint8_t row = 0; row <= 4; ++row)
                for (std::uint8_t col = 0; col <= 7; ++col) {
                    // Five rows of eight colours, 40 in all, numbered row by row: row 2, column 3
                    // is colour 19, and the last is 4 * 8 + 7 = 39. The pickers take the column
                    // before the row.
                    const long c = ColorPalette1->Colors(static_cast<std::uint8_t>(row * 8 + col));
                    for (auto* cp : {cp_Background, cp_InSpec, cp_OutSpec})
                        cp->Colors(col, row, c);
                }
            struct PickerSetup {
                qelSwatchbox3::ColorPicker* picker;
                const char* tip;
                long defaultColor;
                long color;
            };
            // The defaults are written with red in the low byte, as OleColor reads colours: white,
            // then blue for 0xFF0000 and red for 0xFF.
            for (const PickerSetup& s :
                 {PickerSetup{cp_Background, "Select Background Color", 0xFFFFFF, settings_.AppBackColor},
                  PickerSetup{cp_InSpec, "Select In Specification Color", 0xFF0000, settings_.AppInSpecColor},
                  PickerSetup{cp_OutSpec, "Select Out of Specification Color", 0xFF,
                              settings_.AppOutSpecColor}}) {
                s.picker->MoreEnabled(false);
                s.picker->CustomEnabled(false);
                s.picker->setToolTip(s.tip);
                s.picker->DefaultColor(s.defaultColor);
                s.picker->Color(s.color);
            }
        });
}

// Searches for the text instead of asking for the current index, because typing changes the text
// without having to move the index. The text 3 gives 3; 7 or 03 matches no entry and gives -1,
// which callers must expect.
int frm_Options::DecimalIndex() const {
    return dd_Decimal->findText(dd_Decimal->currentText(), Qt::MatchExactly);
}

void frm_Options::enableApply() {
    but_Apply->setEnabled(true);
}

// The search goes through the whole dialog, so a frame added later is covered too.
void frm_Options::NoFrameFocus() {
    for (auto* frame : findChildren<qel::gui::qelFrameControl*>())
        frame->Focus(false);
}

// The other frames are cleared first so that one frame at most shows the focus. A null box means
// there is no text to select.
void frm_Options::focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Options", "Focus"), [&] {
        NoFrameFocus();
        frame->Focus(true);
        if (select) select->selectAll();
    });
}

// Takes the limits of the plot as it stands, not those in the settings. Limits typed but not yet
// applied are replaced when the decimal places change.
void frm_Options::rangeBoxes() {
    ShowDisplayRange(geometry_.XMin, geometry_.XMax);
}

// In the decimal places of the dialog's list, as the limit boxes show a
// dragged limit; a number longer than its box shows its leading digits.
void frm_Options::ShowDisplayRange(double xmin, double xmax) {
    for (const auto& [box, x] : {std::pair{tb_XMin, xmin}, std::pair{tb_XMax, xmax}}) {
        box->setText(QString::fromStdString(ShownNumber(x, DecimalIndex(), 0)));
        // Setting the text leaves the cursor at the end, which would scroll a long number to its
        // last digits. Going home without selecting brings the first digits into view.
        box->home(false);
    }
}

// A combo box sends no change signal when it is given the index it already has. The handler is
// then called directly, so choosing 2 while 2 is current still rewrites the range boxes and
// enables Apply.
void frm_Options::SelectDecimalPlaces(int index) {
    if (dd_Decimal->currentIndex() == index)
        dd_Decimal_Click();
    else
        dd_Decimal->setCurrentIndex(index);
}

// Values are stored as text, so callers convert numbers first.
void frm_Options::save(const char* name, const std::string& text) {
    store_.SaveSetting(kSettingsSection, name, qel::Variant(text));
}

void frm_Options::cp_Background_ColorChanged() {
    enableApply();
}
void frm_Options::cp_InSpec_ColorChanged() {
    enableApply();
}
void frm_Options::cp_OutSpec_ColorChanged() {
    enableApply();
}

// The text has already changed when this runs, so DecimalIndex, used while the range boxes are
// rewritten, sees the new choice.
void frm_Options::dd_Decimal_Change() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Options", "dd_Decimal_Change"), [&] {
                           enableApply();
                           rangeBoxes();
                       });
}

void frm_Options::dd_Decimal_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Options", "dd_Decimal_Click"), [&] {
                           enableApply();
                           rangeBoxes();
                       });
}

void frm_Options::ob_Decimal_Click() {
    enableApply();
}
void frm_Options::ob_Scientific_Click() {
    enableApply();
}

// Disabled boxes keep their text, so switching back shows the earlier entry. Apply checks and
// reads just the boxes of the chosen mode.
void frm_Options::ob_StDev_Click() {
    enableApply();
    tb_NumStDev->setEnabled(true);
    tb_XMin->setEnabled(false);
    tb_XMax->setEnabled(false);
}

void frm_Options::ob_Endpoints_Click() {
    enableApply();
    tb_NumStDev->setEnabled(false);
    tb_XMin->setEnabled(true);
    tb_XMax->setEnabled(true);
}

// The link runs from the bar to the box; text typed in the box does not move the bar. With the bar
// at 4 and 25 typed, the upper arrow writes 5.
void frm_Options::sb_XTicks_Change() {
    tb_XTicks->setText(QString::number(sb_XTicks->value()));
    // The bars have no entry in the focus maps, so the frame is marked here.
    NoFrameFocus();
    qelFrame_Colors->Focus(true);
}

void frm_Options::sb_YTicks_Change() {
    tb_YTicks->setText(QString::number(sb_YTicks->value()));
    NoFrameFocus();
    qelFrame_Colors->Focus(true);
}

void frm_Options::refuse(QLineEdit* box, const char* message) {
    // Set before the message opens and lowered after the focus is back. Giving the focus to this
    // box can take it from another one, and without the flag that box would be checked in turn and
    // could open a second message on top of the first.
    checking_ = true;
    qel::MsgBox(message, qel::vbInformation | qel::vbOKOnly, kTitle);
    box->setFocus();
    box->selectAll();
    checking_ = false;
}

namespace {
// The whole number of a tick box (halves to even), when it is at least 1 and
// fits the 16-bit count it is kept in.
std::optional<double> tickCount(double v) {
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The limits apply after
    // rounding: 0.6 passes as 1, 0.5 becomes 0 and is refused, and 32767.4 passes as 32767.
    const double n = std::nearbyint(v);
    if (n >= 1 && n <= 32767) return n;
    return std::nullopt;
}
// The value is not changed, so 0.5 stays 0.5; zero is refused.
std::optional<double> positive(double v) {
    return v > 0 ? std::optional<double>(v) : std::nullopt;
}
// Gives the limit boxes a check of the same form as the others. Being readable as a number is then
// the whole condition, and negative limits pass.
std::optional<double> any(double v) {
    return v;
}
// The box's number as its check takes it; nothing for a text that is no
// number or a number the check refuses.
std::optional<double> acceptedNumber(const QLineEdit* box, std::optional<double> (*acceptable)(double)) {
    const std::optional<double> v = qel::ParseNumber(text(box));
    return v ? acceptable(*v) : std::nullopt;
}
} // namespace

// A box that is left: an accepted number is written back in its plain form;
// anything else is refused and the box keeps the focus.
void frm_Options::checkNumber(QLineEdit* box, std::optional<double> (*acceptable)(double),
                              const char* message, const char* procedure) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Options", procedure),
                       [&] {
                           // The checked value, not the typed one, goes back into the box: 2.6 in
                           // a tick box is rewritten as 3.
                           const std::optional<double> v = acceptedNumber(box, acceptable);
                           if (v)
                               box->setText(QString::fromStdString(qel::NumberToString(*v)));
                           else
                               refuse(box, message);
                       });
}

namespace {
// Shared by the check on leaving a box and the check before Apply, so both refuse with the same
// words.
constexpr const char* kXTicksMessage = "Number of X Ticks must be an integer greater or equal to one.";
constexpr const char* kYTicksMessage = "Number of Y Ticks must be an integer greater or equal to one.";
constexpr const char* kNumStDevMessage = "Number of standard deviations must greater than zero.";
constexpr const char* kXMinMessage = "Display range minimum must be a number.";
constexpr const char* kXMaxMessage = "Display range maximum must be a number.";
} // namespace

void frm_Options::tb_XTicks_LostFocus() {
    checkNumber(tb_XTicks, tickCount, kXTicksMessage, "tb_XTicks_LostFocus");
}

void frm_Options::tb_YTicks_LostFocus() {
    checkNumber(tb_YTicks, tickCount, kYTicksMessage, "tb_YTicks_LostFocus");
}

void frm_Options::tb_NumStDev_LostFocus() {
    checkNumber(tb_NumStDev, positive, kNumStDevMessage, "tb_NumStDev_LostFocus");
}

void frm_Options::tb_XMin_LostFocus() {
    checkNumber(tb_XMin, any, kXMinMessage, "tb_XMin_LostFocus");
}

void frm_Options::tb_XMax_LostFocus() {
    checkNumber(tb_XMax, any, kXMaxMessage, "tb_XMax_LostFocus");
}

// Apply checks every box it is about to use as leaving it would, since Apply
// can be reached without leaving the box (Enter, an access key, a click that
// the box's own message interrupted): the first refused box gets its message
// and the focus, and nothing is applied.
bool frm_Options::boxesAcceptable() {
    const struct {
        QLineEdit* box;
        std::optional<double> (*acceptable)(double);
        const char* message;
        bool used;
    } boxes[] = {{tb_XTicks, tickCount, kXTicksMessage, true},
                 {tb_YTicks, tickCount, kYTicksMessage, true},
                 {tb_NumStDev, positive, kNumStDevMessage, ob_StDev->isChecked()},
                 {tb_XMin, any, kXMinMessage, ob_Endpoints->isChecked()},
                 {tb_XMax, any, kXMaxMessage, ob_Endpoints->isChecked()}};
    for (const auto& b : boxes) {
        // A box of the range mode that is not chosen may hold unreadable text; it is disabled, so
        // the user could not correct it there.
        if (!b.used) continue;
        // The accepted value is tested and dropped. Unlike leaving a box, this writes nothing
        // back, so a tick box may still read 2.6 when Apply converts it.
        if (!acceptedNumber(b.box, b.acceptable)) {
            refuse(b.box, b.message);
            return false;
        }
    }
    return true;
}

// The checks stand before the first assignment, so a refusal leaves settings and store as they
// were. After that, each setting is assigned and then saved from its new value, which keeps the
// two in step.
void frm_Options::but_Apply_Click() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Options", "but_Apply_Click"), [&] {
            if (!boxesAcceptable()) return;
            const auto number = [](const QLineEdit* box) { return qel::CDbl(qel::Variant(text(box))); };
            // The mode is tested first, so the limits are not converted under standard deviations,
            // where their boxes have not been checked. Equal limits pass.
            if (ob_Endpoints->isChecked() && number(tb_XMax) < number(tb_XMin)) {
                qel::MsgBox("Display range minimum must be less than or equal to the display range maximum.\n"
                            "Please change the either the minimum or maximum value.",
                            qel::vbInformation | qel::vbOKOnly, kTitle);
                return;
            }
            settings_.AppBackColor = cp_Background->Color();
            save("AppBackColor", std::to_string(settings_.AppBackColor));
            settings_.AppInSpecColor = cp_InSpec->Color();
            save("AppInSpecColor", std::to_string(settings_.AppInSpecColor));
            settings_.AppOutSpecColor = cp_OutSpec->Color();
            save("AppOutSpecColor", std::to_string(settings_.AppOutSpecColor));
            settings_.AppXTicks = static_cast<std::int16_t>(qel::CheckedInt(number(tb_XTicks)));
            save("AppXTicks", std::to_string(settings_.AppXTicks));
            settings_.AppYTicks = static_cast<std::int16_t>(qel::CheckedInt(number(tb_YTicks)));
            save("AppYTicks", std::to_string(settings_.AppYTicks));
            // Stores -1 for a text outside the list, a value Form_Load accepts.
            settings_.AppDecPlaces = static_cast<std::int16_t>(DecimalIndex());
            save("AppDecPlaces", std::to_string(settings_.AppDecPlaces));
            // Updates the numbers of the chosen mode alone; those of the other mode keep their
            // stored values for a later switch.
            if (ob_StDev->isChecked()) {
                settings_.AppXRange = 0;
                save("AppXRange", "0");
                settings_.AppNumStDev = number(tb_NumStDev);
                save("AppNumStDev", qel::NumberToString(settings_.AppNumStDev));
            } else if (ob_Endpoints->isChecked()) {
                settings_.AppXRange = 1;
                save("AppXRange", "1");
                settings_.AppXMin = number(tb_XMin);
                save("AppXMin", qel::NumberToString(settings_.AppXMin));
                settings_.AppXMax = number(tb_XMax);
                save("AppXMax", qel::NumberToString(settings_.AppXMax));
            }
            if (ob_Decimal->isChecked())
                settings_.AppDisplay = 0;
            else if (ob_Scientific->isChecked())
                settings_.AppDisplay = 1;
            save("AppDisplay", std::to_string(settings_.AppDisplay));
            // Gets the same 0 or 1 as AppXRange above. Form_Load picks the button from this one,
            // so a change to the modes has to cover both.
            if (ob_StDev->isChecked())
                settings_.AppRangeMode = 0;
            else if (ob_Endpoints->isChecked())
                settings_.AppRangeMode = 1;
            save("AppRangeMode", std::to_string(settings_.AppRangeMode));
            // Runs after the settings are complete, so the plot is drawn from the new values. The
            // test is needed because calling an empty std::function throws.
            if (redraw_) redraw_();
            // Comes last, so an error on the way leaves Apply enabled for another try.
            but_Apply->setEnabled(false);
        });
}

// Hides the dialog without destroying it or resetting its boxes. Unapplied edits stay in the
// controls until Form_Load fills them from the settings again.
void frm_Options::but_Cancel_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Options", "but_Cancel_Click"), [&] { hide(); });
}

} // namespace qelShapeview
