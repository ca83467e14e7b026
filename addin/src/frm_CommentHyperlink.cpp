/*
 * Edits the comment and the hyperlink of the active cell on two tabs. The constructor builds the
 * widgets, then Form_Load sets defaults, lays the cell's existing comment over them and, unless
 * the cell is locked, adds the hyperlink tab. Changes to font, colour and toolbar first reach only
 * the preview in tb_CommentText; the sheet changes when an apply or delete button passes the
 * control values to m_CellAnnotations. The toolbar button numbers double as alignment values, and
 * HyperlinkFilePath keeps the browsed file's full path while the address box may show a relative
 * one. model and setModel carry the control values out and in.
 */
#include "qelTavrin3/frm_CommentHyperlink.h"

#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/State.h"

#include "picker_colors.h"
#include "qfd_gui.h"

#include "common/EntryTrap.h"
#include "common/gui/CFileOpenSaveDialog.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_list.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/shown_text.h"
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qel::gui;
namespace ca = m_CellAnnotations;

namespace {

// Buttons count from 1 and the separator takes number 4, which is why bold is 5. The first three
// values are also the ones stored in CommentFormat::Alignment, so renumbering the toolbar would
// change what is written to and read from a note.
enum CommentButton { kLeft = 1, kCenter = 2, kRight = 3, kBold = 5, kItalic = 6 };

// Selects the first entry equal to `text` (case counting); false when none is.
bool SelectEntry(QComboBox* list, const std::string& text) {
    // findText returns -1 for no match, and the current entry then stays. Choosing another entry
    // raises currentIndexChanged, so dd_Font_Click or dd_Size_Click brings the preview along.
    const int at = list->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) return false;
    list->setCurrentIndex(at);
    return true;
}

// A size as the size list writes it: "9", "10.5".
std::string SizeEntry(double size) {
    // QString::number writes up to six significant digits and no trailing zeros, so 9.0 becomes
    // "9" and can match a list entry exactly.
    return QString::number(size).toStdString();
}

} // namespace

frm_CommentHyperlink::frm_CommentHyperlink(QWidget* parent) : QDialog(parent) {
    // Build must come first, since the two calls after it work on the widgets. Form_Load comes
    // last because its font choice goes into tb_CommentText, whose font UseTahoma might otherwise
    // replace.
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Load();
}

frm_CommentHyperlink::~frm_CommentHyperlink() = default;

void frm_CommentHyperlink::Build() {
    setObjectName("frm_CommentHyperlink");
    setWindowTitle("Cell Annotations");
    setFixedSize(420, 372);

    qelTabControl1 = Named(new qelTabControl(this), "qelTabControl1");
    qelTabControl1->setGeometry(8, 8, 404, 318);
    qelTabControl1->AllowReorder(false);
    // Both panels cover the same area and take turns being visible. Their size fills the tab
    // control: 8 + 388 + 8 = 404 across and 30 + 280 + 8 = 318 down, with the 30 on top left for
    // the tabs.
    pb_CellComments = Named(new PictureBox(qelTabControl1), "pb_CellComments");
    pb_CellComments->setGeometry(8, 30, 388, 280);
    pb_Hyperlink = Named(new PictureBox(qelTabControl1), "pb_Hyperlink");
    pb_Hyperlink->setGeometry(8, 30, 388, 280);
    pb_Hyperlink->setVisible(false);
    BuildCommentPanel();
    BuildHyperlinkPanel();

    but_Close = Named(new QPushButton("Close", this), "but_Close");
    but_Close->setDefault(true); // Enter presses it, but on the tab "Hyperlink"
    but_Close->setGeometry(324, 334, 88, 28);
    but_Close->raise();

    connect(qelTabControl1, &qelTabControl::TabSelected, this,
            &frm_CommentHyperlink::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qelTabControl::Ready, this, &frm_CommentHyperlink::qelTabControl1_Ready);
    connect(but_Close, &QPushButton::clicked, this, &frm_CommentHyperlink::but_Close_Click);
}

