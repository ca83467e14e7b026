// The QFD template model: fonts, formats, headings, validation, the standard
// (default) and user columns with their collections, and the template. All
// persist through the XML property bag; `Key` properties are never stored.
#pragma once

#include "qel/xml.h"
#include "qelTavrinObjects3/Element.h"
#include "qelTavrinObjects3/TypedCollection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qelTavrinObjects3 {

enum qelFontStyle : long { qelFontRegular = 1, qelFontBold = 2, qelFontItalic = 3, qelFontBoldItalic = 4 };
enum qelNumberStyle : long {
    qelNumberGeneral = 1,
    qelNumberDecimal = 2,
    qelNumberScientific = 3,
    qelNumberPercent = 4
};
enum qelValidationType : long {
    qelValidationAnyValue = 1,
    qelValidationInteger = 2,
    qelValidationDecimal = 3,
    qelValidationList = 4
};
enum qelValidationCondition : long {
    qelIsBetween = 1,
    qelIsNotBetween = 2,
    qelIsEqualTo = 3,
    qelIsNotEqualTo = 4,
    qelIsGreaterThan = 5,
    qelIsLessThan = 6,
    qelIsGreaterThanOrEqualTo = 7,
    qelIsLessThanOrEqualTo = 8
};
enum qelColumnType : long { qelColumnNumber = 1, qelColumnFormula = 2 };
enum qelMatrixLocation : long {
    qelMatrixLeft = 1,
    qelMatrixRight = 2,
    qelMatrixTop = 3,
    qelMatrixBottom = 4
};

using qelXML3::IXMLPropertyBag;
using qelXML3::PropertyBag;

// "major.minor.revision" without leading zeros (file version 3.09.0001 gives "3.9.1").
std::string FormatVersion(long major, long minor, long revision);

class cFont : public CObject, public IXMLPropertyBag {
public:
    long Color() const { return color_; }
    void Color(long v) { color_ = v; }
    double Size() const { return size_; }
    void Size(double v) { size_ = v; }
    long Style() const { return style_; }
    void Style(long v) { style_ = v; }
    const std::string& Name() const { return name_; }
    void Name(std::string v) { name_ = std::move(v); }
    bool Underline() const { return underline_; }
    void Underline(bool v) { underline_ = v; }
    bool StrikeThrough() const { return strikeThrough_; }
    void StrikeThrough(bool v) { strikeThrough_ = v; }

    std::string XMLClassName() const override { return "cFont"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    long color_ = 0;
    double size_ = 0;
    long style_ = 0;
    std::string name_;
    bool underline_ = false;
    bool strikeThrough_ = false;
};

class cFormat : public CObject, public IXMLPropertyBag {
public:
    long Color() const { return color_; }
    void Color(long v) { color_ = v; }
    std::shared_ptr<cFont> Font() const { return font_; }
    // Kept as a 16-bit integer: the text is converted (halves to even);
    // 13 for a text that is not a number, 6 outside -32768..32767.
    std::string DecimalPlaces() const { return std::to_string(decimalPlaces_); }
    void DecimalPlaces(const std::string& v);
    long NumberFormat() const { return numberFormat_; }
    void NumberFormat(long v) { numberFormat_ = v; }

    std::string XMLClassName() const override { return "cFormat"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    long color_ = 0;
    std::shared_ptr<cFont> font_ = std::make_shared<cFont>();
    std::int16_t decimalPlaces_ = 0;
    long numberFormat_ = 0;
};

class cHeading : public CObject, public IXMLPropertyBag {
public:
    bool Visible() const { return visible_; }
    void Visible(bool v) { visible_ = v; }
    const std::string& Label() const { return label_; }
    void Label(std::string v) { label_ = std::move(v); }
    const std::string& Formula() const { return formula_; }
    void Formula(std::string v) { formula_ = std::move(v); }

