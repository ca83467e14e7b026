/*
 * Runs the dialog that formats cells and sets row and column sizes in an Excel worksheet.
 * Construction builds two stacked pages, adds the tabs and then fills the controls from the first
 * cell and the sheet. From then on the control handlers record in set_ which cell properties were
 * touched, redraw the sample box and enable Apply. Apply looks at the selected tab: the Cells page
 * sends the whole look together with set_, and the other page sends the four sizes. A size can
 * also reach the sheet at once, through SizeChange, while its Dynamic Update box is checked. model
 * and setModel carry the same state out of and into the controls.
 */
#include "qelTavrin3/frm_Formatting.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "picker_colors.h"
#include "qfd_gui.h"

#include "common/EntryTrap.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/up_down.h"
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <tuple>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qel::gui;
namespace cf = m_CellFormatting;

namespace {

// These two texts serve both as tab keys and as tab captions. The handlers compare captions with
// them to decide which page they act on, so changing how a tab is added without them breaks that
// choice.
constexpr const char* kCells = "Cells";
constexpr const char* kRowsColumns = "Rows and Columns";

// The selection rule of the lists: the first entry equal to `text`, else the
// first entry; a list without entries keeps no selection.
void SelectByRule(QListWidget* list, const std::string& text) {
    if (list->count() == 0) return;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == QString::fromStdString(text)) {
            list->setCurrentRow(i);
            return;
        }
    list->setCurrentRow(0);
}

// Gives an empty string when the list has no current entry, which happens while the lists are
// still being filled, so callers need no null check.
std::string Selected(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text().toStdString() : std::string();
}

// The small picture of a sizes frame: a grid whose first row and column are
// the headings.
QImage GridPicture(bool matrix) {
    // Five columns and four rows of 8-pixel squares fill the image exactly: 5 * 8 = 40 wide and 4
    // * 8 = 32 high.
    QImage image(40, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setPen(QColor(90, 90, 90));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const bool heading = r == 0 || c == 0;
            // For the matrix picture the 4 * 3 = 12 inner squares are coloured; for the
            // descriptions picture it is the 8 squares of the first row and first column.
            const bool marked = matrix ? !heading : heading;
            g.fillRect(QRect(c * 8, r * 8, 8, 8), marked ? QColor(120, 160, 220) : QColor(245, 245, 245));
            // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's
            // width and height, so 7 keeps it inside its 8-pixel square.
            g.drawRect(QRect(c * 8, r * 8, 7, 7));
        }
    return image;
}

} // namespace

// The order matters. Build creates the controls and connects the handlers, Form_Initialize adds
// the tabs those handlers serve, and Form_Load comes last because selecting a tab can disable
// Apply, while loading decides its final state.
frm_Formatting::frm_Formatting(QWidget* parent) : QDialog(parent) {
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Initialize();
    Form_Load();
}

frm_Formatting::~frm_Formatting() = default;

