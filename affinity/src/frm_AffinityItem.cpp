/*
 * Runs the dialog that adds an item to the sheet, or changes or deletes one. OpenForAdd or
 * OpenForModify puts it in its starting state, the handlers keep text, buttons and highlight in
 * step, and model() copies the whole into an ItemModel, which but_Add_Click hands to ApplyItem.
 * The widgets are the store; beside them stand the item's type and name, the modifying flag, the
 * height and the help number. Form_Load has to fill the lists before either Open call, since
 * Choose finds nothing in an empty list. Deleting a group that has ideas takes a second step in
 * the same window.
 */
#include "qelAffinity3/frm_AffinityItem.h"

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/State.h"
#include "qelAffinity3/m_Interface.h"

#include "engine.h"
#include "forms.h"

#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_list.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/toolbar.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>

namespace qelAffinity3 {

namespace {

// At 15 twips a pixel the two heights are 3600 / 15 = 240 and 4560 / 15 = 304 pixels. The delete
// frame reaches from 212 to 296, so the lower height would cut through it and the taller one holds
// it whole; it stays hidden until the delete step.
constexpr int kTwipsPerPixel = 15;
constexpr int kHeight = 3600, kDeleteStepHeight = 4560;
constexpr int kWidthPixels = 482;

using detail::Q;

// The toolbar's pictures: three alignments, bold and italic.
QPixmap AlignPicture(int align) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    const int widths[] = {12, 8, 12, 8, 12};
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        // The 12 pixel bars start at 2 for each alignment, so only the 8 pixel bars move: they
        // start at 2, 4 or 6. drawLine includes both end points, hence the 1 taken off the width
        // below.
        const int x = align == 0 ? 2 : align == 1 ? (16 - w) / 2 : 14 - w;
        g.drawLine(x, 3 + 2 * i, x + w - 1, 3 + 2 * i);
    }
    return p;
}

QPixmap LetterPicture(const char* letter, bool bold, bool italic) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    QFont f("DejaVu Serif", 10);
    f.setBold(bold);
    f.setItalic(italic);
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return p;
}

void Place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
}

} // namespace

// Makes the widgets and their connections; the fonts, sizes and colours come in Form_Load.
frm_AffinityItem::frm_AffinityItem() : SharedForm(HostWindow()) {
    setObjectName("frm_AffinityItem");
    setWindowTitle("Add Item");
    Build();
}

