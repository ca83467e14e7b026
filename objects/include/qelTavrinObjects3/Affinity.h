// The affinity document: title block, problem statement, groups with their
// ideas, and the ungrouped ideas, each element with its text, font, colours,
// alignment and the name of the worksheet shape that shows it.
#pragma once

#include "qel/xml.h"
#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Element.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <memory>
#include <string>

namespace qelTavrinObjects3 {

enum AFTextAlignment : long { AFLeft = 1, AFCenter = 2, AFRight = 3 };
// 4 is named "Bold Italic" in the type library.
enum AFFontStyle : long { Regular = 1, Bold = 2, Italic = 3, BoldItalic = 4 };

struct AFFormatting {
    std::string FontName;
    double FontSize = 0;
    long FontStyle = 0;
    long FontColor = 0;
    long BackColor = 0;
    long TextAlignment = 0;
};

// A new globally unique identifier in registry form: "{" 8-4-4-4-12 upper-case hex "}".
std::string NewGUIDText();

// Text, font, colour, alignment and shape name, shared by idea, group and problem statement.
class AFElement : public CObject {
public:
    long TextAlignment() const { return textAlignment_; }
    void TextAlignment(long v) { textAlignment_ = v; }
    long Color() const { return color_; }
    void Color(long v) { color_ = v; }
    long FontColor() const { return fontColor_; }
    void FontColor(long v) { fontColor_ = v; }
    double FontSize() const { return fontSize_; }
    void FontSize(double v) { fontSize_ = v; }
    long FontStyle() const { return fontStyle_; }
    void FontStyle(long v) { fontStyle_ = v; }
    const std::string& FontName() const { return fontName_; }
    void FontName(std::string v) { fontName_ = std::move(v); }
    const std::string& Description() const { return description_; }
    void Description(std::string v) { description_ = std::move(v); }
    const std::string& ID() const { return id_; }
    void ID(std::string v) { id_ = std::move(v); }

protected:
    // The stored names shared by idea, group and problem statement, in their order.
    void WriteFont(qelXML3::PropertyBag& bag) const;
    void ReadFont(qelXML3::PropertyBag& bag);
    void WriteText(qelXML3::PropertyBag& bag) const;
    void ReadText(qelXML3::PropertyBag& bag);

    long textAlignment_ = 0;
    long color_ = 0;
    long fontColor_ = 0;
    double fontSize_ = 0;
    long fontStyle_ = 0;
    std::string fontName_;
    std::string description_;
    std::string id_;
};

class cIdea : public AFElement, public qelXML3::IXMLPropertyBag {
public:
    cIdea() : guid_(NewGUIDText()) {}
    bool Active() const { return active_; }
    void Active(bool v) { active_ = v; }
    const std::string& GUID() const { return guid_; }

    std::string XMLClassName() const override { return "cIdea"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;

private:
    bool active_ = false;
    std::string guid_;
};

class ProblemStatement : public AFElement, public qelXML3::IXMLPropertyBag {
public:
    std::string XMLClassName() const override { return "ProblemStatement"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;
};

// Members in order of adding, optional keys compared without regard to case.
template <class T> class AFCollection : public CObject {
public:
    AFCollection() { Fresh(); }
    long Count() const { return col_->Count(); }
    // A new member at the end under sKey (none when empty); null when another member bears the key.
    std::shared_ptr<T> Add(const std::string& sKey = {}) {
        if (!sKey.empty() && col_->KeyExists(sKey) != kNone) return nullptr;
        auto m = std::make_shared<T>();
        col_->Add(Element(m), sKey);
        return m;
    }
    void Remove(const qel::Variant& vntIndexKey) { col_->Remove(vntIndexKey); }
    // A fresh empty collection replaces the old one.
    void Clear() { Fresh(); }
    std::shared_ptr<T> Item(const qel::Variant& Index) const { return col_->Item(Index).template As<T>(); }
    std::shared_ptr<cEnumerationObject> NewEnum() { return col_->NewEnum(); }
    typename ForEach<T>::iterator begin() { return typename ForEach<T>::iterator(NewEnum()); }
    typename ForEach<T>::iterator end() { return {}; }
    // Appends an existing member without a key (used when reading).
    void Append(std::shared_ptr<T> m) { col_->Add(Element(std::move(m))); }

private:
    void Fresh() {
        col_ = std::make_unique<CSuperCollection>();
        col_->CompareMode(1);
    }
    std::unique_ptr<CSuperCollection> col_;
};

class cIdeas : public AFCollection<cIdea>, public qelXML3::IXMLPropertyBag {
public:
    std::string XMLClassName() const override { return "cIdeas"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    // Appends the stored ideas, all or nothing.
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;
};

class cGroup : public AFElement, public qelXML3::IXMLPropertyBag {
public:
    cGroup() : guid_(NewGUIDText()) {}
    long FrameColor() const { return frameColor_; }
    void FrameColor(long v) { frameColor_ = v; }
    bool Expanded() const { return expanded_; }
    void Expanded(bool v) { expanded_ = v; }
    const std::string& GUID() const { return guid_; }
    std::shared_ptr<cIdeas> Ideas() const { return ideas_; }

    std::string XMLClassName() const override { return "cGroup"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;

private:
    long frameColor_ = 0;
    bool expanded_ = false;
    std::string guid_;
    std::shared_ptr<cIdeas> ideas_ = std::make_shared<cIdeas>();
};

class cGroups : public AFCollection<cGroup>, public qelXML3::IXMLPropertyBag {
public:
    std::string XMLClassName() const override { return "cGroups"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    // Appends the stored groups, all or nothing.
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;
};

class cAF : public CObject, public qelXML3::IXMLPropertyBag {
public:
    std::shared_ptr<qelTavrinObjects3::ProblemStatement> ProblemStatement() const {
        return problemStatement_;
    }
    const std::string& Title() const { return title_; }
    void Title(std::string v) { title_ = std::move(v); }
    const std::string& ProjectName() const { return projectName_; }
    void ProjectName(std::string v) { projectName_ = std::move(v); }
    const std::string& UserName() const { return userName_; }
    void UserName(std::string v) { userName_ = std::move(v); }
    // An automation date: days since 30 December 1899.
    double DateCreated() const { return dateCreated_; }
    void DateCreated(double v) { dateCreated_ = v; }
    std::shared_ptr<cGroups> Groups() const { return groups_; }
    std::shared_ptr<cIdeas> Ideas() const { return ideas_; }

    std::string XMLClassName() const override { return "cAF"; }
    void WriteProperties(qelXML3::PropertyBag& PropertyBag) override;
    // Each step stands alone: a step that fails is passed over and what it
    // would have set keeps its value; a collection is replaced only by a
    // completely read one.
    void ReadProperties(qelXML3::PropertyBag& PropertyBag) override;

private:
    std::string title_;
    double dateCreated_ = 0;
    std::string userName_;
    std::string projectName_;
    std::shared_ptr<cGroups> groups_ = std::make_shared<cGroups>();
    std::shared_ptr<cIdeas> ideas_ = std::make_shared<cIdeas>();
    std::shared_ptr<qelTavrinObjects3::ProblemStatement> problemStatement_ =
        std::make_shared<qelTavrinObjects3::ProblemStatement>();
};

} // namespace qelTavrinObjects3
