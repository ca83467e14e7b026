/*
 * Shows an options dialog with two pages: which sheet columns are visible and where the window
 * splits, and the colours that grade RPN values. The constructor builds the widgets, then creates
 * the tabs, then fills the controls from the sheet, in that order because each step works on what
 * the one before made. Edits stay in the controls and only switch Apply on; the sheet changes when
 * Apply or OK collects them into one Model, has the thresholds checked and writes the result.
 */
#include "qelFMEA/frm_Options2.h"

#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/trail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace qelFMEA {

using forms::Named;
using forms::Place;
using forms::Sheet;
using forms::Tag;
namespace mi = m_Interface;
namespace g = qel::gui;

namespace {

// Zero-based positions in ImageList1, fixed by the order in which Build adds the pictures. The
// icon in the Check column is also the only record of a row's state until model() reads it, so
// these numbers and the list must change together.
constexpr int kShown = 6, kHidden = 5;
// Red sits in the lowest byte, then green, then blue: 255 is pure red, 65535 is red plus green and
// so yellow, 65280 is green alone. Paint and the toolbar both rely on this order.
constexpr long kPaint[3] = {255, 65535, 65280}; // paint buttons 1 to 3

// Unpacks the colour byte by byte, lowest first, because QColor wants red, green and blue apart.
// For 65535 the masks give 255, 255 and 0, which draws yellow.
QPixmap Swatch(long colour) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    painter.drawRect(2, 2, 11, 11);
    return p;
}

