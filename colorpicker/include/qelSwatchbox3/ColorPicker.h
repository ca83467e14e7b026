// ColorPicker: a small button showing the current colour beside a drop-down
// arrow. A click or the space bar drops down frmPicker; the colour chosen
// there becomes Color and, when it differs, the control emits ColorChanged.
// Any colour chosen there, also the one shown, emits ColorPicked after that.
// Writing Color from code emits neither.
//
// The control keeps 48 standard colours (8 columns by 6 rows; the drop-down
// shows rows 0 to 4), 8 custom colours and its settings. Properties are a
// getter and a setter of the same name; setters that the container must save
// emit PropertyChanged with the property's name.
#pragma once

#include "qelSwatchbox3/Palettes.h"
#include "qelSwatchbox3/PropertyBag.h"

#include "qel/variant.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

namespace qelSwatchbox3 {

class ColorPicker : public QWidget {
    Q_OBJECT
public:
    enum class Face { Normal, Hot, Pressed };

    // A new placement: standard colours from PALETTES 48, white colour and
    // default colour, white custom slots, everything shown.
    explicit ColorPicker(QWidget* parent = nullptr);

    void AboutBox();
    void DropDown();
    // Left and Top in twips on the screen.
    void DropDown2(float left, float top);
    bool IsCustom() const { return isCustom_; }
    std::string MoreCaption() const { return moreCaption_; }
    void MoreCaption(const std::string& v);
    std::string DefaultCaption() const { return defaultCaption_; }
    void DefaultCaption(const std::string& v);
    void LoadPalette(const std::string& fileName);
    void SavePalette(const std::string& fileName, long format);
    void ResetPalette();
    short BorderStyle() const { return borderStyle_; }
    void BorderStyle(short v);
    short Appearance() const { return appearance_; }
    void Appearance(short v);
    long BackColor() const { return backColor_; }
    void BackColor(long v);
    long Color() const { return color_; }
    void Color(long v);
    long DefaultColor() const { return defaultColor_; }
    void DefaultColor(long v);
    qel::Variant CustomColors(long index) const;
    void CustomColors(long index, const qel::Variant& value);
    long Colors(std::uint8_t col, std::uint8_t row) const;
    void Colors(std::uint8_t col, std::uint8_t row, long color);
    bool MoreEnabled() const { return moreEnabled_; }
    void MoreEnabled(bool v);
    bool CustomEnabled() const { return customEnabled_; }
    void CustomEnabled(bool v);
    bool DefaultEnabled() const { return defaultEnabled_; }
    void DefaultEnabled(bool v);
    bool AutoUpdateCustom() const { return autoUpdateCustom_; }
    void AutoUpdateCustom(bool v);

    const std::array<long, 48>& StandardColors() const { return standard_; }

    // The container's property bag: values equal to their defaults are left out.
    void WriteProperties(IPropertyBag& bag) const;
    void ReadProperties(const IPropertyBag& bag);

    // Handlers, also driven by the widget's own events. Buttons: 1 left, 2 right, 4 middle.
    void UserControl_MouseDown(int button, int x, int y);
    void UserControl_MouseMove(int button, int x, int y);
    void UserControl_MouseUp(int button, int x, int y);
    void UserControl_Click();
    void UserControl_KeyPress(int keyAscii);

    Face CurrentFace() const { return face_; }
    bool Captured() const { return captured_; }
    int LastButton() const { return lastButton_; }

signals:
    void ColorChanged();
    void ColorPicked();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void LoadDefaultColors();
    void DrawFace(QPainter& p, int x0, int y0);
    bool Inside(int x, int y) const { return x >= 0 && x <= width() && y >= 0 && y <= height(); }

    std::string moreCaption_ = "More...";
    std::string defaultCaption_ = "Default";
    bool autoUpdateCustom_ = true;
    bool moreEnabled_ = true;
    bool customEnabled_ = true;
    bool defaultEnabled_ = true;
    short borderStyle_ = cpSingle;
    short appearance_ = cp3D;
    long color_ = kWhite;
    long defaultColor_ = kWhite;
    std::array<long, 8> custom_{};
    bool isCustom_ = false;
    std::array<long, 48> standard_{};
    int lastButton_ = 0;
    bool captured_ = false;
    long backColor_ = kButtonFace;
    Face face_ = Face::Normal;
};

} // namespace qelSwatchbox3