// Creates the controls at fixed positions and connects their signals. The handlers are live from
// here on, so later code that changes a control runs them just as a user's action would.
void frm_Formatting::Build() {
    setObjectName("frm_Formatting");
    setWindowTitle("Formatting");
    setFixedSize(330, 470);

    qelTabControl1 = Named(new qelTabControl(this), "qelTabControl1");
    qelTabControl1->setGeometry(6, 6, 318, 420);
    qelTabControl1->AllowReorder(false);
    pb_Fonts = Named(new PictureBox(qelTabControl1), "pb_Fonts");
    pb_Fonts->setGeometry(6, 30, 306, 384);
    // Both pages take the same rectangle inside the tab control, so one has to be hidden whenever
    // the other is shown; the tab handlers swap them.
    pb_RowColumn = Named(new PictureBox(qelTabControl1), "pb_RowColumn");
    pb_RowColumn->setGeometry(6, 30, 306, 384);
    pb_RowColumn->setVisible(false);
    BuildCellsPage();
    BuildSizesPage();

    but_Default = Named(new QPushButton("Default", this), "but_Default");
    but_Default->setGeometry(6, 434, 96, 28);
    but_Apply = Named(new QPushButton("Apply", this), "but_Apply");
    but_Apply->setDefault(true); // Enter presses it
    but_Apply->setGeometry(117, 434, 96, 28);
    but_CancelFont = Named(new QPushButton("Close", this), "but_CancelFont");
    but_CancelFont->setGeometry(228, 434, 96, 28);

    connect(qelTabControl1, &qelTabControl::TabSelected, this, &frm_Formatting::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qelTabControl::Ready, this, &frm_Formatting::qelTabControl1_Ready);
    connect(but_Apply, &QPushButton::clicked, this, &frm_Formatting::but_Apply_Click);
    connect(but_Default, &QPushButton::clicked, this, &frm_Formatting::but_Default_Click);
    connect(but_CancelFont, &QPushButton::clicked, this, &frm_Formatting::but_CancelFont_Click);

    // Moves the frame highlight along with the keyboard focus. The Cells frames are marked as a
    // group of three and the two sizes frames as a pair; nullopt leaves the other page's frames as
    // they are.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        if (w == lb_Font2 || w == lb_Style || w == lb_Size)
            Marks(true, false, false, std::nullopt, std::nullopt);
        else if (w == but_Apply || w == but_Default || w == but_CancelFont)
            Marks(false, false, false, std::nullopt, std::nullopt);
        else if (w == cb_Underline || w == cb_Strike || w == cb_WordWrap || w == cb_AutoShrink)
            Marks(false, true, false, std::nullopt, std::nullopt);
        else if (w == cp_Cell || w == cp_Font)
            Marks(false, false, true, std::nullopt, std::nullopt);
        else if (w == cb_DescUpdate)
            Marks(std::nullopt, std::nullopt, std::nullopt, true, false);
        else if (w == cb_MatrixUpdate)
            Marks(std::nullopt, std::nullopt, std::nullopt, false, true);
    });
    // The pages must be built before this loop, since it reads the member pointers they fill in. A
    // control needs an entry here as well as a branch in the callback above for its focus to move
    // the highlight.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lb_Font2, lb_Style, lb_Size, but_Apply, but_Default, but_CancelFont, cb_Underline, cb_Strike,
             cb_WordWrap, cb_AutoShrink, cp_Cell, cp_Font, cb_DescUpdate, cb_MatrixUpdate})
        focus->Watch(w);
}