QPixmap Box(bool ticked) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (ticked) {
        painter.setPen(QPen(QColor(0, 128, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    }
    return p;
}

// A threshold box as the engine's digit filter sees it.
class LineEditBox : public mi::NumericTextBox {
public:
    explicit LineEditBox(QLineEdit& e) : e_(e) {}
    std::string Text() const override { return e_.text().toStdString(); }
    void SetText(const std::string& text) override { e_.setText(QString::fromStdString(text)); }
    long SelStart() const override {
        return e_.hasSelectedText() ? e_.selectionStart() : e_.cursorPosition();
    }
    void SetSelStart(long start) override { e_.setCursorPosition(static_cast<int>(start)); }
    long SelLength() const override { return e_.selectedText().size(); }
    // The selection starts at the cursor, which SetSelStart has to place first: start 2 and length
    // 3 select characters 2 to 4. Afterwards the cursor stands at the end of the selection, so a
    // second call alone would start from there.
    void SetSelLength(long length) override {
        e_.setSelection(e_.cursorPosition(), static_cast<int>(length));
    }
    void Beep() override { QApplication::beep(); }

private:
    QLineEdit& e_;
};

qelxl::Window& ActiveWindow() {
    return forms::App().ActiveWindow();
}

} // namespace

frm_Options2::frm_Options2(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_Options2::~frm_Options2() = default;

void frm_Options2::Build() {
    setObjectName("frm_Options2");
    setWindowTitle("Options");
    setFont(forms::DialogFont());
    resize(500, 616);
    ImageList1 = new g::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    for (long c : kPaint)
        ImageList1->Add(Swatch(c));
    // Two empty pictures hold positions 3 and 4, so the boxes below land on the numbers in kHidden
    // and kShown.
    ImageList1->Add(QPixmap());
    ImageList1->Add(QPixmap());
    ImageList1->Add(Box(false)); // 5: a hidden column
    ImageList1->Add(Box(true));  // 6: a shown column
    qelTabControl1 = Place(new g::qelTabControl, "qelTabControl1", this, 8, 8, 484, 566, "HW");
    qelTabControl1->AllowReorder(false);
    // The pages fill the area under the tabs (placed again once the tabs exist).
    pb_View = Place(new g::PictureBox, "pb_View", qelTabControl1, 4, 30, 476, 528, "HW");
    pb_RPNColorMode = Place(new g::PictureBox, "pb_RPNColorMode", qelTabControl1, 4, 30, 476, 528, "HW");
    pb_View->hide();
    pb_RPNColorMode->hide();
    BuildView();
    BuildColourMode();
    but_Apply = Place(new QPushButton("Apply"), "but_Apply", this, 257, 582, 75, 26, "TL");
    but_OK = Place(new QPushButton("OK"), "but_OK", this, 337, 582, 75, 26, "TL");
    but_OK->setDefault(true); // Enter presses it
    but_Close = Place(new QPushButton("Close"), "but_Close", this, 417, 582, 75, 26, "TL");
    for (QPushButton* b : {but_Apply, but_OK, but_Close})
        b->setAutoDefault(false);

    connect(qelTabControl1, &g::qelTabControl::TabSelected, this, &frm_Options2::qelTabControl1_TabClick);
    connect(but_Apply, &QPushButton::clicked, this, [this] { but_Apply_Click(); });
    connect(but_OK, &QPushButton::clicked, this, &frm_Options2::but_OK_Click);
    connect(but_Close, &QPushButton::clicked, this, &frm_Options2::but_Close_Click);
}

void frm_Options2::BuildView() {
    qelFrame_Visibility = Place(new g::qelFrameControl(" Toggle Column Visibility "), "qelFrame_Visibility",
                                pb_View, 4, 4, 468, 380, "HW");
    sGrid_View = Place(new g::vbalGrid, "sGrid_View", qelFrame_Visibility, 10, 22, 448, 348, "HW");
    QelWindowSplit = Place(new g::qelFrameControl(" Excel Window Split and Freeze "), "QelWindowSplit",
                           pb_View, 4, 390, 468, 110, "TW");
    cb_SplitTop =
        Place(new QCheckBox("Split at FMEA Header Row"), "cb_SplitTop", QelWindowSplit, 12, 24, 250, 20);
    cb_SpitColumn =
        Place(new QCheckBox("Split to Right of:"), "cb_SpitColumn", QelWindowSplit, 12, 50, 130, 20);
    dd_SplitColumn = Place(new QComboBox, "dd_SplitColumn", QelWindowSplit, 150, 48, 200, 24, "W");
    cb_FreezePane = Place(new QCheckBox("Freeze Panes"), "cb_FreezePane", QelWindowSplit, 12, 78, 200, 20);

    // clicked and activated, used below, are not raised by setChecked or setCurrentIndex.
    // Form_Load therefore has to set the enabled state of dd_SplitColumn itself.
    connect(sGrid_View, &g::vbalGrid::MouseDown, this, &frm_Options2::sGrid_View_MouseDown);
    connect(cb_SpitColumn, &QCheckBox::clicked, this, [this] {
        qelcommon::Trapped(HandOver, "frm_Options2.cb_SpitColumn_Click", [&] {
            EnableApply();
            dd_SplitColumn->setEnabled(cb_SpitColumn->isChecked());
        });
    });
    for (QCheckBox* b : {cb_SplitTop, cb_FreezePane})
        connect(b, &QCheckBox::clicked, this, [this] { EnableApply(); });
    connect(dd_SplitColumn, &QComboBox::activated, this, [this] { EnableApply(); });
}

void frm_Options2::BuildColourMode() {
    QWidget* p = pb_RPNColorMode;
    QelSelectRPN =
        Place(new g::qelFrameControl(" Select RPN Color Mode "), "QelSelectRPN", p, 4, 4, 468, 462, "HW");
    QelAutoColor =
        Place(new g::qelFrameControl(" Automatic Color "), "QelAutoColor", p, 4, 472, 468, 50, "T");
    QWidget* f = QelSelectRPN;
    ob_Absolute = Place(new QRadioButton("Absolute RPN"), "ob_Absolute", f, 10, 22, 160, 20);
    lb_Absolute_Low = Place(new QLabel("Low"), "lb_Absolute_Low", f, 30, 44, 50, 16);
    lb_Absolute_Medium = Place(new QLabel("Medium"), "lb_Absolute_Medium", f, 150, 44, 60, 16);
    lb_Absolute_High = Place(new QLabel("High"), "lb_Absolute_High", f, 270, 44, 50, 16);
    cp_RPN_Low = Place(new qelSwatchbox3::ColorPicker, "cp_RPN_Low", f, 30, 60, 50, 22);
    tb_RPNAbsolute_Low = Place(new QLineEdit("100"), "tb_RPNAbsolute_Low", f, 88, 60, 54, 22);
    cp_RPN_Medium = Place(new qelSwatchbox3::ColorPicker, "cp_RPN_Medium", f, 150, 60, 50, 22);
    tb_RPNAbsolute_High = Place(new QLineEdit("600"), "tb_RPNAbsolute_High", f, 208, 60, 54, 22);
    cp_RPN_High = Place(new qelSwatchbox3::ColorPicker, "cp_RPN_High", f, 270, 60, 50, 22);

    ob_Action = Place(new QRadioButton("Action"), "ob_Action", f, 10, 92, 160, 20);
    // Builds a list from 10 down to 1, so an entry's index is 10 minus its value: 8 sits at index
    // 2. The signal is connected last, since the first addItem moves the index to 0 and would call
    // EnableApply before Build has made but_Apply.
    auto list = [&](const char* name, int x, int y) {
        auto* box = Place(new QComboBox, name, f, x, y, 50, 22);
        for (int v = 10; v >= 1; --v)
            box->addItem(QString::number(v));
        connect(box, &QComboBox::currentIndexChanged, this, [this] { EnableApply(); });
        return box;
    };
    lb_Action_1 = Place(new QLabel("1"), "lb_Action_1", f, 30, 118, 12, 16);
    cp_Action_High = Place(new qelSwatchbox3::ColorPicker, "cp_Action_High", f, 46, 114, 50, 22);
    lb_Action_S = Place(new QLabel("Severity >="), "lb_Action_S", f, 104, 118, 100, 16);
    dd_Action_S_High = list("dd_Action_S_High", 208, 114);
    but_Default_Action = Place(new QPushButton("Default"), "but_Default_Action", f, 380, 113, 75, 24);
    lb_Action_2 = Place(new QLabel("2"), "lb_Action_2", f, 30, 146, 12, 16);
    cp_Action_Medium = Place(new qelSwatchbox3::ColorPicker, "cp_Action_Medium", f, 46, 142, 50, 22);
    lb_Action_O = Place(new QLabel("Occurrence >="), "lb_Action_O", f, 104, 146, 100, 16);
    dd_Action_O_Medium = list("dd_Action_O_Medium", 208, 142);
    lb_Action_And_S = Place(new QLabel("& Severity >="), "lb_Action_And_S", f, 266, 146, 88, 16);
    lb_Action_And_S->setTextFormat(Qt::PlainText);
    dd_Action_S_Medium = list("dd_Action_S_Medium", 356, 142);
    lb_Action_3 = Place(new QLabel("3"), "lb_Action_3", f, 30, 174, 12, 16);
    cp_Action_Low = Place(new qelSwatchbox3::ColorPicker, "cp_Action_Low", f, 46, 170, 50, 22);
    lb_Action_D = Place(new QLabel("Detectability >="), "lb_Action_D", f, 104, 174, 100, 16);
    dd_Action_D_Low = list("dd_Action_D_Low", 208, 170);

    ob_SxO = Place(new QRadioButton("Severity x Occurrence"), "ob_SxO", f, 10, 204, 180, 20);
    but_Default_SXO = Place(new QPushButton("Default"), "but_Default_SXO", f, 30, 232, 75, 24);
    Toolbar1 = Place(new g::qelToolbar, "Toolbar1", f, 30, 264, 90, 28);
    Toolbar1->ImageList(ImageList1);
    // Pictures count from 0 here, while the buttons are addressed from 1 in ToolTipText, Value and
    // ButtonClick, so button 1 shows picture 0, the red swatch.
    for (int i = 0; i < 3; ++i)
        Toolbar1->Add({}, {}, g::tbrCheck, i);
    const char* tips[3] = {"Paint red", "Paint yellow", "Paint green"};
    for (int i = 1; i <= 3; ++i)
        Toolbar1->ToolTipText(i, tips[i - 1]);
    const QFont bold = forms::DialogFont(true);
    const char* letters = "SEVERITY";
    // One label per letter makes the word run downwards beside the grid, 24 pixels apart: the
    // first top is at 214, the eighth at 214 + 7 * 24 = 382. The bound 8 is the length of the
    // word.
    for (int i = 0; i < 8; ++i) {
        auto* l = Place(new QLabel(QString(QChar(letters[i]))), "lblSeverity", f, 196, 214 + i * 24, 14, 20);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
    }
    sGrid_Class = Place(new g::vbalGrid, "sGrid_Class", f, 214, 204, 241, 241);
    lblOCCURRENCE = Place(new QLabel("OCCURRENCE"), "lblOCCURRENCE", f, 214, 444, 241, 14);
    lblOCCURRENCE->setFont(bold);
    lblOCCURRENCE->setAlignment(Qt::AlignCenter);

    ob_AutoColorOn = Place(new QRadioButton("On"), "ob_AutoColorOn", QelAutoColor, 16, 22, 60, 20);
    ob_AutoColorOff = Place(new QRadioButton("Off"), "ob_AutoColorOff", QelAutoColor, 90, 22, 60, 20);
    ColorPalette1 = Place(new qelSwatchbox3::ColorPalette, "ColorPalette1", this, -400, -400, 10, 10);
    ColorPalette1->hide();

    connect(ob_Absolute, &QRadioButton::clicked, this, &frm_Options2::ob_Absolute_Click);
    connect(ob_Action, &QRadioButton::clicked, this, &frm_Options2::ob_Action_Click);
    connect(ob_SxO, &QRadioButton::clicked, this, &frm_Options2::ob_SxO_Click);
    for (QRadioButton* b : {ob_AutoColorOn, ob_AutoColorOff})
        connect(b, &QRadioButton::clicked, this, [this] { EnableApply(); });
    for (QLineEdit* box : {tb_RPNAbsolute_Low, tb_RPNAbsolute_High}) {
        const char* procedure = box == tb_RPNAbsolute_Low ? "frm_Options2.tb_RPNAbsolute_Low_Change"
                                                          : "frm_Options2.tb_RPNAbsolute_High_Change";
        // Box and name are captured by value because the loop variables are gone when the signal
        // arrives. textChanged also answers to setText, so a correction by the filter runs this
        // body again, nested in the first run, until the text no longer changes.
        connect(box, &QLineEdit::textChanged, this, [this, box, procedure] {
            qelcommon::Trapped(HandOver, procedure, [&] {
                LineEditBox adapter(*box);
                mi::ValidateNumericEntry(adapter, false, false);
                EnableApply();
            });
        });
    }
    for (qelSwatchbox3::ColorPicker* cp :
         {cp_RPN_Low, cp_RPN_Medium, cp_RPN_High, cp_Action_Low, cp_Action_Medium, cp_Action_High})
        connect(cp, &qelSwatchbox3::ColorPicker::ColorChanged, this, [this] { EnableApply(); });
    connect(but_Default_Action, &QPushButton::clicked, this, &frm_Options2::but_Default_Action_Click);
    connect(but_Default_SXO, &QPushButton::clicked, this, &frm_Options2::but_Default_SXO_Click);
    connect(Toolbar1, &g::qelToolbar::ButtonClick, this, &frm_Options2::Toolbar1_ButtonClick);
    connect(sGrid_Class, &g::vbalGrid::MouseDown, this, &frm_Options2::sGrid_Class_MouseDown);
    connect(sGrid_Class, &g::vbalGrid::MouseMove, this, &frm_Options2::sGrid_Class_MouseMove);
}

void frm_Options2::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Options2.Form_Initialize", [&] {
        Resizer.Form(this);
        qelTabControl1->Add("View", {}, "View");
        qelTabControl1->Add("RPNColorMode", {}, "RPN Color Mode");
        // The height of the tab bar is known only now that it has tabs. With a bar of 24 pixels
        // and a control 566 high, a page starts at 28 and is 566 - 24 - 8 = 534 high, ending 4
        // pixels above the lower edge.
        const int bar = qelTabControl1->tabBar()->sizeHint().height();
        for (QWidget* page : {static_cast<QWidget*>(pb_View), static_cast<QWidget*>(pb_RPNColorMode)})
            page->setGeometry(4, bar + 4, qelTabControl1->width() - 8, qelTabControl1->height() - bar - 8);
        qelTabControl1->Item("View").Selected(true);
        pb_View->show();
        mi::SetFocustoExcel();
    });
}