void frm_AffinityItem::Build() {
    qelFrame_Item = new qel::gui::qelFrameControl(" Enter Description and Choose Formatting ", this);
    qelFrame_Item->setObjectName("qelFrame_Item");
    Place(qelFrame_Item, 6, 4, 380, 204);

    tb_Text = new QTextEdit(qelFrame_Item);
    tb_Text->setObjectName("tb_Text");
    // Pasted text loses its formatting here, because model() reads the box as plain text and takes
    // font, style and alignment from the controls.
    tb_Text->setAcceptRichText(false);
    Place(tb_Text, 10, 22, 360, 90);

    dd_Font2 = new QComboBox(qelFrame_Item);
    dd_Font2->setObjectName("dd_Font2");
    Place(dd_Font2, 10, 118, 168, 24);
    dd_Size = new QComboBox(qelFrame_Item);
    dd_Size->setObjectName("dd_Size");
    Place(dd_Size, 184, 118, 52, 24);

    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    // The pictures count from 0 in the order they are added, and the last argument of each button
    // below names one by that number. A picture put in between would shift those after it.
    ImageList1->Add(AlignPicture(0), "left");
    ImageList1->Add(AlignPicture(1), "center");
    ImageList1->Add(AlignPicture(2), "right");
    ImageList1->Add(LetterPicture("B", true, false), "bold");
    ImageList1->Add(LetterPicture("I", false, true), "italic");
    Toolbar1 = new qel::gui::qelToolbar(qelFrame_Item);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->ImageList(ImageList1);
    Toolbar1->Add("left", {}, qel::gui::tbrCheck, 0);
    Toolbar1->Add("center", {}, qel::gui::tbrCheck, 1);
    Toolbar1->Add("right", {}, qel::gui::tbrCheck, 2);
    // The separator takes button number 4, so bold is 5 and italic is 6. The loop over the tips
    // leaves 4 out for the same reason.
    Toolbar1->Add({}, {}, qel::gui::tbrSeparator);
    Toolbar1->Add("bold", {}, qel::gui::tbrCheck, 3);
    Toolbar1->Add("italic", {}, qel::gui::tbrCheck, 4);
    const char* tips[] = {"Align Left", "Center", "Align Right", "", "Bold", "Italic"};
    for (int i = 1; i <= 6; ++i)
        if (i != 4) Toolbar1->ToolTipText(i, tips[i - 1]);
    Place(Toolbar1, 242, 116, 132, 28);

    // Makes a caption and its picker 40 pixels to the right: x = 234 puts the frame's caption at
    // 234 and its picker at 274. The caption goes back through the reference because Form_Resize
    // hides and shows the frame's two widgets together.
    auto picker = [&](const char* name, const char* labelName, const char* label, int x,
                      QLabel*& caption) -> qelSwatchbox3::ColorPicker* {
        caption = new QLabel(label, qelFrame_Item);
        caption->setObjectName(labelName);
        Place(caption, x, 156, 38, 20);
        auto* p = new qelSwatchbox3::ColorPicker(qelFrame_Item);
        p->setObjectName(name);
        Place(p, x + 40, 152, 56, 24);
        return p;
    };
    cp_Font = picker("cp_Font", "Label1", "Font", 10, lb_Font);
    cp_Back = picker("cp_Back", "Label1", "Back", 122, lb_Back);
    cp_Frame = picker("cp_Frame", "lb_Frame", "Frame", 234, lb_Frame);

    qelFrame_DeleteMethod = new qel::gui::qelFrameControl(" Select Delete Method ", this);
    qelFrame_DeleteMethod->setObjectName("qelFrame_DeleteMethod");
    Place(qelFrame_DeleteMethod, 6, 212, 380, 84);
    ob_GroupOnly = new QRadioButton("Delete Group Only", qelFrame_DeleteMethod);
    ob_GroupOnly->setObjectName("ob_GroupOnly");
    Place(ob_GroupOnly, 12, 24, 240, 22);
    ob_GroupandIdeas = new QRadioButton("Delete Group AND Ideas", qelFrame_DeleteMethod);
    ob_GroupandIdeas->setObjectName("ob_GroupandIdeas");
    Place(ob_GroupandIdeas, 12, 50, 240, 22);
    but_Delete2 = new QPushButton("Delete", qelFrame_DeleteMethod);
    but_Delete2->setObjectName("but_Delete2");
    Place(but_Delete2, 290, 36, 80, 26);

    auto button = [&](const char* name, const char* caption, int y) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // A push button in a QDialog is auto-default unless told otherwise, and the focused one
        // would then take Enter away from but_Add.
        b->setAutoDefault(false);
        Place(b, 394, y, 80, 26);
        return b;
    };
    but_Add = button("but_Add", "&Add", 10);
    but_Delete = button("but_Delete", "Delete", 40);
    but_Clear = button("but_Clear", "Clear", 70);
    but_Default = button("but_Default", "Default", 100);
    but_Cancel = button("but_Cancel", "Close", 178);
    // Enter in the text starts a new line; Ctrl+Enter, Alt+A and Enter outside
    // the text add, or apply.
    but_Add->setDefault(true);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its own.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* press = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(press, &QShortcut::activated, this, [this] { qel::gui::PressDefaultButton(*this); });
    }

    ColorPalette1 = new qelSwatchbox3::ColorPalette(this);
    ColorPalette1->setObjectName("ColorPalette1");
    ColorPalette1->hide();

    // Connected after the widgets are set up, so building them runs no handler. Filling the lists
    // in Form_Load does: the first entry added to an empty QComboBox becomes the current one and
    // signals it.
    connect(tb_Text, &QTextEdit::textChanged, this, &frm_AffinityItem::tb_Text_Change);
    connect(dd_Font2, &QComboBox::currentIndexChanged, this, &frm_AffinityItem::dd_Font2_Change);
    connect(dd_Size, &QComboBox::currentIndexChanged, this, &frm_AffinityItem::dd_Size_Click);
    connect(Toolbar1, &qel::gui::qelToolbar::ButtonClick, this, &frm_AffinityItem::Toolbar1_ButtonClick);
    for (qelSwatchbox3::ColorPicker* p : {cp_Font, cp_Back, cp_Frame})
        connect(p, &qelSwatchbox3::ColorPicker::ColorChanged, this, &frm_AffinityItem::ColorChanged);
    connect(but_Add, &QPushButton::clicked, this, &frm_AffinityItem::but_Add_Click);
    connect(but_Delete, &QPushButton::clicked, this, &frm_AffinityItem::but_Delete_Click);
    connect(but_Delete2, &QPushButton::clicked, this, &frm_AffinityItem::but_Delete2_Click);
    connect(but_Clear, &QPushButton::clicked, this, &frm_AffinityItem::but_Clear_Click);
    connect(but_Default, &QPushButton::clicked, this, &frm_AffinityItem::but_Default_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_AffinityItem::but_Cancel_Click);
    // The filter moves the highlight when one of these gets the focus. The font list, toolbar,
    // pickers and Default button are not among them; their handlers set the highlight when they
    // are used.
    for (QWidget* w :
         std::initializer_list<QWidget*>{tb_Text, dd_Size, ob_GroupOnly, ob_GroupandIdeas, but_Delete2,
                                         but_Add, but_Cancel, but_Clear, but_Delete})
        w->installEventFilter(this);
}