void frm_Formatting::BuildCellsPage() {
    qelFrame_Font = Named(new qelFrameControl(" Font ", pb_Fonts), "qelFrame_Font");
    qelFrame_Font->setGeometry(0, 0, 306, 150);
    // Places a caption and, 18 pixels below its top, a list with the same left edge and width,
    // then returns the list so that the caller can keep it in its member.
    auto list = [this](const char* name, const char* label, int x, int width) {
        auto* caption = new QLabel(label, qelFrame_Font);
        caption->setGeometry(x, 20, width, 16);
        auto* l = Named(new QListWidget(qelFrame_Font), name);
        l->setGeometry(x, 38, width, 102);
        return l;
    };
    lb_Font2 = list("lb_Font2", "Name:", 8, 150);
    lb_Style = list("lb_Style", "Style:", 164, 80);
    lb_Size = list("lb_Size", "Size:", 250, 48);

    qelFrame_Effects = Named(new qelFrameControl(" Effects ", pb_Fonts), "qelFrame_Effects");
    qelFrame_Effects->setGeometry(0, 156, 306, 70);
    cb_Underline = Named(new QCheckBox("Underline", qelFrame_Effects), "cb_Underline");
    cb_Underline->setGeometry(10, 20, 130, 20);
    cb_Strike = Named(new QCheckBox("Strikethrough", qelFrame_Effects), "cb_Strike");
    cb_Strike->setGeometry(10, 42, 130, 20);
    cb_AutoShrink = Named(new QCheckBox("Auto-Shrink to Fit", qelFrame_Effects), "cb_AutoShrink");
    cb_AutoShrink->setGeometry(150, 20, 150, 20);
    cb_WordWrap = Named(new QCheckBox("Word Wrap", qelFrame_Effects), "cb_WordWrap");
    cb_WordWrap->setGeometry(150, 42, 150, 20);

    qelFrame_Color = Named(new qelFrameControl(" Color ", pb_Fonts), "qelFrame_Color");
    qelFrame_Color->setGeometry(0, 232, 306, 56);
    auto* cellLabel = new QLabel("Cell:", qelFrame_Color);
    cellLabel->setGeometry(10, 24, 36, 20);
    cp_Cell = Named(new qelSwatchbox3::ColorPicker(qelFrame_Color), "cp_Cell");
    cp_Cell->setGeometry(48, 22, 60, 24);
    auto* fontLabel = new QLabel("Font:", qelFrame_Color);
    fontLabel->setGeometry(160, 24, 36, 20);
    cp_Font = Named(new qelSwatchbox3::ColorPicker(qelFrame_Color), "cp_Font");
    cp_Font->setGeometry(198, 22, 60, 24);
    // The palette belongs to the dialog rather than to the colour frame, and starts hidden and
    // outside the visible area. Form_Load later hands it over together with both pickers.
    ColorPalette1 = Named(new qelSwatchbox3::ColorPalette(this), "ColorPalette1");
    ColorPalette1->move(-400, -400);
    ColorPalette1->hide();

    qelFrame_Preview = Named(new qelFrameControl(" Preview ", pb_Fonts), "qelFrame_Preview");
    qelFrame_Preview->setGeometry(0, 294, 306, 86);
    tb_Sample = Named(new QLineEdit(qelFrame_Preview), "tb_Sample");
    tb_Sample->setGeometry(8, 22, 290, 56);
    tb_Sample->setReadOnly(true);
    tb_Sample->setAlignment(Qt::AlignCenter);

    // currentRowChanged also fires when code moves the selection, so Form_Load, Default and
    // setModel reach these handlers too and thereby mark parts in set_.
    connect(lb_Font2, &QListWidget::currentRowChanged, this, &frm_Formatting::lb_Font2_Click);
    connect(lb_Style, &QListWidget::currentRowChanged, this, &frm_Formatting::lb_Style_Click);
    connect(lb_Size, &QListWidget::currentRowChanged, this, &frm_Formatting::lb_Size_Click);
    connect(cb_Underline, &QCheckBox::toggled, this, &frm_Formatting::cb_Underline_Click);
    connect(cb_Strike, &QCheckBox::toggled, this, &frm_Formatting::cb_Strike_Click);
    connect(cb_AutoShrink, &QCheckBox::toggled, this, &frm_Formatting::cb_AutoShrink_Click);
    connect(cb_WordWrap, &QCheckBox::toggled, this, &frm_Formatting::cb_WordWrap_Click);
    // A choice of the entry or colour already shown sets that part too: so a
    // mixed selection is made uniform.
    connect(lb_Font2, &QListWidget::itemClicked, this, &frm_Formatting::lb_Font2_Click);
    // Clicking a different row raises both signals and runs the handler twice. That does no harm,
    // because the handlers just set flags to true and redraw the sample from the current
    // selection.
    connect(lb_Style, &QListWidget::itemClicked, this, &frm_Formatting::lb_Style_Click);
    connect(lb_Size, &QListWidget::itemClicked, this, &frm_Formatting::lb_Size_Click);
    connect(cp_Cell, &qelSwatchbox3::ColorPicker::ColorPicked, this, &frm_Formatting::cp_Cell_ColorChanged);
    connect(cp_Font, &qelSwatchbox3::ColorPicker::ColorPicked, this, &frm_Formatting::cp_Font_ColorChanged);
}