// While loading_ is set, EnableApply does nothing, since setting texts and list indices raises the
// same signals as the user's edits. The two closing lines stand outside the trapped body, so an
// error caught there still leaves Apply off and later edits noticed.
void frm_Options2::Form_Load() {
    loading_ = true;
    qelcommon::Trapped(HandOver, "frm_Options2.Form_Load", [&] {
        qelxl::Worksheet& ws = Sheet();
        LoadColourTab();
        sGrid_View->DefaultRowHeight(18);
        sGrid_View->RowMode(true);
        sGrid_View->HeaderVisible(true);
        sGrid_View->ImageList(ImageList1);
        // Keeps the sheet's column number with each row. model() and ViewRow read it back from
        // here, because grouping puts further rows into the grid and a row's position then no
        // longer tells its column.
        sGrid_View->AddColumn("ColumnNumber", {}, g::ecgHdrAlignCentre, -1, 50, false);
        sGrid_View->AddColumn("RowGroup", {}, g::ecgHdrAlignCentre, -1, 50);
        sGrid_View->AddColumn("Check", {}, g::ecgHdrAlignCentre, -1, 18);
        sGrid_View->AddColumn("Column", "Column", g::ecgHdrAlignCentre, -1, 50);
        const QFont bold = forms::DialogFont(true);
        const std::vector<forms::ViewColumn> columns = forms::ViewColumns(ws);
        for (const forms::ViewColumn& v : columns) {
            const int row = sGrid_View->AddRow();
            sGrid_View->CellText(row, "ColumnNumber", QString::number(v.column));
            sGrid_View->CellText(row, "Column", QString::fromStdString(v.header));
            sGrid_View->CellIcon(row, "Check", v.hidden ? kHidden : kShown);
            sGrid_View->CellDetails(row, "RowGroup", QString::fromStdString(v.group),
                                    g::DT_WORD_ELLIPSIS | g::DT_SINGLELINE, -1, -1, -1, bold);
        }
        sGrid_View->ColumnIsGrouped("RowGroup", true);
        sGrid_View->ColumnWidth("Column", 300);

        const forms::WindowSplit split = forms::ReadWindowSplit(ws, ActiveWindow());
        cb_FreezePane->setChecked(split.freeze);
        cb_SplitTop->setChecked(split.splitTop);
        // Only the first four columns at most are offered for the split. Index 3, the fourth, is
        // the preset that stays when the sheet has no column split; otherwise split.position, a
        // zero-based index into this same list, replaces it.
        for (size_t i = 0; i < 4 && i < columns.size(); ++i)
            dd_SplitColumn->addItem(QString::fromStdString(columns[i].header));
        dd_SplitColumn->setCurrentIndex(3);
        cb_SpitColumn->setChecked(split.splitColumn);
        dd_SplitColumn->setEnabled(split.splitColumn);
        if (split.splitColumn) dd_SplitColumn->setCurrentIndex(split.position);
        expandAllGroups();
    });
    but_Apply->setEnabled(false);
    loading_ = false;
}