void frm_AffinityItem::Form_Load() {
    SetHeightTwips(kHeight);
    but_Delete2->hide();
    qelFrame_DeleteMethod->hide();
    LoadFontList();
    const int arial = dd_Font2->findText("Arial", Qt::MatchExactly | Qt::MatchCaseSensitive);
    // LoadFontList puts Arial in the list where it is absent, so index 1 counts only if the
    // filling broke off before that.
    dd_Font2->setCurrentIndex(arial >= 0 ? arial : 1);
    for (const char* size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        dd_Size->addItem(size);
    ColorPalette1->FillWith(qelSwatchbox3::ccExcel);
    ColorPalette1->hide();
    const std::pair<qelSwatchbox3::ColorPicker*, const char*> pickers[] = {
        {cp_Font, "Select Font Color"},
        {cp_Back, "Select Background Color"},
        {cp_Frame, "Select Frame Color"}};
    for (const auto& [p, tip] : pickers) {
        p->MoreEnabled(false);
        p->CustomEnabled(false);
        p->setToolTip(tip);
    }
    cp_Font->DefaultColor(kBlack);
    // The pickers' first five rows are the spreadsheet's own colours.
    for (std::uint8_t row = 0; row <= 4; ++row)
        for (std::uint8_t col = 0; col <= 7; ++col) {
            // The palette is one run of colours, eight to a row: row 2, column 3 is entry 2 * 8 +
            // 3 = 19, and the two loops take entries 0 to 39. FillWith has to come first, or there
            // would be no spreadsheet colours to copy.
            const long colour = ColorPalette1->Colors(static_cast<std::uint8_t>(row * 8 + col));
            for (qelSwatchbox3::ColorPicker* p : {cp_Font, cp_Back, cp_Frame})
                p->Colors(col, row, colour);
        }
}

void frm_AffinityItem::LoadFontList() {
    // The screen's fonts, and "Arial", which the renderer draws with a
    // metric-compatible font where the system has none.
    qel::ResumeNext([&] {
        QStringList families = qel::gui::ScreenFontNames();
        // Appended before the sort, so that it lands in its alphabetical place.
        if (!families.contains("Arial")) families.append("Arial");
        families.sort(Qt::CaseInsensitive);
        for (const QString& family : families)
            if (!family.isEmpty()) dd_Font2->addItem(family);
    });
}

// Fits the display to the item's kind; it runs at each showing, at a resize while visible and when
// the delete step opens. It may run any number of times, since it first hides the frame's picker
// and shows it again only for a kind that has a frame. A kind without defaults keeps it hidden.
void frm_AffinityItem::Form_Resize() {
    // The box keeps its line breaks as the widget's own; model() gives them
    // as CR LF, the rewrite of this step.
    qel::ResumeNext([&] {
        lb_Frame->hide();
        cp_Frame->hide();
        if (const KindDefaults* d = DefaultsOf(itemType_)) {
            cp_Back->DefaultColor(d->back);
            if (d->frame) {
                const bool segment = itemType_ == AFsegment;
                ob_GroupOnly->setText(segment ? "Delete Segment Only" : "Delete Group Only");
                ob_GroupandIdeas->setText(segment ? "Delete Segment AND Solutions"
                                                  : "Delete Group AND Ideas");
                lb_Frame->show();
                cp_Frame->show();
            }
        }
        SetupHelp();
    });
}

// Chooses the help number from the kind, the modifying flag and, for a group, the delete step. A
// group gives 42 while it is added, 46 while it is modified and 47 once Delete has made way for
// the second delete button.
void frm_AffinityItem::SetupHelp() {
    const bool modify = modifying_;
    switch (itemType_) {
    case AFProblemStatement:
        helpContextID_ = modify ? 43 : 39;
        break;
    case AFIdea:
        helpContextID_ = modify ? 41 : 40;
        break;
    case AFGroup:
        // isHidden tells whether the button itself was hidden. isVisible would also be false while
        // the dialog is not on screen, and SetupHelp could then not tell the delete step.
        helpContextID_ = but_Delete->isHidden() && !but_Delete2->isHidden() ? 47 : modify ? 46 : 42;
        break;
    default:
        break; // solutions and segments keep the dialog's own
    }
}

void frm_AffinityItem::SetHeightTwips(int twips) {
    // Kept in twips because model() reports the height in that unit. On a visible dialog the new
    // size below also leads through resizeEvent to Form_Resize.
    heightTwips_ = twips;
    setFixedSize(kWidthPixels, twips / kTwipsPerPixel);
}

void frm_AffinityItem::Caption(const std::string& caption) {
    setWindowTitle(Q(caption));
}

// Prepares the dialog for a new item. The type has to be set first, as but_Default_Click looks up
// the defaults by it.
void frm_AffinityItem::OpenForAdd(long itemType, const std::string& caption) {
    ItemType(itemType);
    Caption(caption);
    modifying_ = false;
    but_Add->setText("&Add");
    but_Delete->hide();
    but_Default_Click();
    // Has to stay last: but_Default_Click enables the button, and so do the handlers it sets off.
    but_Add->setEnabled(false);
}

// Shows an existing item's look in the controls. The settings go through the same handlers a
// user's choice does, so the text box follows them. The fields of extra are optional, and one that
// is absent leaves its control or the item's name as it was.
void frm_AffinityItem::OpenForModify(long itemType, const std::string& caption, const ItemLook& look,
                                     const Modify& extra) {
    ItemType(itemType);
    Caption(caption);
    modifying_ = true;
    but_Add->setText("&Apply");
    but_Add->setEnabled(false);
    // Solutions and segments are deleted elsewhere: no Delete that does nothing.
    but_Delete->setVisible(itemType == AFProblemStatement || itemType == AFGroup || itemType == AFIdea);
    SetText(BoxText(look.Text));
    cp_Back->Color(look.BackColor);
    cp_Font->Color(look.FontColor);
    if (extra.fontDefault) cp_Font->DefaultColor(*extra.fontDefault);
    if (extra.backDefault) cp_Back->DefaultColor(*extra.backDefault);
    if (extra.frameColor) cp_Frame->Color(*extra.frameColor);
    // The item's own font, whether or not the system has it.
    qel::gui::SelectFontName(*dd_Font2, Q(look.FontName));
    SetFontSize(qel::NumberToString(look.FontSize));
    // These three press at most one button, and an alignment other than left, centre or right
    // presses none.
    if (look.HorizontalAlignment == qelxl::xlLeft) Toolbar1_ButtonClick(kAlignLeftButton);
    if (look.HorizontalAlignment == qelxl::xlCenter) Toolbar1_ButtonClick(kAlignCenterButton);
    if (look.HorizontalAlignment == qelxl::xlRight) Toolbar1_ButtonClick(kAlignRightButton);
    if (look.Bold) {
        Toolbar1_ButtonClick(kBoldButton);
        // The handler turns over the font of the text and leaves the button alone, so the button
        // is pressed here. Without this model() would report bold as off, and italic likewise
        // below.
        Toolbar1->Value(kBoldButton, qel::gui::tbrPressed);
    }
    if (look.Italic) {
        Toolbar1_ButtonClick(kItalicButton);
        Toolbar1->Value(kItalicButton, qel::gui::tbrPressed);
    }
    // The delete handlers find an idea or a group by this name, so it must be given for those two.
    // The problem statement is found as "Heading" instead.
    if (extra.itemID) ItemID(*extra.itemID);
}

// Copies the state of the controls without changing them or reading the sheet. Whether something
// is shown is taken from isHidden, so the answer holds before the dialog is on screen too.
ItemModel frm_AffinityItem::model() const {
    ItemModel m;
    m.ItemType = itemType_;
    m.ItemID = itemID_;
    m.Modifying = modifying_;
    m.Caption = windowTitle().toStdString();
    m.Text = BoxText(tb_Text->toPlainText().toStdString());
    m.Font = dd_Font2->currentText().toStdString();
    m.Size = dd_Size->currentText().toStdString();
    // Buttons count from 1, so element 0 is not set here, and element 4 belongs to the separator.
    for (int b = 1; b <= 6; ++b)
        m.Pressed[static_cast<std::size_t>(b)] = Pressed(b);
    m.FontColor = cp_Font->Color();
    m.BackColor = cp_Back->Color();
    m.FrameColor = cp_Frame->Color();
    m.FontDefault = cp_Font->DefaultColor();
    m.BackDefault = cp_Back->DefaultColor();
    m.FrameDefault = cp_Frame->DefaultColor();
    m.FrameShown = !cp_Frame->isHidden() && !lb_Frame->isHidden();
    // The & marks the Alt letter of the caption and is no part of the word: "&Apply" gives
    // "Apply".
    m.AddCaption = QString(but_Add->text()).remove('&').toStdString();
    m.AddEnabled = but_Add->isEnabled();
    m.DeleteShown = !but_Delete->isHidden();
    m.Delete2Shown = !but_Delete2->isHidden();
    m.DeleteMethodShown = !qelFrame_DeleteMethod->isHidden();
    m.GroupOnly = ob_GroupOnly->isChecked();
    m.GroupAndIdeas = ob_GroupandIdeas->isChecked();
    m.GroupOnlyCaption = ob_GroupOnly->text().toStdString();
    m.GroupAndIdeasCaption = ob_GroupandIdeas->text().toStdString();
    m.HeightTwips = heightTwips_;
    m.HelpContextID = helpContextID_;
    m.ItemFrameHighlighted = qelFrame_Item->Focus();
    m.DeleteFrameHighlighted = qelFrame_DeleteMethod->Focus();
    return m;
}

long frm_AffinityItem::FrameColor() const {
    return cp_Frame->Color();
}

bool frm_AffinityItem::Pressed(int button) const {
    return Toolbar1->Value(button) == qel::gui::tbrPressed;
}

void frm_AffinityItem::SetText(const std::string& text) {
    QString shown = Q(text);
    // The pair has to be replaced before the single CR. In the other order the CR LF in "a\r\nb"
    // would become two line feeds and show an empty line between a and b.
    shown.replace("\r\n", "\n");
    shown.replace('\r', '\n');
    tb_Text->setPlainText(shown);
}

void frm_AffinityItem::Highlight(bool item, bool deleteMethod) {
    qelFrame_Item->Focus(item);
    qelFrame_DeleteMethod->Focus(deleteMethod);
}

// Puts the kind's own formatting and colours into the controls and leaves the words of the text
// alone. OpenForAdd uses it as well as the button. For a kind without defaults just the highlight
// and the Add button change.
void frm_AffinityItem::but_Default_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.but_Default_Click", [&] {
        if (const KindDefaults* d = DefaultsOf(itemType_)) {
            Toolbar1_ButtonClick(d->alignButton);
            if (itemType_ == AFProblemStatement) Toolbar1_ButtonClick(kBoldButton);
            SetFont("Arial");
            SetFontSize(qel::NumberToString(d->size));
            SetFontStyle(d->style);
            cp_Font->Color(kBlack);
            cp_Font->DefaultColor(kBlack);
            cp_Back->Color(d->back);
            cp_Back->DefaultColor(d->back);
            if (d->frame) {
                cp_Frame->Color(kWhite);
                cp_Frame->DefaultColor(kWhite);
            }
            if (itemType_ == AFGroup) {
                // SetFontStyle moves the toolbar buttons and not the text, so a group's bold is
                // put on the text box here.
                QFont f = tb_Text->font();
                f.setBold(true);
                tb_Text->setFont(f);
            }
        }
        Highlight(true, false);
        but_Add->setEnabled(true);
    });
}