void frm_Formatting::BuildSizesPage() {
    // Builds one sizes frame and fills the caller's member pointers through the reference
    // parameters. The names array must hold, in order, the row box, the row up-down, the column
    // box, the column up-down and the update check box.
    auto frame = [this](const char* name, const char* caption, int top, QLineEdit*& row, UpDown*& rowUd,
                        QLineEdit*& column, UpDown*& columnUd, QCheckBox*& update, const char* names[5],
                        bool matrix) {
        auto* f = Named(new qelFrameControl(caption, pb_RowColumn), name);
        f->setGeometry(0, top, 306, 130);
        // One labelled row of the frame: a read-only text box with its up-down directly to the
        // right, 104 + 60 = 164. As the box can't be typed into, the user changes a size through
        // the up-down.
        auto line = [f](const char* label, const char* box, const char* ud, int y, QLineEdit*& t,
                        UpDown*& u) {
            auto* l = new QLabel(label, f);
            l->setGeometry(10, y + 3, 90, 20);
            t = Named(new QLineEdit(f), box);
            t->setGeometry(104, y, 60, 24);
            t->setReadOnly(true);
            u = Named(new UpDown(f), ud);
            u->setGeometry(164, y, 18, 24);
            u->BuddyControl(t);
            u->Min(0);
            u->Increment(1);
        };
        line("Row Height:", names[0], names[1], 24, row, rowUd);
        line("Column Width:", names[2], names[3], 56, column, columnUd);
        update = Named(new QCheckBox("Dynamic Update", f), names[4]);
        update->setGeometry(10, 94, 150, 20);
        auto* picture = new PictureBox(f);
        picture->setGeometry(220, 40, 40, 32);
        picture->SetImage(GridPicture(matrix));
        return f;
    };
    const char* matrixNames[5] = {"tb_MatrixRow", "ud_MatrixRows", "tb_MatrixColumn", "ud_MatrixColumns",
                                  "cb_MatrixUpdate"};
    const char* descNames[5] = {"tb_DescRow", "ud_DescRows", "tb_DescColumn", "ud_DescColumns",
                                "cb_DescUpdate"};
    qelFrameMatrix = frame("qelFrameMatrix", " Matrix ", 0, tb_MatrixRow, ud_MatrixRows, tb_MatrixColumn,
                           ud_MatrixColumns, cb_MatrixUpdate, matrixNames, true);
    qelFrame_Desc = frame("qelFrame_Desc", " Descriptions ", 140, tb_DescRow, ud_DescRows, tb_DescColumn,
                          ud_DescColumns, cb_DescUpdate, descNames, false);
    // Description rows get a higher limit than the other three sizes; Default sets this one to
    // 131, which would not fit under 50. The limits must be in place before Form_Load, which
    // passes Max on when it works out the starting values.
    ud_DescRows->Max(200);
    for (UpDown* u : {ud_MatrixRows, ud_MatrixColumns, ud_DescColumns})
        u->Max(50);

    connect(ud_MatrixRows, &UpDown::Change, this, &frm_Formatting::ud_MatrixRows_Change);
    connect(ud_MatrixColumns, &UpDown::Change, this, &frm_Formatting::ud_MatrixColumns_Change);
    connect(ud_DescRows, &UpDown::Change, this, &frm_Formatting::ud_DescRows_Change);
    connect(ud_DescColumns, &UpDown::Change, this, &frm_Formatting::ud_DescColumns_Change);
    connect(cb_MatrixUpdate, &QCheckBox::toggled, this, &frm_Formatting::cb_MatrixUpdate_Click);
    connect(cb_DescUpdate, &QCheckBox::toggled, this, &frm_Formatting::cb_DescUpdate_Click);
}

// Sets or clears the highlight of the five frames. An empty optional means the frame keeps its
// present state, which is different from false, which clears it.
void frm_Formatting::Marks(std::optional<bool> font, std::optional<bool> effects, std::optional<bool> color,
                           std::optional<bool> desc, std::optional<bool> matrix) {
    const std::pair<qelFrameControl*, std::optional<bool>> marks[] = {{qelFrame_Font, font},
                                                                      {qelFrame_Effects, effects},
                                                                      {qelFrame_Color, color},
                                                                      {qelFrame_Desc, desc},
                                                                      {qelFrameMatrix, matrix}};
    // The test asks whether a value was given, not whether it is true; the value itself goes to
    // Focus.
    for (const auto& [frame, on] : marks)
        if (on) frame->Focus(*on);
}

// Adds the tabs and selects Cells. For the two worksheet kinds tested here the sizes tab is not
// added, so code that selects a tab by key has to check that it exists, as setModel does.
void frm_Formatting::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Formatting.Form_Initialize", [&] {
        qelTabControl1->Add(kCells, std::nullopt, kCells, 0);
        const WorksheetType kind = m_Interface::GetWorksheetType();
        if (kind != qelFMEAWS && kind != qelTRIZSession)
            qelTabControl1->Add(kRowsColumns, std::nullopt, kRowsColumns, 0);
        qelTabControl1->Item(kCells).Selected(true);
    });
}

// Handles its own failure instead of letting it reach the trap in Form_Load, so loading goes on
// with the cell's font and the sizes even when the names could not be fetched.
void frm_Formatting::GetInstalledFonts() {
    try {
        lb_Font2->addItems(SortedScreenFontNames());
    } catch (...) {
        // A font that cannot be listed is passed over.
    }
}