void frm_CommentHyperlink::BuildCommentPanel() {
    qelFrame_EnterComment =
        Named(new qelFrameControl(" Enter Comment Text and Choose Formatting ", pb_CellComments),
              "qelFrame_EnterComment");
    qelFrame_EnterComment->setGeometry(0, 0, 388, 240);
    QWidget* f = qelFrame_EnterComment;
    tb_CommentText = Named(new QTextEdit(f), "tb_CommentText");
    tb_CommentText->setGeometry(10, 22, 368, 104);
    // A note gets one format for its whole text, so pasted formatting is kept out.
    tb_CommentText->setAcceptRichText(false);
    dd_Font = Named(new QComboBox(f), "dd_Font");
    dd_Font->setGeometry(10, 134, 170, 24);
    dd_Size = Named(new QComboBox(f), "dd_Size");
    dd_Size->setGeometry(186, 134, 52, 24);

    ImageList1 = Named(new qelImgList(this), "ImageList1");
    // The order of this list gives the pictures their numbers 0 to 4, which the Add calls below
    // pass on; they count from 0 while the buttons count from 1.
    for (TextButton b : {TextButton::AlignLeft, TextButton::AlignCenter, TextButton::AlignRight,
                         TextButton::Bold, TextButton::Italic})
        ImageList1->Add(TextButtonPicture(b));
    Toolbar1 = Named(new qelToolbar(f), "Toolbar1");
    Toolbar1->setGeometry(244, 132, 136, 28);
    Toolbar1->ImageList(ImageList1);
    Toolbar1->Add("Left", {}, tbrCheck, 0);
    Toolbar1->Add("Center", {}, tbrCheck, 1);
    Toolbar1->Add("Right", {}, tbrCheck, 2);
    Toolbar1->Add({}, {}, tbrSeparator);
    Toolbar1->Add("Bold", {}, tbrCheck, 3);
    Toolbar1->Add("Italic", {}, tbrCheck, 4);
    for (int k : {kLeft, kCenter, kRight, kBold, kItalic})
        Toolbar1->ToolTipText(k, Toolbar1->Key(k));

    lblOptions = Named(new QLabel("Options:", f), "lblOptions");
    lblOptions->setGeometry(10, 172, 60, 20);
    cb_Visible = Named(new QCheckBox("Visible", f), "cb_Visible");
    cb_Visible->setGeometry(70, 172, 80, 20);
    cb_AutoSizeComment = Named(new QCheckBox("Auto Size", f), "cb_AutoSizeComment");
    cb_AutoSizeComment->setGeometry(70, 196, 90, 20);
    lb_Font = Named(new QLabel("Font", f), "lb_Font");
    lb_Font->setGeometry(186, 172, 34, 20);
    cp_Font = Named(new qelSwatchbox3::ColorPicker(f), "cp_Font");
    cp_Font->setGeometry(222, 170, 56, 24);
    lb_Back = Named(new QLabel("Back", f), "lb_Back");
    lb_Back->setGeometry(288, 172, 34, 20);
    cp_Back = Named(new qelSwatchbox3::ColorPicker(f), "cp_Back");
    cp_Back->setGeometry(324, 170, 56, 24);
    ColorPalette1 = Named(new qelSwatchbox3::ColorPalette(this), "ColorPalette1");
    ColorPalette1->hide();

    but_Default = Named(new QPushButton("Default", pb_CellComments), "but_Default");
    but_Default->setGeometry(0, 250, 88, 28);
    but_DeleteComment = Named(new QPushButton("Delete", pb_CellComments), "but_DeleteComment");
    but_DeleteComment->setGeometry(150, 250, 88, 28);
    but_ApplyComment = Named(new QPushButton("Add", pb_CellComments), "but_ApplyComment");
    but_ApplyComment->setGeometry(244, 250, 88, 28);

    connect(but_ApplyComment, &QPushButton::clicked, this, &frm_CommentHyperlink::but_ApplyComment_Click);
    connect(but_DeleteComment, &QPushButton::clicked, this, &frm_CommentHyperlink::but_DeleteComment_Click);
    connect(but_Default, &QPushButton::clicked, this, &frm_CommentHyperlink::but_Default_Click);
    connect(Toolbar1, &qelToolbar::ButtonClick, this, &frm_CommentHyperlink::Toolbar1_ButtonClick);
    connect(cp_Font, &qelSwatchbox3::ColorPicker::ColorChanged, this,
            &frm_CommentHyperlink::cp_Font_ColorChanged);
    connect(cp_Back, &qelSwatchbox3::ColorPicker::ColorChanged, this,
            &frm_CommentHyperlink::cp_Back_ColorChanged);
    // Connected before Form_Load fills the lists, so the entries selected there already set the
    // preview font.
    connect(dd_Font, &QComboBox::currentIndexChanged, this, &frm_CommentHyperlink::dd_Font_Click);
    connect(dd_Size, &QComboBox::currentIndexChanged, this, &frm_CommentHyperlink::dd_Size_Click);
}