// Handles a toolbar button, whether clicked or called for by the Open functions and the defaults.
// Alignment is one choice out of three, while bold and italic each turn over the state the text's
// font has. Another number changes no formatting.
void frm_AffinityItem::Toolbar1_ButtonClick(int button) {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.Toolbar1_ButtonClick", [&] {
        Highlight(true, false);
        if (button >= kAlignLeftButton && button <= kAlignRightButton) {
            // Sets all three, since the buttons are separate checks and a second one could
            // otherwise stay pressed.
            for (int b = kAlignLeftButton; b <= kAlignRightButton; ++b)
                Toolbar1->Value(b, b == button ? qel::gui::tbrPressed : qel::gui::tbrUnpressed);
            // QTextEdit aligns the paragraphs of the selection, so without this only the one with
            // the cursor would move.
            tb_Text->selectAll();
            const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            // The array counts from 0 and the buttons from 1: button 2 takes element 1, the
            // centre.
            tb_Text->setAlignment(align[button - 1]);
        } else if (button == kBoldButton || button == kItalicButton) {
            QFont f = tb_Text->font();
            if (button == kBoldButton)
                f.setBold(!f.bold());
            else
                f.setItalic(!f.italic());
            tb_Text->setFont(f);
        }
        but_Add->setEnabled(true);
    });
}

