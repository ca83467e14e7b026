#include "qelTavrinObjects3/Template.h"

#include "BagHelpers.h"
#include "Convert.h"
#include "qel/error.h"

namespace qelTavrinObjects3 {

using namespace detail;

std::string FormatVersion(long major, long minor, long revision) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

// ---- cFont ----

void cFont::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("Name", name_, kFalse);
    bag.WriteProperty("Style", style_, kFalse);
    bag.WriteProperty("Color", color_, kFalse);
    bag.WriteProperty("Size", size_, kFalse);
    bag.WriteProperty("Underline", underline_, kFalse);
    bag.WriteProperty("Strikethrough", strikeThrough_, kFalse);
}

void cFont::ReadProperties(PropertyBag& bag) {
    name_ = ToText(bag.ReadProperty("Name"));
    style_ = ToLong(bag.ReadProperty("Style"));
    color_ = ToLong(bag.ReadProperty("Color"));
    size_ = ToDouble(bag.ReadProperty("Size"));
    underline_ = ToBoolean(bag.ReadProperty("Underline"));
    strikeThrough_ = ToBoolean(bag.ReadProperty("Strikethrough"));
}

// ---- cFormat ----

void cFormat::DecimalPlaces(const std::string& v) {
    decimalPlaces_ = static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(qel::Variant(v))));
}

void cFormat::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("DecimalPlaces", static_cast<int>(decimalPlaces_), kFalse);
    bag.WriteProperty("NumberFormat", numberFormat_, kFalse);
    bag.WriteProperty("Color", color_, kFalse);
    bag.WriteProperty("Font", *font_);
}

void cFormat::ReadProperties(PropertyBag& bag) {
    font_ = std::make_shared<cFont>();
    decimalPlaces_ = static_cast<std::int16_t>(ToInteger(bag.ReadProperty("DecimalPlaces")));
    numberFormat_ = ToLong(bag.ReadProperty("NumberFormat"));
    color_ = ToLong(bag.ReadProperty("Color"));
    bag.ReadProperty("Font", *font_);
}

// ---- cHeading ----

void cHeading::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("Label", label_, kFalse);
    bag.WriteProperty("Visible", visible_, kFalse);
    bag.WriteProperty("Formula", formula_, kFalse);
}

void cHeading::ReadProperties(PropertyBag& bag) {
    label_ = ToText(bag.ReadProperty("Label"));
    visible_ = ToBoolean(bag.ReadProperty("Visible"));
    formula_ = ToText(bag.ReadProperty("Formula"));
}

// ---- cValidation ----

void cValidation::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("MinimumOrValueOrList", minimumOrValueorList_, kFalse);
    bag.WriteProperty("Maximum", maximum_, kFalse);
    bag.WriteProperty("ValidationType", validationType_, kFalse);
    bag.WriteProperty("Condition", condition_, kFalse);
    bag.WriteProperty("DisplayErrorMessage", displayErrorMessage_, kFalse);
    bag.WriteProperty("ErrorMessage", errorMessage_, kFalse);
}

void cValidation::ReadProperties(PropertyBag& bag) {
    minimumOrValueorList_ = ToText(bag.ReadProperty("MinimumOrValueOrList"));
    maximum_ = ToText(bag.ReadProperty("Maximum"));
    validationType_ = ToLong(bag.ReadProperty("ValidationType"));
    condition_ = ToLong(bag.ReadProperty("Condition"));
    displayErrorMessage_ = ToBoolean(bag.ReadProperty("DisplayErrorMessage"));
    errorMessage_ = ToText(bag.ReadProperty("ErrorMessage"));
}

// ---- cDefaultColumn ----

void cDefaultColumn::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("Label", label_, kFalse);
    bag.WriteProperty("Visible", visible_, kFalse);
    bag.WriteProperty("MatrixIndex", static_cast<int>(matrixIndex_), kFalse);
    bag.WriteProperty("MatrixLocation", matrixLocation_, kFalse);
    bag.WriteProperty("Format", *format_);
    bag.WriteProperty("Validation", *validation_);
}

void cDefaultColumn::ReadProperties(PropertyBag& bag) {
    validation_ = std::make_shared<cValidation>();
    format_ = std::make_shared<cFormat>();
    label_ = ToText(bag.ReadProperty("Label"));
    visible_ = ToBoolean(bag.ReadProperty("Visible"));
    matrixLocation_ = ToLong(bag.ReadProperty("MatrixLocation"));
    matrixIndex_ = static_cast<std::int16_t>(ToInteger(bag.ReadProperty("MatrixIndex")));
    bag.ReadProperty("Validation", *validation_);
    bag.ReadProperty("Format", *format_);
}

// ---- cUserColumn ----

