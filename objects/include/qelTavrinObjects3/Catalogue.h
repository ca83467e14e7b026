// The catalogue of the user's QFD templates: one entry per template file.
#pragma once

#include "qel/xml.h"
#include "qelTavrinObjects3/Element.h"
#include "qelTavrinObjects3/TypedCollection.h"

#include "qelTavrin3/WorksheetType.h"

#include <memory>
#include <string>

namespace qelTavrinObjects3 {

// The library publishes the shared worksheet kinds under its own name.
using qelWorksheetType = qelTavrin3::WorksheetType;
using enum qelTavrin3::WorksheetType;

class cTavrinTemplate : public CObject, public IKeyed, public qelXML3::IXMLPropertyBag {
public:
    const std::string& Name() const { return name_; }
    void Name(std::string v) { name_ = std::move(v); }
    const std::string& Description() const { return description_; }
    void Description(std::string v) { description_ = std::move(v); }
    const std::string& FileLocation() const { return fileLocation_; }
    void FileLocation(std::string v) { fileLocation_ = std::move(v); }
    const std::string& FileName() const { return fileName_; }
    void FileName(std::string v) { fileName_ = std::move(v); }
    bool Available() const { return available_; }
    void Available(bool v) { available_ = v; }
    long TemplateType() const { return templateType_; }
    void TemplateType(long v) { templateType_ = v; }
    const std::string& Key() const { return key_; }
    void Key(const std::string& v) override { key_ = v; }

    std::string XMLClassName() const override { return "cTavrinTemplate"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;

private:
    std::string name_;
    std::string description_;
    std::string fileLocation_;
    std::string fileName_;
    bool available_ = false;
    long templateType_ = 0;
    std::string key_;
};

// Reading appends the stored entries without keys, all or nothing.
class cTavrinTemplates : public CObject,
                         public qelXML3::IXMLPropertyBag,
                         public TypedCollection<cTavrinTemplate> {
public:
    std::string XMLClassName() const override { return "cTavrinTemplates"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;

protected:
    std::string Name() const override { return "cTavrinTemplates"; }
};

} // namespace qelTavrinObjects3