    std::string XMLClassName() const override { return "cHeading"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    bool visible_ = false;
    std::string label_;
    std::string formula_;
};

class cValidation : public CObject, public IXMLPropertyBag {
public:
    bool DisplayErrorMessage() const { return displayErrorMessage_; }
    void DisplayErrorMessage(bool v) { displayErrorMessage_ = v; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    void ErrorMessage(std::string v) { errorMessage_ = std::move(v); }
    long ValidationType() const { return validationType_; }
    void ValidationType(long v) { validationType_ = v; }
    long Condition() const { return condition_; }
    void Condition(long v) { condition_ = v; }
    const std::string& MinimumOrValueorList() const { return minimumOrValueorList_; }
    void MinimumOrValueorList(std::string v) { minimumOrValueorList_ = std::move(v); }
    const std::string& Maximum() const { return maximum_; }
    void Maximum(std::string v) { maximum_ = std::move(v); }

    std::string XMLClassName() const override { return "cValidation"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    bool displayErrorMessage_ = false;
    std::string errorMessage_;
    long validationType_ = 0;
    long condition_ = 0;
    std::string minimumOrValueorList_;
    std::string maximum_;
};

// What standard and user columns share.
class ColumnCommon : public CObject, public IKeyed {
public:
    long MatrixLocation() const { return matrixLocation_; }
    void MatrixLocation(long v) { matrixLocation_ = v; }
    std::int16_t MatrixIndex() const { return matrixIndex_; }
    void MatrixIndex(std::int16_t v) { matrixIndex_ = v; }
    bool Visible() const { return visible_; }
    void Visible(bool v) { visible_ = v; }
    const std::string& Label() const { return label_; }
    void Label(std::string v) { label_ = std::move(v); }
    std::shared_ptr<cValidation> Validation() const { return validation_; }
    std::shared_ptr<cFormat> Format() const { return format_; }
    const std::string& Key() const { return key_; }
    void Key(const std::string& v) override { key_ = v; }

protected:
    long matrixLocation_ = 0;
    std::int16_t matrixIndex_ = 0;
    bool visible_ = false;
    std::string label_;
    std::shared_ptr<cValidation> validation_ = std::make_shared<cValidation>();
    std::shared_ptr<cFormat> format_ = std::make_shared<cFormat>();
    std::string key_;
};

class cDefaultColumn : public ColumnCommon, public IXMLPropertyBag {
public:
    std::string XMLClassName() const override { return "cDefaultColumn"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;
};

class cUserColumn : public ColumnCommon, public IXMLPropertyBag {
public:
    const std::string& DefaultValue() const { return defaultValue_; }
    void DefaultValue(std::string v) { defaultValue_ = std::move(v); }
    bool Locked() const { return locked_; }
    void Locked(bool v) { locked_ = v; }
    const std::string& Formula() const { return formula_; }
    void Formula(std::string v) { formula_ = std::move(v); }
    long ColumnType() const { return columnType_; }
    void ColumnType(long v) { columnType_ = v; }
    std::shared_ptr<cHeading> Heading() const { return heading_; }

    std::string XMLClassName() const override { return "cUserColumn"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    std::string defaultValue_;
    bool locked_ = false;
    std::string formula_;
    long columnType_ = 0;
    std::shared_ptr<cHeading> heading_ = std::make_shared<cHeading>();
};

// Reading appends the stored members under the keys "Column 1", "Column 2", ...
// all or nothing: a failing member or a key already present leaves the
// collection as it was.
class cDefaultColumns : public CObject, public IXMLPropertyBag, public TypedCollection<cDefaultColumn> {
public:
    std::string XMLClassName() const override { return "cDefaultColumns"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

protected:
    std::string Name() const override { return "cDefaultColumns"; }
};

// Written in the order of the keys "Column 1" .. "Column <Count>", not of positions.
class cUserColumns : public CObject, public IXMLPropertyBag, public TypedCollection<cUserColumn> {
public:
    std::string XMLClassName() const override { return "cUserColumns"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

protected:
    std::string Name() const override { return "cUserColumns"; }
};

class cQFDTemplate : public CObject, public IXMLPropertyBag {
public:
    const std::string& Name() const { return name_; }
    void Name(std::string v) { name_ = std::move(v); }
    const std::string& Version() const { return version_; }
    void Version(std::string v) { version_ = std::move(v); }
    const std::string& Description() const { return description_; }
    void Description(std::string v) { description_ = std::move(v); }
    std::shared_ptr<cUserColumns> UserColumns() const { return userColumns_; }
    std::shared_ptr<cDefaultColumns> LeftDefaultColumns() const { return leftDefaultColumns_; }
    std::shared_ptr<cDefaultColumns> RightDefaultColumns() const { return rightDefaultColumns_; }
    // The library's version, major.minor.revision.
    std::string DLLVersion() const;

    std::string XMLClassName() const override { return "cQFDTemplate"; }
    void WriteProperties(PropertyBag& PropertyBag) override;
    void ReadProperties(PropertyBag& PropertyBag) override;

private:
    std::string name_;
    std::string version_;
    std::string description_;
    std::shared_ptr<cUserColumns> userColumns_ = std::make_shared<cUserColumns>();
    std::shared_ptr<cDefaultColumns> leftDefaultColumns_ = std::make_shared<cDefaultColumns>();
    std::shared_ptr<cDefaultColumns> rightDefaultColumns_ = std::make_shared<cDefaultColumns>();
};

} // namespace qelTavrinObjects3