bool frm_AffinityItem::SetFont(const std::string& name) {
    return Choose(dd_Font2, name, "SetFont");
}

bool frm_AffinityItem::SetFontSize(const std::string& size) {
    return Choose(dd_Size, size, "SetFontSize");
}

// Selects an entry by its text for SetFont and SetFontSize. An entry that is not listed gives
// false and leaves the present choice alone.
bool frm_AffinityItem::Choose(QComboBox* list, const std::string& entry, const char* procedure) {
    return qelcommon::Trapped(HandOver, std::string("frm_AffinityItem.") + procedure, false, [&] {
        // Exactly the entry: "10.5" is no size of the list.
        const int at = list->findText(Q(entry), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at < 0) return false;
        // QComboBox signals only a changed index, so choosing the entry already shown runs no
        // handler.
        list->setCurrentIndex(at);
        return true;
    });
}

bool frm_AffinityItem::SetFontStyle(const std::string& style) {
    return qelcommon::Trapped(HandOver, "frm_AffinityItem.SetFontStyle", false, [&] {
        // Worked out before a button is touched, so an unknown style returns false and leaves both
        // as they were. "BoldItalic" presses both, "Regular" neither.
        bool bold = false, italic = false;
        if (style == "Bold")
            bold = true;
        else if (style == "Italic")
            italic = true;
        else if (style == "BoldItalic")
            bold = italic = true;
        else if (style != "Regular")
            return false;
        Toolbar1->Value(kBoldButton, bold ? qel::gui::tbrPressed : qel::gui::tbrUnpressed);
        Toolbar1->Value(kItalicButton, italic ? qel::gui::tbrPressed : qel::gui::tbrUnpressed);
        return true;
    });
}