void frm_CommentHyperlink::BuildHyperlinkPanel() {
    QelSelectFile = Named(new qelFrameControl(" Enter Hyperlink Address and Text to Display ", pb_Hyperlink),
                          "QelSelectFile");
    QelSelectFile->setGeometry(0, 0, 388, 240);
    QWidget* f = QelSelectFile;
    lblLinkType = Named(new QLabel("Link Type:", f), "lblLinkType");
    lblLinkType->setGeometry(10, 24, 80, 20);
    // The three buttons share the parent f, which makes Qt treat them as one exclusive group.
    ob_WebSite = Named(new QRadioButton("Web Site", f), "ob_WebSite");
    ob_WebSite->setGeometry(10, 46, 100, 20);
    ob_Email = Named(new QRadioButton("Email Address", f), "ob_Email");
    ob_Email->setGeometry(120, 46, 120, 20);
    ob_File = Named(new QRadioButton("File", f), "ob_File");
    ob_File->setGeometry(250, 46, 80, 20);
    lb_Hyperlink = Named(new QLabel("Hyperlink:", f), "lb_Hyperlink");
    lb_Hyperlink->setGeometry(10, 80, 200, 20);
    tb_FileLink = Named(new QLineEdit(f), "tb_FileLink");
    tb_FileLink->setGeometry(10, 102, 286, 24);
    but_Browse = Named(new QPushButton("Browse", f), "but_Browse");
    but_Browse->setGeometry(302, 100, 76, 28);
    cb_RelativePath = Named(new QCheckBox("Relative Path", f), "cb_RelativePath");
    cb_RelativePath->setGeometry(10, 132, 140, 20);
    cb_RelativePath->setVisible(false);
    lblTextTo = Named(new QLabel("Text to Display:", f), "lblTextTo");
    lblTextTo->setGeometry(10, 164, 200, 20);
    tb_TexttoDisplay = Named(new QLineEdit(f), "tb_TexttoDisplay");
    tb_TexttoDisplay->setGeometry(10, 186, 368, 24);
    but_DeleteHyperLink = Named(new QPushButton("Remove", pb_Hyperlink), "but_DeleteHyperLink");
    but_DeleteHyperLink->setGeometry(150, 250, 88, 28);
    but_ApplyHyperlink = Named(new QPushButton("Add", pb_Hyperlink), "but_ApplyHyperlink");
    but_ApplyHyperlink->setGeometry(244, 250, 88, 28);

    // clicked comes from the user or from click(), not from setChecked(), so code that wants the
    // caption and the Browse button to follow has to call click().
    connect(ob_WebSite, &QRadioButton::clicked, this, &frm_CommentHyperlink::ob_WebSite_Click);
    connect(ob_Email, &QRadioButton::clicked, this, &frm_CommentHyperlink::ob_Email_Click);
    connect(ob_File, &QRadioButton::clicked, this, &frm_CommentHyperlink::ob_File_Click);
    connect(but_Browse, &QPushButton::clicked, this, &frm_CommentHyperlink::but_Browse_Click);
    connect(cb_RelativePath, &QCheckBox::clicked, this, &frm_CommentHyperlink::cb_RelativePath_Click);
    connect(but_ApplyHyperlink, &QPushButton::clicked, this, &frm_CommentHyperlink::but_ApplyHyperlink_Click);
    connect(but_DeleteHyperLink, &QPushButton::clicked, this,
            &frm_CommentHyperlink::but_DeleteHyperLink_Click);
}