// Fills the lists first and then selects what the first cell holds, because a selection needs its
// entry to be present. The Excel application and worksheet in State must be set before the dialog
// is constructed, as both are dereferenced here.
void frm_Formatting::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Formatting.Form_Load", [&] {
        for (const std::string& size : cf::FontSizes())
            lb_Size->addItem(QString::fromStdString(size));
        // This already runs lb_Size_Click and so SampleFont, at a time when the style and font
        // lists are still empty.
        lb_Size->setCurrentRow(0);
        for (const std::string& style : cf::FontStyles())
            lb_Style->addItem(QString::fromStdString(style));
        lb_Style->setCurrentRow(0);
        GetInstalledFonts();
        qelxl::Application& app = *State().ExcelInstance;
        // Without a first cell the dialog falls back to Arial and the first style and size, and
        // the sample box keeps its ordinary colours.
        const std::optional<cf::FirstCell> first = cf::ReadFirstCell(app);
        // The cells' font is shown and kept whether or not the system has it.
        SelectFontName(*lb_Font2,
                       QString::fromStdString(first && !first->fontName.empty() ? first->fontName : "Arial"));
        // The selections made above have enabled the button through their handlers. It is switched
        // off again here and comes back on below if a cell was read.
        but_Apply->setEnabled(false);
        if (first) {
            cp_Cell->Color(first->fillColor);
            cp_Font->Color(first->fontColor);
            sampleBack_ = first->fillColor;
            sampleFore_ = first->fontColor;
            sampleColored_ = true;
            SampleColors();
            const std::vector<std::string>& styles = cf::FontStyles();
            // A style that is not in the list leaves the first entry, selected earlier, in place.
            if (std::find(styles.begin(), styles.end(), first->fontStyle) != styles.end())
                SelectByRule(lb_Style, first->fontStyle);
            // An entry matches when its number equals the size.
            std::string size = "\x01"; // no entry
            // Compares numbers rather than texts, so an entry "10" matches a size of 10.0. If
            // nothing matches, the placeholder text equals no entry and SelectByRule falls back to
            // the first one.
            for (const std::string& s : cf::FontSizes())
                if (std::stod(s) == first->fontSize) size = s;
            SelectByRule(lb_Size, size);
            cb_Strike->setChecked(first->strikethrough);
            // Values other than the three tested leave the check box as it was.
            if (first->underline == -4142)
                cb_Underline->setChecked(false);
            else if (first->underline == 2 || first->underline == -4119)
                cb_Underline->setChecked(true);
            // Reading a cell is a selection in each list, even of the entry already selected.
            but_Apply->setEnabled(true);
        }
        OfferSpreadsheetColors(*ColorPalette1, {cp_Font, cp_Cell});
        cp_Font->setToolTip("Select Font Color");
        cp_Font->DefaultColor(0);
        cp_Cell->DefaultColor(cf::kWhite);
        cp_Cell->setToolTip("Select Cell Color");
        qelxl::Worksheet& sheet = *State().ExcelWorksheet;
        const cf::SizeTexts sizes = cf::ReadSizes(sheet);
        tb_MatrixColumn->setText(QString::fromStdString(sizes.matrixColumn));
        tb_MatrixRow->setText(QString::fromStdString(sizes.matrixRow));
        tb_DescRow->setText(QString::fromStdString(sizes.descRow));
        tb_DescColumn->setText(QString::fromStdString(sizes.descColumn));
        if (first) {
            // Shrink goes before wrap because its handler decides whether the Word Wrap box is
            // enabled. The wrap state is still set on a disabled box, so it shows the cell's own
            // value.
            cb_AutoShrink->setChecked(first->shrinkToFit);
            cb_WordWrap->setChecked(first->wrapText);
        }
        // The up-downs start at the sizes shown, so Apply writes nothing the user has not seen.
        const std::pair<UpDown*, QLineEdit*> pairs[] = {{ud_MatrixRows, tb_MatrixRow},
                                                        {ud_MatrixColumns, tb_MatrixColumn},
                                                        {ud_DescRows, tb_DescRow},
                                                        {ud_DescColumns, tb_DescColumn}};
        for (const auto& [upDown, box] : pairs) {
            // With signals blocked, setting the start value does not run SizeChange, which would
            // replace a text such as "12.75" with a whole number, enable Apply and possibly write
            // to the sheet. The block ends with each pass of the loop.
            const QSignalBlocker quiet(upDown);
            upDown->Value(cf::UpDownValue(box->text().toStdString(), upDown->Max(), app));
        }
        // This has to stay the last step: the handlers run during loading have marked parts such
        // as the font name, and the next Apply would otherwise pass them on as the user's choices.
        set_ = cf::kNoParts; // what loading set is the cell's own
    });
}