// Puts defaults into the colour page, then lays the stored settings over them. Grid column 1 holds
// the severity labels and row 11 the occurrence labels, so severity s lies in row 11 - s and
// occurrence o in column o + 1: severity 8 with occurrence 3 is row 3, column 4. Paint, the
// default button and StoreSeverityOccurrenceMatrix depend on that layout.
void frm_Options2::LoadColourTab() {
    sGrid_Class->DefaultRowHeight(21);
    sGrid_Class->RowMode(false);
    sGrid_Class->HeaderVisible(false);
    sGrid_Class->GridLines(true);
    sGrid_Class->AddColumn("Label_Col", {}, g::ecgHdrAlignCentre, -1, 21, true, true);
    for (int o = 1; o <= 10; ++o)
        sGrid_Class->AddColumn(QStringLiteral("O_%1").arg(o), {}, g::ecgHdrAlignCentre, -1, 21, true, true);
    const QFont bold = forms::DialogFont(true);
    for (int k = 10; k >= 1; --k) {
        const int row = sGrid_Class->AddRow();
        sGrid_Class->CellDetails(row, 1, QString::number(k), g::DT_CENTER, -1, -1, -1, bold);
    }
    const int last = sGrid_Class->AddRow();
    for (int o = 1; o <= 10; ++o)
        sGrid_Class->CellDetails(last, o + 1, QString::number(o), g::DT_CENTER, -1, -1, -1, bold);

    ColorPalette1->FillWith(qelSwatchbox3::ccExcel);
    ColorPalette1->hide();
    // Copies the palette's first 40 colours, numbered row by row, into a field of 8 columns and 5
    // rows: column 3 in row 2 takes colour 2 * 8 + 3 = 19.
    for (qelSwatchbox3::ColorPicker* cp : {cp_RPN_Low, cp_RPN_Medium, cp_RPN_High})
        for (std::uint8_t row = 0; row <= 4; ++row)
            for (std::uint8_t col = 0; col <= 7; ++col)
                cp->Colors(col, row, ColorPalette1->Colors(static_cast<std::uint8_t>(row * 8 + col)));
    // Both triples run low, medium, high, which lets i % 3 pick the tooltip for either. The loop
    // gives only the RPN pickers a starting colour; the action pickers get theirs from
    // but_Default_Action_Click.
    const std::pair<qelSwatchbox3::ColorPicker*, long> defaults[] = {
        {cp_RPN_Low, 65280},    {cp_RPN_Medium, 65535},    {cp_RPN_High, 255},
        {cp_Action_Low, 65535}, {cp_Action_Medium, 39423}, {cp_Action_High, 255}};
    const char* tips[] = {"Select Low Color", "Select Medium Color", "Select High Color"};
    for (size_t i = 0; i < 6; ++i) {
        auto [cp, colour] = defaults[i];
        cp->MoreEnabled(false);
        cp->CustomEnabled(false);
        cp->setToolTip(tips[i % 3]);
        cp->DefaultColor(colour);
        if (i < 3) cp->Color(colour);
    }
    // Runs before the settings are read, so if ReadColourSettings raises an error the action
    // controls already hold their defaults. loading_ keeps this call from switching Apply on.
    but_Default_Action_Click();

    const forms::ColourSettings s = forms::ReadColourSettings(Sheet());
    for (long sev = 1; sev <= 10; ++sev)
        for (long occ = 1; occ <= 10; ++occ)
            sGrid_Class->CellBackColor(static_cast<int>(11 - sev), static_cast<int>(occ + 1),
                                       s.matrix[static_cast<size_t>(sev - 1)][static_cast<size_t>(occ - 1)]);
    Toolbar1_ButtonClick(3);
    tb_RPNAbsolute_Low->setText(QString::fromStdString(s.low));
    tb_RPNAbsolute_High->setText(QString::fromStdString(s.high));
    cp_RPN_Low->Color(s.rpnColours[0]);
    cp_RPN_Medium->Color(s.rpnColours[1]);
    cp_RPN_High->Color(s.rpnColours[2]);
    const std::array<QComboBox*, 4> lists = ActionLists();
    for (size_t i = 0; i < 4; ++i)
        lists[i]->setCurrentIndex(static_cast<int>(10 - s.action[i]));
    cp_Action_Low->Color(s.actionColours[0]);
    cp_Action_Medium->Color(s.actionColours[1]);
    cp_Action_High->Color(s.actionColours[2]);
    (s.mode == 2 ? ob_Action : s.mode == 3 ? ob_SxO : ob_Absolute)->setChecked(true);
    // setChecked above does not raise clicked, so the enabled and visible states are set by a
    // direct call.
    ApplyMode(s.mode);
    (s.autoColor ? ob_AutoColorOn : ob_AutoColorOff)->setChecked(true);
}