// Asked anew on each use, so a button acts on the cell that is active when it is pressed, not on
// the one shown at loading. ExcelInstance must be set before the dialog is created, as Form_Load
// comes here from the constructor.
qelxl::Range frm_CommentHyperlink::ActiveCell() const {
    return State().ExcelInstance->ActiveCell();
}

void frm_CommentHyperlink::GetInstalledFonts() {
    try {
        dd_Font->addItems(SortedScreenFontNames());
    } catch (...) {
        // A font that cannot be listed is passed over.
    }
}

bool frm_CommentHyperlink::SetFont(const std::string& name) {
    // Shown and kept whether or not the system has it.
    SelectFontName(*dd_Font, QString::fromStdString(name));
    return !name.empty();
}

bool frm_CommentHyperlink::SetFontSize(const std::string& size) {
    return SelectEntry(dd_Size, size);
}

// Maps a style name to the pressed states of the bold and italic buttons: "BoldItalic" presses
// both, "Regular" releases both. An unknown name gives false and leaves the toolbar as it is.
bool frm_CommentHyperlink::SetFontStyle(const std::string& style) {
    const std::pair<const char*, std::pair<bool, bool>> styles[] = {{"Regular", {false, false}},
                                                                    {"Bold", {true, false}},
                                                                    {"Italic", {false, true}},
                                                                    {"BoldItalic", {true, true}}};
    for (const auto& [name, pressed] : styles)
        if (style == name) {
            Toolbar1->Value(kBold, pressed.first ? tbrPressed : tbrUnpressed);
            Toolbar1->Value(kItalic, pressed.second ? tbrPressed : tbrUnpressed);
            return true;
        }
    return false;
}

// The order counts: lists and default colours must be in place before but_Default_Click picks from
// them, and the note is read after it so that its values replace the defaults. A cell without a
// note simply keeps the defaults.
void frm_CommentHyperlink::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.Form_Load", [&] {
        HyperlinkFilePath.clear();
        GetInstalledFonts();
        SetFont(ca::CommentFormat{}.FontName);
        for (const std::string& size : ca::CommentSizes())
            dd_Size->addItem(QString::fromStdString(size));
        OfferSpreadsheetColors(*ColorPalette1, {cp_Font, cp_Back});
        cp_Font->setToolTip("Select Font Color");
        cp_Back->setToolTip("Select Background Color");
        cp_Font->DefaultColor(0);
        cp_Back->DefaultColor(ca::kDefaultBackColor);
        qelTabControl1->Add("Comment", std::nullopt, "Comment");
        but_Default_Click();

        const qelxl::Range cell = ActiveCell();
        if (const std::optional<ca::CommentShown> note = ca::ReadComment(cell)) {
            but_ApplyComment->setText("Apply");
            // The box breaks lines at LF; the note's CR LF pairs become one break each.
            tb_CommentText->setPlainText(QString::fromStdString(note->text).replace("\r\n", "\n"));
            cp_Back->Color(note->format.BackColor);
            previewBack_ = note->format.BackColor;
            cp_Font->Color(note->format.FontColor);
            previewFore_ = note->format.FontColor;
            Preview();
            SetFont(note->format.FontName);
            // A size missing from the list is not added: SelectEntry returns false and the entry
            // chosen by but_Default_Click stays.
            SetFontSize(SizeEntry(note->format.FontSize));
            // Inverse of the coding in but_ApplyComment_Click: 2 is bold, 3 italic, 4 both, and
            // any other value counts as regular.
            SetFontStyle(note->format.FontStyle == 2   ? "Bold"
                         : note->format.FontStyle == 3 ? "Italic"
                         : note->format.FontStyle == 4 ? "BoldItalic"
                                                       : "Regular");
            // Alignment uses the button numbers, so 2 presses Center; a value outside 1 to 3
            // releases all three and previews as left.
            Align(static_cast<int>(note->format.Alignment));
            cb_AutoSizeComment->setChecked(note->autoSize);
            cb_Visible->setChecked(note->visible);
            but_DeleteComment->setVisible(true);
        } else {
            tb_CommentText->clear();
            but_ApplyComment->setText("Add");
            but_DeleteComment->setVisible(false);
        }
        // A locked cell gets no hyperlink tab, which is why setModel tests Exists("Hyperlink")
        // before it touches the link.
        if (!(cell.Locked() == qel::Variant(true))) LoadHyperlink(cell);
        // Selected after LoadHyperlink, so the dialog opens on the comment even when a second tab
        // was added.
        qelTabControl1->Item("Comment").Selected(true);
    });
}