// Rebuilds the sample's font from the current state of the controls, so any handler can call it
// without saying what changed. "Bold Italic" turns on both bold and italic; a style other than the
// three named turns both off.
void frm_Formatting::SampleFont() {
    QFont font = tb_Sample->font();
    font.setFamily(lb_Font2->currentItem() ? lb_Font2->currentItem()->text() : QString());
    if (lb_Size->currentItem()) font.setPointSize(lb_Size->currentItem()->text().toInt());
    const std::string style = Selected(lb_Style);
    font.setBold(style == "Bold" || style == "Bold Italic");
    font.setItalic(style == "Italic" || style == "Bold Italic");
    font.setUnderline(cb_Underline->isChecked());
    font.setStrikeOut(cb_Strike->isChecked());
    tb_Sample->setFont(font);
}

// Does nothing until a colour has come from a cell, a picker or Default, so the sample keeps its
// normal palette instead of showing unset colour values.
void frm_Formatting::SampleColors() {
    if (!sampleColored_) return;
    QPalette p = tb_Sample->palette();
    p.setColor(QPalette::Base, SheetColor(sampleBack_));
    p.setColor(QPalette::Text, SheetColor(sampleFore_));
    tb_Sample->setPalette(p);
}

// Besides the font itself, the sample's text changes to the font's name, which is why this handler
// does more than those for size and style.
void frm_Formatting::lb_Font2_Click() {
    qelcommon::Trapped(HandOver, "frm_Formatting.lb_Font2_Click", [&] {
        set_.fontName = true;
        but_Apply->setEnabled(true);
        tb_Sample->setText(QString::fromStdString(Selected(lb_Font2)));
        SampleFont();
    });
}

void frm_Formatting::lb_Size_Click() {
    qelcommon::Trapped(HandOver, "frm_Formatting.lb_Size_Click", [&] {
        set_.fontSize = true;
        but_Apply->setEnabled(true);
        SampleFont();
    });
}

void frm_Formatting::lb_Style_Click() {
    qelcommon::Trapped(HandOver, "frm_Formatting.lb_Style_Click", [&] {
        set_.fontStyle = true;
        but_Apply->setEnabled(true);
        SampleFont();
    });
}

// Marks the property as touched whichever way the box was toggled, since clearing an underline is
// as much a change to apply as setting one.
void frm_Formatting::cb_Underline_Click() {
    set_.underline = true;
    SampleFont();
    but_Apply->setEnabled(true);
}

void frm_Formatting::cb_Strike_Click() {
    set_.strikethrough = true;
    SampleFont();
    but_Apply->setEnabled(true);
}

void frm_Formatting::cb_AutoShrink_Click() {
    set_.shrinkToFit = true;
    but_Apply->setEnabled(true);
    // Word Wrap can't be changed while Auto-Shrink is checked. Its check mark stays as it was, and
    // model still reports it.
    cb_WordWrap->setEnabled(!cb_AutoShrink->isChecked());
}

void frm_Formatting::cb_WordWrap_Click() {
    set_.wrapText = true;
    but_Apply->setEnabled(true);
}

// No part is marked in set_, which covers cell properties; the state of this box is read by
// SizeChange at the next change of a matrix size.
void frm_Formatting::cb_MatrixUpdate_Click() {
    but_Apply->setEnabled(true);
}

void frm_Formatting::cb_DescUpdate_Click() {
    but_Apply->setEnabled(true);
}

// Also called directly by setModel. It copies the picker's colour into the sample's state before
// the sample is repainted, because SampleColors reads the stored values and not the pickers.
void frm_Formatting::cp_Cell_ColorChanged() {
    set_.cellColor = true;
    but_Apply->setEnabled(true);
    sampleBack_ = cp_Cell->Color();
    sampleColored_ = true;
    SampleColors();
}

void frm_Formatting::cp_Font_ColorChanged() {
    set_.fontColor = true;
    but_Apply->setEnabled(true);
    sampleFore_ = cp_Font->Color();
    sampleColored_ = true;
    SampleColors();
}

// Common path of the four up-downs: the box takes the new whole number, the right frame is marked
// and, with Dynamic Update on, this one dimension is written at once. Apply is enabled in both
// cases, and it sends all four sizes, not just the changed one.
void frm_Formatting::SizeChange(UpDown* upDown, QLineEdit* box, QCheckBox* update, cf::Dimension which,
                                bool descFrame) {
    box->setText(QString::number(upDown->Value()));
    Marks(std::nullopt, std::nullopt, std::nullopt, descFrame, !descFrame);
    if (update->isChecked()) cf::ApplyOne(which, upDown->Value());
    but_Apply->setEnabled(true);
}