void frm_AffinityItem::tb_Text_Change() {
    but_Add->setEnabled(true);
}

void frm_AffinityItem::dd_Font2_Change() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.dd_Font2_Change", [&] {
        Highlight(true, false);
        QFont f = tb_Text->font();
        f.setFamily(dd_Font2->currentText());
        tb_Text->setFont(f);
        but_Add->setEnabled(true);
    });
}

void frm_AffinityItem::dd_Size_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.dd_Size_Click", [&] {
        Highlight(true, false);
        QFont f = tb_Text->font();
        // With nothing chosen the text is empty and holds no number to convert, so the font keeps
        // its size.
        if (!dd_Size->currentText().isEmpty())
            f.setPointSize(qel::CheckedInt(qel::CDbl(dd_Size->currentText().toStdString())));
        tb_Text->setFont(f);
        but_Add->setEnabled(true);
    });
}

// Serves all three pickers. The text box does not show the colours; model() reads them from the
// pickers when the item is applied.
void frm_AffinityItem::ColorChanged() {
    Highlight(true, false);
    but_Add->setEnabled(true);
}

void frm_AffinityItem::but_Add_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.but_Add_Click", [&] {
        // An empty box is left without a word and nothing is written. Blanks count as text and
        // pass.
        if (tb_Text->toPlainText().isEmpty()) return;
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        // Raised inside Trapped, so a missing worksheet takes the same way out as other errors of
        // the handler.
        if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        ApplyItem(*ws, model());
        if (itemType_ == AFProblemStatement) {
            // After its first Add the problem statement is modified here.
            but_Add->setEnabled(false);
            but_Add->setText("&Apply");
            but_Delete->show();
            modifying_ = true;
        } else if (modifying_) {
            // Nothing is left to apply until a control changes and its handler enables the button
            // again. While ideas or groups are being added it stays enabled, and the selected text
            // gives way to the next one typed.
            but_Add->setEnabled(false);
        }
        tb_Text->setFocus();
        tb_Text->selectAll();
    });
}

