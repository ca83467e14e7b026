// ColorPalette: a rectangle of colour boxes in rows. A click selects a box, a
// double-click lets the user change its colour, hovering shows the colour's
// name in a tooltip. Hosts fill it with FillWith(ccExcel) and read Colors 0
// to 39 into their pickers.
//
// Properties are a getter and a setter of the same name (`BoxSize()`,
// `BoxSize(v)`); setters that the container must save emit PropertyChanged.
// Events are the signals Click, MouseOver and ColorChanged.
#pragma once

#include "qelSwatchbox3/Palettes.h"
#include "qelSwatchbox3/PropertyBag.h"

#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;

namespace qelSwatchbox3 {

// The one tooltip window of the process, shared by every palette.
class frmTip : public QWidget {
    Q_OBJECT
public:
    static frmTip* Instance();
    // An empty text hides the window; any other shows it near the cursor.
    void ShowTip(const QString& text, QPoint cursor);
    QString Text() const;

private:
    frmTip();
    QLabel* lblInfo;
};

class ColorPalette : public QWidget {
    Q_OBJECT
public:
    // A new placement: 48 standard colours, box size 12, space 3.
    explicit ColorPalette(QWidget* parent = nullptr);
    ~ColorPalette() override;

    void AboutBox();

    long BackColor() const { return backColor_; }
    void BackColor(long v);
    long ColorStyle() const { return colorStyle_; }
    void ColorStyle(long v);
    // The colour dialog for colour `index`; no event.
    void Customize(short index);
    bool Enabled() const { return isEnabled(); }
    void Enabled(bool v);
    void FillWith(long palette);
    void LoadPalette(const std::string& fileName);
    void Refresh();
    short ColorCount() const { return colorCount_; }
    void ColorCount(short n);
    void SavePalette(const std::string& fileName, long format);
    short SelectedColor() const { return selectedColor_; }
    void SelectedColor(short v);
    long Colors(std::uint8_t index) const;
    void Colors(std::uint8_t index, long color);
    std::string ColorNames(std::uint8_t index) const;
    void ColorNames(std::uint8_t index, const std::string& name);
    long BorderStyle() const { return borderStyle_; }
    void BorderStyle(long v);
    long SelectionStyle() const { return selectionStyle_; }
    void SelectionStyle(long v);
    bool ShowTooltips() const { return showTooltips_; }
    void ShowTooltips(bool v);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void MouseIcon(const QPixmap& icon);
    short MousePointer() const { return mousePointer_; }
    void MousePointer(short v);
    bool AllowCustomize() const { return allowCustomize_; }
    void AllowCustomize(bool v);
    std::uint8_t BoxSize() const { return static_cast<std::uint8_t>(boxSize_); }
    void BoxSize(std::uint8_t v);
    std::uint8_t BoxSpace() const { return static_cast<std::uint8_t>(boxSpace_); }
    void BoxSpace(std::uint8_t v);

    // The whole lists (the property page copies colours in and out).
    const std::vector<long>& ColorList() const { return colors_; }
    const std::vector<std::string>& NameList() const { return names_; }

    // The container's side: design mode or a live form, and the stored properties.
    void UserMode(bool live) { userMode_ = live; }
    bool UserMode() const { return userMode_; }
    void WriteProperties(IPropertyBag& bag) const;
    void ReadProperties(const IPropertyBag& bag);

    // Geometry of the grid for the current size.
    int Pitch() const { return boxSize_ + boxSpace_; }
    int LastColumn() const;
    int LastRow() const;
    short IndexFromPoint(int x, int y) const;
    bool SelectAt(int x, int y);
    short HoverIndex() const { return hoverIndex_; }

    // Event handlers, also driven by the widget's own events. Buttons: 1 left, 2 right, 4 middle.
    void UserControl_MouseDown(int button, int x, int y);
    void UserControl_MouseMove(int button, int x, int y);
    void UserControl_Click();
    void UserControl_DblClick();
    void UserControl_Resize();

    // The tooltip timer: one tick as the timer runs it, and the same step with
    // the cursor given (where the cursor is and whether it is over this control).
    void TooltipTick();
    void TooltipStep(bool cursorOverControl, QPoint cursor);
    bool TooltipTimerActive() const { return tipTimer_.isActive(); }
    int TooltipInterval() const { return tipTimer_.interval(); }

signals:
    void Click();
    void MouseOver(short colorIndex);
    void ColorChanged(short colorIndex);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Repaint() { update(); }
    void Fill(long palette);
    void FillByCount(short n);
    void StartTimer(int ms);
    void StopTimer() { tipTimer_.stop(); }
    int MinimumFor(long style, bool forSize) const;
    void ApplyCursor();

    int boxSpace_ = 3;
    int boxSize_ = 12;
    bool allowCustomize_ = true;
    bool showTooltips_ = true;
    long colorStyle_ = ccInset;
    long selectionStyle_ = ccRaised;
    long borderStyle_ = ccEtched;
    std::vector<long> colors_;
    std::vector<std::string> names_;
    short colorCount_ = 48;
    short selectedColor_ = 0;
    long backColor_ = kButtonFace;
    short hoverIndex_ = -1;
    bool filling_ = false;
    short lastTipIndex_ = 0;
    short lastOverIndex_ = 0;
    bool resizing_ = false;
    bool userMode_ = true;
    short mousePointer_ = 0;
    QPixmap mouseIcon_;
    QTimer tipTimer_;
};

} // namespace qelSwatchbox3