// Pairs the list at position i with ColourSettings::action[i]. Loading, the defaults and model()
// all go through this order, so a swap here would put thresholds into the wrong lists without any
// error.
std::array<QComboBox*, 4> frm_Options2::ActionLists() const {
    // In the order of forms::ActionList.
    return {dd_Action_S_High, dd_Action_O_Medium, dd_Action_S_Medium, dd_Action_D_Low};
}

void frm_Options2::EnableApply() const {
    if (!loading_) but_Apply->setEnabled(true);
}

// Takes a snapshot of the controls without touching the sheet. Settings of all three colour modes
// are collected, not just those of the chosen one, so switching modes loses nothing on Apply.
frm_Options2::Model frm_Options2::model() const {
    Model m;
    for (int r = 1; r <= sGrid_View->Rows(); ++r) {
        const int icon = sGrid_View->CellIcon(r, "Check");
        // Rows without one of the two box icons are passed over; that covers the group rows, to
        // which Form_Load gave no Check icon.
        if (icon != kShown && icon != kHidden) continue;
        forms::ViewColumn v;
        v.column = sGrid_View->CellText(r, "ColumnNumber").toLong();
        v.header = sGrid_View->CellText(r, "Column").toStdString();
        v.group = sGrid_View->CellText(r, "RowGroup").toStdString();
        v.hidden = icon == kHidden;
        m.columns.push_back(std::move(v));
    }
    m.split.splitTop = cb_SplitTop->isChecked();
    m.split.splitColumn = cb_SpitColumn->isChecked();
    m.split.position = dd_SplitColumn->currentIndex();
    m.split.freeze = cb_FreezePane->isChecked();
    forms::ColourSettings& c = m.colours;
    c.mode = ob_Action->isChecked() ? 2 : ob_SxO->isChecked() ? 3 : 1;
    c.low = tb_RPNAbsolute_Low->text().toStdString();
    c.high = tb_RPNAbsolute_High->text().toStdString();
    c.rpnColours = {cp_RPN_Low->Color(), cp_RPN_Medium->Color(), cp_RPN_High->Color()};
    const std::array<QComboBox*, 4> lists = ActionLists();
    for (size_t i = 0; i < 4; ++i)
        c.action[i] = 10 - lists[i]->currentIndex();
    c.actionColours = {cp_Action_Low->Color(), cp_Action_Medium->Color(), cp_Action_High->Color()};
    StoreSeverityOccurrenceMatrix(c);
    c.autoColor = ob_AutoColorOn->isChecked();
    return m;
}