void frm_Formatting::ud_MatrixRows_Change() {
    qelcommon::Trapped(HandOver, "frm_Formatting.ud_MatrixRows_Change", [&] {
        SizeChange(ud_MatrixRows, tb_MatrixRow, cb_MatrixUpdate, cf::Dimension::MatrixRow, false);
    });
}

void frm_Formatting::ud_MatrixColumns_Change() {
    qelcommon::Trapped(HandOver, "frm_Formatting.ud_MatrixColumns_Change", [&] {
        SizeChange(ud_MatrixColumns, tb_MatrixColumn, cb_MatrixUpdate, cf::Dimension::MatrixColumn, false);
    });
}

void frm_Formatting::ud_DescRows_Change() {
    qelcommon::Trapped(HandOver, "frm_Formatting.ud_DescRows_Change", [&] {
        SizeChange(ud_DescRows, tb_DescRow, cb_DescUpdate, cf::Dimension::DescRow, true);
    });
}

void frm_Formatting::ud_DescColumns_Change() {
    qelcommon::Trapped(HandOver, "frm_Formatting.ud_DescColumns_Change", [&] {
        SizeChange(ud_DescColumns, tb_DescColumn, cb_DescUpdate, cf::Dimension::DescColumn, true);
    });
}

// An empty result matches neither page, so with no tab selected Default changes nothing and Apply
// writes nothing.
std::string frm_Formatting::SelectedTabCaption() const {
    qelTab* tab = qelTabControl1->SelectedTab();
    return tab ? tab->Caption().toStdString() : std::string();
}

// Shows the page that belongs to the tab, clears its highlights and disables Apply until something
// changes there. set_ is not reset, so cell parts touched before a switch are still marked on
// return.
void frm_Formatting::qelTabControl1_TabSelected(qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_Formatting.qelTabControl1_TabSelected", [&] {
        if (!tab) return;
        const QString caption = tab->Caption();
        if (caption == kCells) {
            pb_Fonts->setVisible(true);
            pb_RowColumn->setVisible(false);
            Marks(false, false, false, std::nullopt, std::nullopt);
            qelFrame_Preview->Focus(false);
            but_Apply->setEnabled(false);
        } else if (caption == kRowsColumns) {
            pb_Fonts->setVisible(false);
            pb_RowColumn->setVisible(true);
            but_Apply->setEnabled(false);
            Marks(std::nullopt, std::nullopt, std::nullopt, false, false);
        }
    });
}

// Brings up the same page that Form_Initialize selects, so the visible page and the selected tab
// agree at the start.
void frm_Formatting::qelTabControl1_Ready() {
    pb_Fonts->setVisible(true);
    pb_RowColumn->setVisible(false);
}

// Writes the page of the selected tab and then disables the button until the next change. If a
// write throws, the rest of the body is skipped, so set_ and the button keep their state.
void frm_Formatting::but_Apply_Click() {
    qelcommon::Trapped(HandOver, "frm_Formatting.but_Apply_Click", [&] {
        const std::string caption = SelectedTabCaption();
        if (caption == kCells) {
            cf::ApplyCells(*State().ExcelInstance, model().look, set_);
            // Once written, the parts no longer count as touched; the next Apply passes on what is
            // changed from here on.
            set_ = cf::kNoParts;
        } else if (caption == kRowsColumns) {
            cf::ApplyRowsAndColumns(model().sizes);
        }
        but_Apply->setEnabled(false);
    });
}

// Puts standard values into the controls of the selected page; writing the cell look is left to
// Apply. Auto-Shrink and Word Wrap are not changed, which is why their marks in set_ are carried
// over.
void frm_Formatting::but_Default_Click() {
    qelcommon::Trapped(HandOver, "frm_Formatting.but_Default_Click", [&] {
        const std::string caption = SelectedTabCaption();
        if (caption == kCells) {
            // What Default sets counts as set, even where the first cell has it already.
            set_ = {.shrinkToFit = set_.shrinkToFit, .wrapText = set_.wrapText};
            SelectFontName(*lb_Font2, "Arial");
            if (lb_Style->count() > 0) lb_Style->setCurrentRow(0);
            // The standard size is the second entry, so the list needs at least two; with fewer
            // the selection stays as it is.
            if (lb_Size->count() > 1) lb_Size->setCurrentRow(1);
            cb_Underline->setChecked(false);
            cb_Strike->setChecked(false);
            cp_Cell->Color(cf::kWhite);
            cp_Font->Color(0);
            // The sample's colours are stored and repainted here directly, without going through
            // the pickers' handlers.
            sampleBack_ = cf::kWhite;
            sampleFore_ = 0;
            sampleColored_ = true;
            SampleColors();
            Marks(false, false, false, std::nullopt, std::nullopt);
        } else if (caption == kRowsColumns) {
            // Sizes are shown with decimals but the up-downs hold whole numbers, so each default
            // comes as a text and a rounded value, such as "131.3" with 131.
            const std::tuple<QLineEdit*, const char*, UpDown*, int> defaults[] = {
                {tb_MatrixRow, "12.75", ud_MatrixRows, 13},
                {tb_MatrixColumn, "9", ud_MatrixColumns, 9},
                {tb_DescRow, "131.3", ud_DescRows, 131},
                {tb_DescColumn, "22.4", ud_DescColumns, 22}};
            for (const auto& [box, text, upDown, value] : defaults) {
                box->setText(text);
                upDown->Value(value);
            }
        }
    });
}