void cUserColumn::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("Label", label_, kFalse);
    bag.WriteProperty("Visible", visible_, kFalse);
    bag.WriteProperty("Protected", locked_, kFalse);
    bag.WriteProperty("Formula", formula_, kFalse);
    bag.WriteProperty("ColumnType", columnType_, kFalse);
    bag.WriteProperty("DefaultValue", defaultValue_, kFalse);
    bag.WriteProperty("MatrixIndex", static_cast<int>(matrixIndex_), kFalse);
    bag.WriteProperty("MatrixLocation", matrixLocation_, kFalse);
    bag.WriteProperty("Format", *format_);
    bag.WriteProperty("Validation", *validation_);
    bag.WriteProperty("Heading", *heading_);
}

void cUserColumn::ReadProperties(PropertyBag& bag) {
    validation_ = std::make_shared<cValidation>();
    format_ = std::make_shared<cFormat>();
    heading_ = std::make_shared<cHeading>();
    label_ = ToText(bag.ReadProperty("Label"));
    visible_ = ToBoolean(bag.ReadProperty("Visible"));
    locked_ = ToBoolean(bag.ReadProperty("Protected"));
    formula_ = ToText(bag.ReadProperty("Formula"));
    columnType_ = ToLong(bag.ReadProperty("ColumnType"));
    defaultValue_ = ToText(bag.ReadProperty("DefaultValue"));
    matrixLocation_ = ToLong(bag.ReadProperty("MatrixLocation"));
    matrixIndex_ = static_cast<std::int16_t>(ToInteger(bag.ReadProperty("MatrixIndex")));
    bag.ReadProperty("Validation", *validation_);
    bag.ReadProperty("Format", *format_);
    bag.ReadProperty("Heading", *heading_);
}

// ---- the two column collections ----

namespace {

template <class T, class C>
void readColumns(C& coll, PropertyBag& bag, const char* countName, const char* memberName,
                 const char* source) {
    long n = ReadCount(bag, countName, qel::Variant(0), source);
    if (n <= 0) return;
    for (long i = 1; i <= n; ++i)
        if (coll.KeyExists(Numbered("Column ", i)) != kNone)
            qel::RaiseRuntime(qel::vb::KeyAlreadyAssociated, source);
    auto fresh = ReadFresh<T>(bag, memberName, n);
    for (long i = 1; i <= n; ++i)
        coll.Add(qel::At(fresh, i - 1), Numbered("Column ", i));
}

} // namespace

void cDefaultColumns::WriteProperties(PropertyBag& bag) {
    long n = Count();
    if (n == 0) return;
    bag.WriteProperty("DefaultColumnCount", n);
    for (long i = 1; i <= n; ++i)
        bag.WriteProperty(Numbered("DefaultColumn", i), *Item(static_cast<double>(i)));
}

void cDefaultColumns::ReadProperties(PropertyBag& bag) {
    readColumns<cDefaultColumn>(*this, bag, "DefaultColumnCount", "DefaultColumn",
                                "qelTavrinObjects3.cDefaultColumns");
}

void cUserColumns::WriteProperties(PropertyBag& bag) {
    long n = Count();
    if (n == 0) return;
    bag.WriteProperty("UserColumnCount", n);
    for (long i = 1; i <= n; ++i)
        bag.WriteProperty(Numbered("UserColumn", i), *Item(Numbered("Column ", i)));
}

void cUserColumns::ReadProperties(PropertyBag& bag) {
    readColumns<cUserColumn>(*this, bag, "UserColumnCount", "UserColumn", "qelTavrinObjects3.cUserColumns");
}

// ---- cQFDTemplate ----

std::string cQFDTemplate::DLLVersion() const {
    return FormatVersion(QEL_OBJECTS_VERSION_MAJOR, QEL_OBJECTS_VERSION_MINOR, QEL_OBJECTS_VERSION_PATCH);
}

void cQFDTemplate::WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("Name", name_, kFalse);
    bag.WriteProperty("Description", description_, kFalse);
    bag.WriteProperty("LeftDefaultColumns", *leftDefaultColumns_);
    bag.WriteProperty("RightDefaultColumns", *rightDefaultColumns_);
    bag.WriteProperty("UserColumns", *userColumns_);
    bag.WriteProperty("Version", version_);
}

void cQFDTemplate::ReadProperties(PropertyBag& bag) {
    userColumns_ = std::make_shared<cUserColumns>();
    leftDefaultColumns_ = std::make_shared<cDefaultColumns>();
    rightDefaultColumns_ = std::make_shared<cDefaultColumns>();
    name_ = ToText(bag.ReadProperty("Name"));
    description_ = ToText(bag.ReadProperty("Description"));
    version_ = ToText(bag.ReadProperty("Version"));
    bag.ReadProperty("LeftDefaultColumns", *leftDefaultColumns_);
    bag.ReadProperty("RightDefaultColumns", *rightDefaultColumns_);
    bag.ReadProperty("UserColumns", *userColumns_);
}

} // namespace qelTavrinObjects3