// Deletes the item, or opens the second step for a group that has ideas. The sheet is held in a
// local pointer, so the work after Unload does not go through the dialog.
void frm_AffinityItem::but_Delete_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.but_Delete_Click", [&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        switch (itemType_) {
        case AFProblemStatement:
            // A failure here, such as there being no heading, does not keep the dialog from
            // closing.
            qel::ResumeNext([&] { m_Interface::DeleteItem(*ws, ws->Shapes().Item("Heading")); });
            Unload();
            break;
        case AFIdea:
            // Not shielded like the heading: if this fails, the dialog stays open and the
            // reordering below is left out.
            m_Interface::DeleteItem(*ws, ws->Shapes().Item(itemID_));
            Unload();
            m_Interface::ReorderGroups(*ws);
            m_Interface::ReOrderUngroupedIdeas(*ws);
            break;
        case AFGroup: {
            const int group = detail::NumberAfterUnderscore(itemID_);
            // Checked before the count is looked at, because but_Delete2_Click acts by the radio
            // buttons. An empty group is deleted straight away by this setting, and the second
            // step opens with it chosen.
            ob_GroupOnly->setChecked(true);
            if (m_Interface::GetNumberofIdeasinGroup(*ws, group) == 0) {
                but_Delete2_Click();
                Unload();
                break;
            }
            but_Delete->hide();
            but_Delete2->show();
            but_Delete2->setDefault(true); // Enter now deletes by the method chosen
            SetHeightTwips(kDeleteStepHeight);
            // Has to come after the two buttons have changed places, since SetupHelp knows the
            // delete step by which of them is hidden.
            Form_Resize();
            qelFrame_DeleteMethod->show();
            break;
        }
        default:
            break;
        }
    });
}