void frm_CommentHyperlink::LoadHyperlink(const qelxl::Range& cell) {
    qelTabControl1->Add("Hyperlink", std::nullopt, "Hyperlink");
    // As the sheet shows it: an error value by its text.
    tb_TexttoDisplay->setText(QString::fromStdString(qel::ShownText(cell.Value())));
    if (const std::optional<ca::LinkShown> link = ca::ReadLink(cell)) {
        QRadioButton* option = link->kind == ca::LinkKind::WebSite ? ob_WebSite
                               : link->kind == ca::LinkKind::Email ? ob_Email
                                                                   : ob_File;
        // click() also runs the handler that sets the caption and the Browse button. It comes
        // before the address is filled in: tb_FileLink is still empty, so ob_File_Click skips its
        // ".." branch and a stored relative address is shown unchanged.
        option->click();
        tb_FileLink->setText(QString::fromStdString(link->address));
        but_ApplyHyperlink->setText("Apply");
        but_DeleteHyperLink->setVisible(true);
    } else {
        but_ApplyHyperlink->setText("Add");
        but_DeleteHyperLink->setVisible(false);
        ob_File->click();
    }
}

void frm_CommentHyperlink::qelTabControl1_TabSelected(qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.qelTabControl1_TabSelected", [&] {
        if (!tab) return;
        // Compared by caption, so these texts must stay the same as those given to Add in
        // Form_Load and LoadHyperlink.
        const QString caption = tab->Caption();
        if (caption == "Comment") {
            pb_CellComments->setVisible(true);
            pb_Hyperlink->setVisible(false);
            but_Close->setDefault(true);
        } else if (caption == "Hyperlink") {
            pb_Hyperlink->setVisible(true);
            pb_CellComments->setVisible(false);
            // Enter in the link's boxes writes the link rather than dropping it.
            but_ApplyHyperlink->setDefault(true);
        }
    });
}

void frm_CommentHyperlink::qelTabControl1_Ready() {
    pb_CellComments->setVisible(true);
}

// Resets the controls for font, size, style, alignment and colours; the text, the two check boxes
// and the note on the sheet stay as they are.
void frm_CommentHyperlink::but_Default_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.but_Default_Click", [&] {
        SetFont(ca::CommentFormat{}.FontName);
        Toolbar1->Value(kBold, tbrUnpressed);
        Toolbar1->Value(kItalic, tbrUnpressed);
        Toolbar1->Value(kLeft, tbrPressed);
        Toolbar1->Value(kCenter, tbrUnpressed);
        Toolbar1->Value(kRight, tbrUnpressed);
        dd_Size->setCurrentIndex(1);
        cp_Font->Color(cp_Font->DefaultColor());
        cp_Back->Color(cp_Back->DefaultColor());
        previewBack_ = cp_Back->DefaultColor();
        previewFore_ = cp_Font->DefaultColor();
        Preview();
    });
}