// Closes without applying pending changes, though the dialog result is Accepted. Sizes already
// written by Dynamic Update or an earlier Apply stay in the sheet.
void frm_Formatting::but_CancelFont_Click() {
    accept();
}

// Reads the controls afresh at each call and changes nothing, so Apply gets what is on screen.
// Without a selected tab, m.tab keeps its initial value.
frm_Formatting::Model frm_Formatting::model() const {
    Model m;
    if (qelTab* tab = qelTabControl1->SelectedTab()) m.tab = tab->Key().toStdString();
    m.look.fontName = Selected(lb_Font2);
    m.look.fontStyle = Selected(lb_Style);
    m.look.fontSize = Selected(lb_Size);
    m.look.underline = cb_Underline->isChecked();
    m.look.strikethrough = cb_Strike->isChecked();
    m.look.shrinkToFit = cb_AutoShrink->isChecked();
    m.look.wrapText = cb_WordWrap->isChecked();
    m.look.fontColor = cp_Font->Color();
    m.look.cellColor = cp_Cell->Color();
    // The values are assigned by position: matrix row, matrix column, description row, description
    // column. Swapping two would compile and silently exchange the sizes.
    m.sizes = {ud_MatrixRows->Value(), ud_MatrixColumns->Value(), ud_DescRows->Value(),
               ud_DescColumns->Value()};
    m.matrixUpdate = cb_MatrixUpdate->isChecked();
    m.descUpdate = cb_DescUpdate->isChecked();
    return m;
}

// Works through the controls, so their handlers mark parts, redraw the sample and enable Apply as
// for a user's input. The tab goes first, because selecting one disables Apply and would undo what
// the later changes enabled.
void frm_Formatting::setModel(const Model& m) {
    if (qelTabControl1->Exists(QString::fromStdString(m.tab)))
        qelTabControl1->Item(QString::fromStdString(m.tab)).Selected(true);
    SelectByRule(lb_Font2, m.look.fontName);
    SelectByRule(lb_Style, m.look.fontStyle);
    SelectByRule(lb_Size, m.look.fontSize);
    cb_Underline->setChecked(m.look.underline);
    cb_Strike->setChecked(m.look.strikethrough);
    cb_AutoShrink->setChecked(m.look.shrinkToFit);
    // Comes after Auto-Shrink, whose handler may just have disabled this box; in that case the
    // wrap value of the model is left out.
    if (cb_WordWrap->isEnabled()) cb_WordWrap->setChecked(m.look.wrapText);
    // A colour chosen in a picker raises its change event.
    if (m.look.fontColor != cp_Font->Color()) {
        // The handler is called by hand so that the sample and set_ follow the new colour. An
        // equal colour skips both steps and is not marked as touched.
        cp_Font->Color(m.look.fontColor);
        cp_Font_ColorChanged();
    }
    if (m.look.cellColor != cp_Cell->Color()) {
        cp_Cell->Color(m.look.cellColor);
        cp_Cell_ColorChanged();
    }
    // The update boxes are set before the up-downs, so a size change that raises Change is handled
    // under the model's own Dynamic Update setting.
    cb_MatrixUpdate->setChecked(m.matrixUpdate);
    cb_DescUpdate->setChecked(m.descUpdate);
    ud_MatrixRows->Value(m.sizes.matrixRow);
    ud_MatrixColumns->Value(m.sizes.matrixColumn);
    ud_DescRows->Value(m.sizes.descRow);
    ud_DescColumns->Value(m.sizes.descColumn);
}

} // namespace qelTavrin3