// Finds the grid row for a sheet column. Grid rows count from 1, so 0 can stand for not found.
// Group rows are ruled out first, since their ColumnNumber cell does not stand for a sheet column.
int frm_Options2::ViewRow(long column) const {
    for (int r = 1; r <= sGrid_View->Rows(); ++r)
        if (!sGrid_View->RowIsGroup(r) && sGrid_View->CellText(r, "ColumnNumber").toLong() == column)
            return r;
    return 0;
}

// Returns true only after the writes have gone through, which is what but_OK_Click needs before
// closing. A refused threshold leads the user to the box concerned and returns false with the
// sheet unchanged.
bool frm_Options2::but_Apply_Click() {
    return qelcommon::Trapped(HandOver, "frm_Options2.but_Apply_Click", false, [&] {
        const Model m = model();
        // Every threshold is checked before anything is written.
        if (const auto refusal = forms::CheckThresholds(m.colours)) {
            qel::MsgBox(refusal->message, qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
            QLineEdit* box = refusal->lowBox ? tb_RPNAbsolute_Low : tb_RPNAbsolute_High;
            qelTabControl1->Item("RPNColorMode").Selected(true);
            box->selectAll();
            box->setFocus();
            return false;
        }
        qelxl::Worksheet& ws = Sheet();
        // The four calls share the snapshot taken at the top. An error part way leaves the earlier
        // writes in place and skips the line that switches Apply off, so the user can apply again.
        forms::ApplyColumnVisibility(ws, m.columns);
        forms::WriteColourSettings(ws, m.colours);
        forms::ApplyAutoColour(ws, m.colours.autoColor);
        forms::ApplyWindowSplit(ws, ActiveWindow(), m.split);
        but_Apply->setEnabled(false);
        return true;
    });
}

void frm_Options2::but_OK_Click() {
    if (but_Apply_Click()) accept();
}

void frm_Options2::but_Close_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.but_Close_Click", [&] { reject(); });
}