// Deletes the group by the method chosen and closes. Radio buttons with one parent exclude each
// other in Qt, and but_Delete_Click has checked one beforehand.
void frm_AffinityItem::but_Delete2_Click() {
    qelcommon::Trapped(HandOver, "frm_AffinityItem.but_Delete2_Click", [&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        const int group = detail::NumberAfterUnderscore(itemID_);
        // The last argument is true to delete the group only and false to delete its ideas with
        // it.
        if (ob_GroupOnly->isChecked())
            m_Interface::DeleteGroupOnWorksheet(*ws, group, true);
        else if (ob_GroupandIdeas->isChecked())
            m_Interface::DeleteGroupOnWorksheet(*ws, group, false);
        Unload();
    });
}

void frm_AffinityItem::but_Clear_Click() {
    // Empties the text and keeps the formatting. The change enables but_Add, but but_Add_Click
    // takes no empty text.
    qelcommon::Trapped(HandOver, "frm_AffinityItem.but_Clear_Click", [&] { tb_Text->clear(); });
}

void frm_AffinityItem::but_Cancel_Click() {
    Unload();
}

void frm_AffinityItem::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    // Form_Load already sets a size before the dialog is shown; that case is left to showEvent.
    if (isVisible()) Form_Resize();
}

void frm_AffinityItem::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    Form_Resize(); // the display set-up of the first showing
}

bool frm_AffinityItem::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the text starts a new line of it, with or without Shift; the
    // window's shortcut takes Ctrl+Enter before the text sees it.
    if (watched == tb_Text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // insertText also replaces a selection, as typing would.
            tb_Text->textCursor().insertText("\n");
            // Ends the key press here; passed on, QTextEdit would add a line break of its own.
            return true;
        }
    }
    // The focus event is only watched: it goes on to the base class below, so the widget still
    // receives it.
    if (event->type() == QEvent::FocusIn) {
        if (watched == tb_Text) {
            Highlight(true, false);
            tb_Text->selectAll();
        } else if (watched == dd_Size) {
            Highlight(true, false);
        } else if (watched == ob_GroupOnly || watched == ob_GroupandIdeas || watched == but_Delete2) {
            Highlight(false, true);
        } else {
            // The plain buttons at the side belong to neither frame.
            Highlight(false, false);
        }
    }
    return Form::eventFilter(watched, event);
}

namespace detail {

long FrameColor() {
    // The picker is read at the moment of the call, so a colour chosen but not yet applied counts
    // too.
    const frm_AffinityItem* form = frm_AffinityItem::Loaded();
    return form ? form->FrameColor() : kWhite;
}

} // namespace detail

} // namespace qelAffinity3
