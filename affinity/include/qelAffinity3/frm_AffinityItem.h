// The item dialog "frm_AffinityItem": the text and look of one item (problem
// statement, group, idea, solution or segment), added to the worksheet,
// applied to an existing item, or the item deleted. The dialog calls the
// engine itself; its opener sets it up, shows it and reads nothing back. One
// shared instance: the engine's group procedures read its frame colour.
#pragma once

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/ItemModel.h"

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qel::gui {
class qelFrameControl;
class qelImgList;
class qelToolbar;
} // namespace qel::gui

namespace qelSwatchbox3 {
class ColorPicker;
class ColorPalette;
} // namespace qelSwatchbox3

namespace qelAffinity3 {

class frm_AffinityItem : public SharedForm<frm_AffinityItem> {
    Q_OBJECT
    Q_PROPERTY(long HelpContextID READ HelpContextID)
public:
    // Load(), Loaded() and Unload() as every shared dialog.

    ItemModel model() const;
    long HelpContextID() const { return helpContextID_; }
    // The frame picker's colour.
    long FrameColor() const;

    // Set up by the openers.
    long ItemType() const { return itemType_; }
    void ItemType(long type) { itemType_ = type; }
    const std::string& ItemID() const { return itemID_; }
    void ItemID(const std::string& id) { itemID_ = id; }
    void Caption(const std::string& caption);
    // Add mode: caption but_Add "Add", but_Delete hidden, the kind's defaults, but_Add disabled.
    void OpenForAdd(long itemType, const std::string& caption);
    // Modify mode on an item's shape. The pickers' default colours and the
    // item's name are set where given; a group's frame colour is loaded.
    struct Modify {
        std::optional<long> fontDefault, backDefault;
        std::optional<std::string> itemID;
        std::optional<long> frameColor;
    };
    void OpenForModify(long itemType, const std::string& caption, const ItemLook& look, const Modify& extra);

    // Public operations.
    void but_Default_Click();
    void Toolbar1_ButtonClick(int button);
    bool SetFont(const std::string& name);
    bool SetFontSize(const std::string& size);
    bool SetFontStyle(const std::string& style);
    void but_Delete2_Click();

    // Event procedures.
    void Form_Load();
    void Form_Resize();
    void but_Add_Click();
    void but_Delete_Click();
    void but_Clear_Click();
    void but_Cancel_Click();
    void tb_Text_Change();
    void dd_Font2_Change();
    void dd_Size_Click();
    void ColorChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SharedForm<frm_AffinityItem>;
    frm_AffinityItem();
    void Build();
    void LoadFontList();
    void Highlight(bool item, bool deleteMethod);
    void SetupHelp();
    void SetHeightTwips(int twips);
    void SetText(const std::string& text); // as code sets the box: the change handler runs
    bool Pressed(int button) const;
    // Selects exactly that entry of the list; False when it has none.
    bool Choose(QComboBox* list, const std::string& entry, const char* procedure);

    long itemType_ = 0;
    std::string itemID_;
    long helpContextID_ = 0;
    int heightTwips_ = 0;
    bool modifying_ = false;

    qel::gui::qelFrameControl *qelFrame_Item = nullptr, *qelFrame_DeleteMethod = nullptr;
    QTextEdit* tb_Text = nullptr;
    QComboBox *dd_Font2 = nullptr, *dd_Size = nullptr;
    qel::gui::qelToolbar* Toolbar1 = nullptr;
    qel::gui::qelImgList* ImageList1 = nullptr;
    qelSwatchbox3::ColorPicker *cp_Font = nullptr, *cp_Back = nullptr, *cp_Frame = nullptr;
    qelSwatchbox3::ColorPalette* ColorPalette1 = nullptr;
    QLabel *lb_Font = nullptr, *lb_Back = nullptr, *lb_Frame = nullptr;
    QRadioButton *ob_GroupOnly = nullptr, *ob_GroupandIdeas = nullptr;
    QPushButton *but_Delete2 = nullptr, *but_Add = nullptr, *but_Delete = nullptr, *but_Clear = nullptr,
                *but_Default = nullptr, *but_Cancel = nullptr;
};

} // namespace qelAffinity3