// Presses one alignment button and releases the other two, which keeps them exclusive although
// each is a plain check button, then aligns the preview. With 3, Right is pressed and the whole
// text moves right.
void frm_CommentHyperlink::Align(int button) {
    for (int k : {kLeft, kCenter, kRight})
        Toolbar1->Value(k, k == button ? tbrPressed : tbrUnpressed);
    const Qt::Alignment to = button == kCenter  ? Qt::AlignHCenter
                             : button == kRight ? Qt::AlignRight
                                                : Qt::AlignLeft;
    QTextOption option = tb_CommentText->document()->defaultTextOption();
    option.setAlignment(to);
    tb_CommentText->document()->setDefaultTextOption(option);
}

// Colours only the edit box, through its palette. It reads previewBack_ and previewFore_, not the
// pickers, so callers update these fields first; SheetColor turns them into colours for Qt.
void frm_CommentHyperlink::Preview() {
    QPalette p = tb_CommentText->palette();
    p.setColor(QPalette::Base, SheetColor(previewBack_));
    p.setColor(QPalette::Text, SheetColor(previewFore_));
    tb_CommentText->setPalette(p);
}

void frm_CommentHyperlink::Toolbar1_ButtonClick(int index) {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.Toolbar1_ButtonClick", [&] {
        // The range test works because Left, Center and Right are 1 to 3 in a row. Alignment
        // applies to the whole text, and bold or italic sets the font of the whole box.
        if (index >= kLeft && index <= kRight) {
            Align(index);
        } else if (index == kBold || index == kItalic) {
            QFont font = tb_CommentText->font();
            if (index == kBold)
                font.setBold(Toolbar1->Value(kBold) == tbrPressed);
            else
                font.setItalic(Toolbar1->Value(kItalic) == tbrPressed);
            tb_CommentText->setFont(font);
        }
        but_ApplyComment->setEnabled(true);
    });
}

void frm_CommentHyperlink::cp_Font_ColorChanged() {
    but_ApplyComment->setEnabled(true);
    previewFore_ = cp_Font->Color();
    Preview();
}

void frm_CommentHyperlink::cp_Back_ColorChanged() {
    but_ApplyComment->setEnabled(true);
    previewBack_ = cp_Back->Color();
    Preview();
}

void frm_CommentHyperlink::dd_Font_Click() {
    try {
        QFont font = tb_CommentText->font();
        font.setFamily(dd_Font->currentText());
        tb_CommentText->setFont(font);
    } catch (...) {
        // The preview keeps its font.
    }
}

void frm_CommentHyperlink::dd_Size_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.dd_Size_Click", [&] {
        // An index of -1 means no entry is selected, and the preview keeps its size.
        if (dd_Size->currentIndex() < 0) return;
        QFont font = tb_CommentText->font();
        font.setPointSize(dd_Size->currentText().toInt());
        tb_CommentText->setFont(font);
    });
}

void frm_CommentHyperlink::but_ApplyComment_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.AddCommenttoWorksheet", [&] {
        const std::string text = tb_CommentText->toPlainText().toStdString();
        // Empty text writes nothing: an existing note stays, and removing it is left to the delete
        // button.
        if (text.empty()) return;
        ca::CommentFormat format;
        format.FontName = dd_Font->currentText().toStdString();
        format.FontSize = dd_Size->currentText().toDouble();
        const bool bold = Toolbar1->Value(kBold) == tbrPressed,
                   italic = Toolbar1->Value(kItalic) == tbrPressed;
        // Two flags become one number, which Form_Load reads back: neither gives 1, bold 2, italic
        // 3, both 4.
        format.FontStyle = bold ? (italic ? 4 : 2) : (italic ? 3 : 1);
        format.FontColor = cp_Font->Color();
        format.BackColor = cp_Back->Color();
        // 0 stands for no pressed button; otherwise the first pressed one gives its number, so
        // Center writes 2.
        format.Alignment = 0;
        for (int k : {kLeft, kCenter, kRight})
            if (Toolbar1->Value(k) == tbrPressed) {
                format.Alignment = k;
                break;
            }
        ca::AddCommenttoWorksheet(ActiveCell(), text, format, cb_AutoSizeComment->checkState() == Qt::Checked,
                                  cb_Visible->checkState() == Qt::Checked);
        // Reached only when AddCommenttoWorksheet did not throw, so the caption and the delete
        // button change once the note is written.
        but_ApplyComment->setText("Apply");
        but_DeleteComment->setVisible(true);
    });
}

