// The dialog "Cell Annotations": the formatted note of the active cell on the
// tab "Comment" and, for an unlocked cell, its HYPERLINK formula on the tab
// "Hyperlink" (CellAnnotations.h does the reading and writing). The dialog
// stays open after each Apply, Delete or Remove; Close ends it. Enter presses
// Close, on the tab "Hyperlink" the link's Add or Apply.
#pragma once

#include "qelTavrin3/CellAnnotations.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qel::gui {
class PictureBox;
class qelFrameControl;
class qelImgList;
class qelTab;
class qelTabControl;
class qelToolbar;
} // namespace qel::gui

namespace qelSwatchbox3 {
class ColorPalette;
class ColorPicker;
} // namespace qelSwatchbox3

namespace qelTavrin3 {

class frm_CommentHyperlink : public QDialog {
    Q_OBJECT
public:
    struct Model {
        std::string tab = "Comment";
        std::string text{}; // line breaks as LF
        std::string font{}, size{};
        bool bold = false, italic = false;
        long alignment = 1; // 1 Left, 2 Center, 3 Right, 0 none
        long fontColor = 0, backColor = m_CellAnnotations::kDefaultBackColor;
        bool visible = false, autoSize = false;
        m_CellAnnotations::LinkKind kind = m_CellAnnotations::LinkKind::File;
        std::string link{}, display{};
        bool relativePath = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the spreadsheet's active cell.
    explicit frm_CommentHyperlink(QWidget* parent = nullptr);
    ~frm_CommentHyperlink() override;

    Model model() const;
    // As the user would: tab, text, lists, toolbar buttons, pickers, boxes.
    void setModel(const Model& m);

    // Procedures of the form.
    void GetInstalledFonts();
    // Selects the font `name`, listed or not (a font the system lacks is
    // added to the list).
    bool SetFont(const std::string& name);
    bool SetFontSize(const std::string& size);
    bool SetFontStyle(const std::string& style);

    // Event procedures.
    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void but_ApplyComment_Click();
    void but_DeleteComment_Click();
    void but_Default_Click();
    void but_Close_Click();
    void Toolbar1_ButtonClick(int index);
    void cp_Font_ColorChanged();
    void cp_Back_ColorChanged();
    void dd_Font_Click();
    void dd_Size_Click();
    void ob_WebSite_Click();
    void ob_Email_Click();
    void ob_File_Click();
    void but_Browse_Click();
    void cb_RelativePath_Click();
    void but_ApplyHyperlink_Click();
    void but_DeleteHyperLink_Click();

private:
    void Build();
    void BuildCommentPanel();
    void BuildHyperlinkPanel();
    void LoadHyperlink(const qelxl::Range& cell);
    void Align(int button);
    void Preview();
    qelxl::Range ActiveCell() const;
    m_CellAnnotations::LinkKind Kind() const;

    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox *pb_CellComments, *pb_Hyperlink;
    qel::gui::qelFrameControl *qelFrame_EnterComment, *QelSelectFile;
    QTextEdit* tb_CommentText;
    QComboBox *dd_Font, *dd_Size;
    qel::gui::qelToolbar* Toolbar1;
    qel::gui::qelImgList* ImageList1;
    QCheckBox *cb_Visible, *cb_AutoSizeComment;
    QLabel *lblOptions, *lb_Font, *lb_Back;
    qelSwatchbox3::ColorPicker *cp_Font, *cp_Back;
    qelSwatchbox3::ColorPalette* ColorPalette1;
    QPushButton *but_Default, *but_DeleteComment, *but_ApplyComment, *but_Close;
    QLabel *lblLinkType, *lb_Hyperlink, *lblTextTo;
    QRadioButton *ob_WebSite, *ob_Email, *ob_File;
    QLineEdit *tb_FileLink, *tb_TexttoDisplay;
    QPushButton *but_Browse, *but_ApplyHyperlink, *but_DeleteHyperLink;
    QCheckBox* cb_RelativePath;

    std::string HyperlinkFilePath;
    // The preview's look, drawn on tb_CommentText.
    long previewFore_ = 0, previewBack_ = m_CellAnnotations::kDefaultBackColor;
};

} // namespace qelTavrin3