// Compares captions, not the keys used with Item(), so the texts must equal those given to Add in
// Form_Initialize. With no tab or another caption the pages stay as they are.
void frm_Options2::qelTabControl1_TabClick(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_Options2.qelTabControl1_TabClick", [&] {
        if (!tab) return;
        if (tab->Caption() == "View") {
            pb_View->show();
            pb_RPNColorMode->hide();
        } else if (tab->Caption() == "RPN Color Mode") {
            pb_RPNColorMode->show();
            pb_View->hide();
        }
    });
}

// Flips the box in the pressed row, 6 to 5 or back, and leaves the column itself alone until
// Apply. The test for the two icons keeps group rows from being given a box.
void frm_Options2::sGrid_View_MouseDown(int button, int, float x, float y) {
    if (button != 1) return;
    // A press outside the rows changes nothing.
    qel::ResumeNext([&] {
        int row = 0, col = 0;
        if (sGrid_View->CellFromPoint(static_cast<int>(x), static_cast<int>(y), row, col)) {
            const int icon = sGrid_View->CellIcon(row, "Check");
            if (icon == kShown || icon == kHidden)
                sGrid_View->CellIcon(row, "Check", icon == kShown ? kHidden : kShown);
        }
    });
    EnableApply();
}

// Drawing is held off while the groups open. Rows() is asked again on every pass, so the loop
// follows the count should opening a group change it.
void frm_Options2::expandAllGroups() {
    sGrid_View->Redraw(false);
    const qel::ScopeExit redraw([this] { sGrid_View->Redraw(true); }); // however the expansion ends
    for (int r = 1; r <= sGrid_View->Rows(); ++r)
        if (sGrid_View->RowIsGroup(r)) sGrid_View->RowGroupingState(r, 1);
}

// Fits the controls to mode 1 (absolute), 2 (action) or 3 (severity by occurrence). Pickers and
// the paint toolbar are hidden outside their mode, the others only disabled. Values are left
// alone, so a return to an earlier mode finds them as they were.
void frm_Options2::ApplyMode(long mode) {
    const bool absolute = mode == 1, action = mode == 2, matrix = mode == 3;
    for (QWidget* w : std::initializer_list<QWidget*>{tb_RPNAbsolute_Low, tb_RPNAbsolute_High,
                                                      lb_Absolute_Low, lb_Absolute_Medium, lb_Absolute_High})
        w->setEnabled(absolute);
    for (QWidget* w : std::initializer_list<QWidget*>{cp_RPN_Low, cp_RPN_Medium, cp_RPN_High})
        w->setVisible(absolute);
    for (QWidget* w : std::initializer_list<QWidget*>{cp_Action_Low, cp_Action_Medium, cp_Action_High})
        w->setVisible(action);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lb_Action_1, lb_Action_2, lb_Action_3, lb_Action_S, lb_Action_O,
                                         lb_Action_And_S, lb_Action_D, but_Default_Action})
        w->setEnabled(action);
    for (QComboBox* list : ActionLists())
        list->setEnabled(action);
    but_Default_SXO->setEnabled(matrix);
    sGrid_Class->setEnabled(matrix);
    Toolbar1->setVisible(matrix);
}