void frm_CommentHyperlink::but_DeleteComment_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.but_DeleteComment_Click", [&] {
        ca::DeleteComment(ActiveCell());
        but_DeleteComment->setVisible(false);
        but_ApplyComment->setText("Add");
    });
}

void frm_CommentHyperlink::but_Close_Click() {
    accept();
}

void frm_CommentHyperlink::ob_WebSite_Click() {
    // Browsing and relative paths apply to files alone, so both controls go away here and in
    // ob_Email_Click.
    but_Browse->setVisible(false);
    cb_RelativePath->setVisible(false);
    lb_Hyperlink->setText("Enter web site address:");
}

void frm_CommentHyperlink::ob_Email_Click() {
    but_Browse->setVisible(false);
    cb_RelativePath->setVisible(false);
    lb_Hyperlink->setText("Enter email address:");
}

void frm_CommentHyperlink::ob_File_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.ob_File_Click", [&] {
        but_Browse->setVisible(true);
        lb_Hyperlink->setText("Enter path to file:");
        if (!tb_FileLink->text().isEmpty() && tb_FileLink->text().contains("..")) {
            cb_RelativePath->setVisible(true);
            if (!cb_RelativePath->isChecked()) {
                cb_RelativePath->setChecked(true);
                cb_RelativePath_Click();
            }
        }
    });
}

void frm_CommentHyperlink::but_Browse_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.but_Browse_Click", [&] {
        qelcommon::CFileOpenSaveDialog dialog;
        dialog.flags(6144);
        dialog.Filter("All Files (*.*)|*.*");
        dialog.DefaultFilter(1);
        dialog.HWndOwner(static_cast<std::int64_t>(State().ExcelHwnd));
        dialog.DialogTitle("Choose file for Hyperlink");
        // A cancelled dialog or an empty file name leaves HyperlinkFilePath and the address box
        // unchanged.
        const bool chosen = dialog.Show(0) && !dialog.FileName().isEmpty();
        cb_RelativePath->setVisible(true);
        if (chosen) {
            // The full path is kept apart from the box, so unchecking the relative path can bring
            // it back.
            HyperlinkFilePath = dialog.FileName().toStdString();
            tb_FileLink->setText(QString::fromStdString(HyperlinkFilePath));
        }
    });
}

// Switches the box between two forms of HyperlinkFilePath: checked shows it relative to the folder
// of the worksheet's parent, unchecked shows it in full. The result is worked out from the stored
// path, not from the box, so repeated clicks do not pile up changes.
void frm_CommentHyperlink::cb_RelativePath_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.cb_RelativePath_Click", [&] {
        const Qt::CheckState state = cb_RelativePath->checkState();
        if (state == Qt::Checked) {
            std::string folder;
            if (State().ExcelWorksheet) folder = State().ExcelWorksheet->Parent().Path();
            tb_FileLink->setText(
                QString::fromStdString(m_Interface::GetPathRelative(folder, HyperlinkFilePath)));
        } else if (state == Qt::Unchecked) {
            tb_FileLink->setText(QString::fromStdString(HyperlinkFilePath));
        }
    });
}

// File is the fallback, also when no button is checked, as on a locked cell where LoadHyperlink
// did not run.
ca::LinkKind frm_CommentHyperlink::Kind() const {
    return ob_WebSite->isChecked() ? ca::LinkKind::WebSite
           : ob_Email->isChecked() ? ca::LinkKind::Email
                                   : ca::LinkKind::File;
}

void frm_CommentHyperlink::but_ApplyHyperlink_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.but_ApplyHyperlink_Click", [&] {
        ca::WriteHyperlink(ActiveCell(), Kind(), tb_FileLink->text().toStdString(),
                           tb_TexttoDisplay->text().toStdString());
    });
}

