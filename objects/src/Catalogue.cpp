/*
 * Saves and restores template records and their list through a property bag. The list writes a
 * count and then numbered members, each of which writes its own fields; reading goes through
 * ReadCount and ReadFresh before anything is added.
 */
#include "qelTavrinObjects3/Catalogue.h"

#include "BagHelpers.h"
#include "Convert.h"

namespace qelTavrinObjects3 {

using namespace detail;

void cTavrinTemplate::WriteProperties(qelXML3::PropertyBag& bag) {
    const qel::Variant no(false);
    bag.WriteProperty("Name", name_, no);
    bag.WriteProperty("Description", description_, no);
    bag.WriteProperty("FileLocation", fileLocation_, no);
    bag.WriteProperty("FileName", fileName_, no);
    bag.WriteProperty("Available", available_, no);
    bag.WriteProperty("TemplateType", templateType_, no);
}

void cTavrinTemplate::ReadProperties(qelXML3::PropertyBag& bag) {
    // No default is passed here, so a property missing from the bag reads as empty text, 0 or
    // False.
    name_ = ToText(bag.ReadProperty("Name"));
    description_ = ToText(bag.ReadProperty("Description"));
    fileLocation_ = ToText(bag.ReadProperty("FileLocation"));
    fileName_ = ToText(bag.ReadProperty("FileName"));
    available_ = ToBoolean(bag.ReadProperty("Available"));
    templateType_ = ToLong(bag.ReadProperty("TemplateType"));
}

void cTavrinTemplates::WriteProperties(qelXML3::PropertyBag& bag) {
    long n = Count();
    // An empty list writes not even its count; the default of 0 in ReadProperties covers that
    // case.
    if (n == 0) return;
    bag.WriteProperty("TemplateCount", n);
    for (long i = 1; i <= n; ++i)
        bag.WriteProperty("Template_" + std::to_string(i), *Item(static_cast<double>(i)));
}

void cTavrinTemplates::ReadProperties(qelXML3::PropertyBag& bag) {
    long n = ReadCount(bag, "TemplateCount", qel::Variant(0), "qelTavrinObjects3.cTavrinTemplates");
    if (n <= 0) return;
    // Entries are added without a key behind those already present, since nothing is cleared
    // first.
    for (auto& entry : ReadFresh<cTavrinTemplate>(bag, "Template_", n))
        Add(entry, "");
}

} // namespace qelTavrinObjects3