void frm_Options2::ob_Absolute_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.ob_Absolute_Click", [&] {
        ApplyMode(1);
        EnableApply();
    });
}

void frm_Options2::ob_Action_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.ob_Action_Click", [&] {
        ApplyMode(2);
        EnableApply();
    });
}

void frm_Options2::ob_SxO_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.ob_SxO_Click", [&] {
        ApplyMode(3);
        EnableApply();
    });
}

// Takes the thresholds from a fresh ColourSettings but the colours from literals, which repeat the
// action defaults in LoadColourTab and must change with them. 39423 is 153 * 256 + 255, so red
// 255, green 153 and no blue, an orange.
void frm_Options2::but_Default_Action_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.but_Default_Action_Click", [&] {
        const std::array<QComboBox*, 4> lists = ActionLists();
        const forms::ColourSettings defaults;
        for (size_t i = 0; i < 4; ++i)
            lists[i]->setCurrentIndex(static_cast<int>(10 - defaults.action[i]));
        cp_Action_High->Color(255);
        cp_Action_Medium->Color(39423);
        cp_Action_Low->Color(65535);
        EnableApply();
    });
}

void frm_Options2::but_Default_SXO_Click() {
    qelcommon::Trapped(HandOver, "frm_Options2.but_Default_SXO_Click", [&] {
        for (int s = 1; s <= 10; ++s)
            for (int o = 1; o <= 10; ++o)
                sGrid_Class->CellBackColor(11 - s, o + 1, forms::DefaultMatrixColour(s, o));
        EnableApply();
    });
}

// Makes the three check buttons behave as one choice. The clicked button is written as well, so
// pressing the active paint again leaves it pressed. Apply stays as it is, since the paint is not
// a stored setting.
void frm_Options2::Toolbar1_ButtonClick(int index) {
    qelcommon::Trapped(HandOver, "frm_Options2.Toolbar1_ButtonClick", [&] {
        if (index < 1 || index > 3) return;
        for (int i = 1; i <= 3; ++i)
            Toolbar1->Value(i, i == index ? g::tbrPressed : g::tbrUnpressed);
    });
}

void frm_Options2::Paint(int button, float x, float y) {
    if (button != 1) return;
    // Starts from green, so a colour is set even if no button is pressed. Scanning from 3 down to
    // 1 lets the lowest pressed button win.
    long colour = kPaint[2];
    for (int i = 3; i >= 1; --i)
        if (Toolbar1->Value(i) == g::tbrPressed) colour = kPaint[i - 1];
    int row = 0, col = 0;
    if (!sGrid_Class->CellFromPoint(static_cast<int>(x), static_cast<int>(y), row, col)) return;
    // Row 11 and column 1 hold the labels, which must not take paint.
    if (row < 1 || row > 10 || col <= 1) return;
    qel::ResumeNext([&] {
        sGrid_Class->CellBackColor(row, col, colour);
        sGrid_Class->CellSelected(row, col, false);
    });
}

void frm_Options2::sGrid_Class_MouseDown(int button, int, float x, float y) {
    qelcommon::Trapped(HandOver, "frm_Options2.sGrid_Class_MouseDown", [&] {
        Paint(button, x, y);
        EnableApply();
    });
}

// Lets a drag with button 1 held go on painting; Paint ignores other moves. Apply needs no call
// here, because the press that began the drag has switched it on.
void frm_Options2::sGrid_Class_MouseMove(int button, int, float x, float y) {
    qelcommon::Trapped(HandOver, "frm_Options2.sGrid_Class_MouseMove", [&] { Paint(button, x, y); });
}

// The inverse of the filling in LoadColourTab: grid row 3 holds severity 8 and goes to matrix[10 -
// 3], and c + 1 skips the label column, so cell (3, 4) ends up in matrix[7][2].
void frm_Options2::StoreSeverityOccurrenceMatrix(forms::ColourSettings& s) const {
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 10; ++c)
            s.matrix[static_cast<size_t>(10 - r)][static_cast<size_t>(c - 1)] =
                sGrid_Class->CellBackColor(r, c + 1);
}

void frm_Options2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    qel::ResumeNext([&] { Resizer.FormResize(); });
}

// The base class closes by way of reject(), so the title bar ends the dialog as Close does,
// without applying.
void frm_Options2::closeEvent(QCloseEvent* event) {
    qel::ResumeNext([&] { Resizer.FormResize(); });
    QDialog::closeEvent(event);
}

} // namespace qelFMEA