void frm_CommentHyperlink::but_DeleteHyperLink_Click() {
    qelcommon::Trapped(HandOver, "frm_CommentHyperlink.but_DeleteHyperLink_Click",
                       [&] { ca::RemoveHyperlink(ActiveCell(), tb_TexttoDisplay->text().toStdString()); });
}

// Reads the controls, not the sheet, so edits that were not applied yet are included.
frm_CommentHyperlink::Model frm_CommentHyperlink::model() const {
    Model m;
    if (qelTab* tab = qelTabControl1->SelectedTab()) m.tab = tab->Key().toStdString();
    m.text = tb_CommentText->toPlainText().toStdString();
    m.font = dd_Font->currentText().toStdString();
    m.size = dd_Size->currentText().toStdString();
    m.bold = Toolbar1->Value(kBold) == tbrPressed;
    m.italic = Toolbar1->Value(kItalic) == tbrPressed;
    m.alignment = 0;
    for (int k : {kLeft, kCenter, kRight})
        if (Toolbar1->Value(k) == tbrPressed) {
            m.alignment = k;
            break;
        }
    m.fontColor = cp_Font->Color();
    m.backColor = cp_Back->Color();
    m.visible = cb_Visible->isChecked();
    m.autoSize = cb_AutoSizeComment->isChecked();
    m.kind = Kind();
    m.link = tb_FileLink->text().toStdString();
    m.display = tb_TexttoDisplay->text().toStdString();
    m.relativePath = cb_RelativePath->isChecked();
    return m;
}

// Applies the values much as a user would, by clicks where a handler has work to do; nothing is
// written to the sheet until an apply button is used.
void frm_CommentHyperlink::setModel(const Model& m) {
    if (qelTabControl1->Exists(QString::fromStdString(m.tab)))
        qelTabControl1->Item(QString::fromStdString(m.tab)).Selected(true);
    tb_CommentText->setPlainText(QString::fromStdString(m.text));
    // SelectEntry, unlike SetFont, leaves the current font when the name is not in the list.
    SelectEntry(dd_Font, m.font);
    SetFontSize(m.size);
    // Check buttons toggle, so they are clicked only where the state differs.
    if (m.bold != (Toolbar1->Value(kBold) == tbrPressed)) Toolbar1->Click(kBold);
    if (m.italic != (Toolbar1->Value(kItalic) == tbrPressed)) Toolbar1->Click(kItalic);
    // Align gives the same result for a repeated click, so no comparison is needed; 0 keeps the
    // present alignment.
    if (m.alignment >= kLeft && m.alignment <= kRight) Toolbar1->Click(static_cast<int>(m.alignment));
    // A colour chosen in a picker raises its change event.
    if (m.fontColor != cp_Font->Color()) {
        cp_Font->Color(m.fontColor);
        // Called by hand so that previewFore_ and the preview follow the new colour.
        cp_Font_ColorChanged();
    }
    if (m.backColor != cp_Back->Color()) {
        cp_Back->Color(m.backColor);
        cp_Back_ColorChanged();
    }
    cb_Visible->setChecked(m.visible);
    cb_AutoSizeComment->setChecked(m.autoSize);
    // On a locked cell the hyperlink widgets exist but have no tab, so their values are left
    // alone.
    if (!qelTabControl1->Exists("Hyperlink")) return;
    QRadioButton* option = m.kind == ca::LinkKind::WebSite ? ob_WebSite
                           : m.kind == ca::LinkKind::Email ? ob_Email
                                                           : ob_File;
    // The kind comes before the address because ob_File_Click may rewrite tb_FileLink; the text
    // set next then replaces it.
    if (!option->isChecked()) option->click();
    tb_FileLink->setText(QString::fromStdString(m.link));
    tb_TexttoDisplay->setText(QString::fromStdString(m.display));
    // isHidden() asks whether the check box itself was hidden; isVisible() would also be false
    // while its panel is not on show. The click then runs cb_RelativePath_Click, which fills the
    // address box from HyperlinkFilePath.
    if (m.relativePath != cb_RelativePath->isChecked() && !cb_RelativePath->isHidden())
        cb_RelativePath->click();
}

} // namespace qelTavrin3
