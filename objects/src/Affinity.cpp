#include "qelTavrinObjects3/Affinity.h"

#include "BagHelpers.h"
#include "Convert.h"

#include <uuid/uuid.h>

namespace qelTavrinObjects3 {

using namespace detail;

namespace {

// Reads count and members of one stored list into a new collection, all or nothing.
template <class C, class T>
std::shared_ptr<C> readList(qelXML3::PropertyBag& bag, const char* countName,
                            const qel::Variant& countDefault, const char* memberName, const char* source) {
    auto fresh = std::make_shared<C>();
    long n = ReadCount(bag, countName, countDefault, source);
    for (auto& m : ReadFresh<T>(bag, memberName, n))
        fresh->Append(m);
    return fresh;
}

} // namespace

std::string NewGUIDText() {
    uuid_t u;
    uuid_generate(u);
    char text[37];
    uuid_unparse_upper(u, text);
    return "{" + std::string(text) + "}";
}

// ---- shared parts ----

void AFElement::WriteFont(qelXML3::PropertyBag& bag) const {
    bag.WriteProperty("FontName", fontName_, kFalse);
    bag.WriteProperty("FontStyle", fontStyle_, kFalse);
    bag.WriteProperty("FontColor", fontColor_, kFalse);
    bag.WriteProperty("FontSize", fontSize_, kFalse);
    bag.WriteProperty("Color", color_, kFalse);
}

void AFElement::ReadFont(qelXML3::PropertyBag& bag) {
    fontName_ = ToText(bag.ReadProperty("FontName"));
    fontStyle_ = ToLong(bag.ReadProperty("FontStyle"));
    fontColor_ = ToLong(bag.ReadProperty("FontColor"));
    fontSize_ = ToDouble(bag.ReadProperty("FontSize"));
    color_ = ToLong(bag.ReadProperty("Color"));
}

void AFElement::WriteText(qelXML3::PropertyBag& bag) const {
    bag.WriteProperty("Description", description_, kFalse);
    bag.WriteProperty("TextAlignment", textAlignment_, kFalse);
}

void AFElement::ReadText(qelXML3::PropertyBag& bag) {
    description_ = ToText(bag.ReadProperty("Description"));
    textAlignment_ = ToLong(bag.ReadProperty("TextAlignment"));
}

// ---- cIdea ----

void cIdea::WriteProperties(qelXML3::PropertyBag& bag) {
    WriteFont(bag);
    WriteText(bag);
    bag.WriteProperty("Active", active_, kFalse);
    bag.WriteProperty("ID", id_, kFalse);
    bag.WriteProperty("GUID", guid_, kFalse);
}

void cIdea::ReadProperties(qelXML3::PropertyBag& bag) {
    ReadFont(bag);
    ReadText(bag);
    active_ = ToBoolean(bag.ReadProperty("Active"));
    id_ = ToText(bag.ReadProperty("ID"));
    guid_ = ToText(bag.ReadProperty("GUID"));
}

// ---- ProblemStatement ----

void ProblemStatement::WriteProperties(qelXML3::PropertyBag& bag) {
    WriteFont(bag);
    WriteText(bag);
    bag.WriteProperty("ID", id_, kFalse);
}

void ProblemStatement::ReadProperties(qelXML3::PropertyBag& bag) {
    ReadFont(bag);
    ReadText(bag);
    id_ = ToText(bag.ReadProperty("ID"));
}

// ---- cIdeas, cGroups ----

void cIdeas::WriteProperties(qelXML3::PropertyBag& bag) {
    long n = Count();
    if (n == 0) return;
    bag.WriteProperty("IdeaCount", n);
    for (long i = 1; i <= n; ++i)
        bag.WriteProperty(Numbered("Idea_", i), *Item(static_cast<double>(i)));
}

void cIdeas::ReadProperties(qelXML3::PropertyBag& bag) {
    long n = ReadCount(bag, "IdeaCount", qel::Variant(0), "qelTavrinObjects3.cIdeas");
    if (n <= 0) return;
    for (auto& m : ReadFresh<cIdea>(bag, "Idea_", n))
        Append(m);
}

void cGroups::WriteProperties(qelXML3::PropertyBag& bag) {
    long n = Count();
    if (n == 0) return;
    bag.WriteProperty("GroupCount", n);
    for (long i = 1; i <= n; ++i)
        bag.WriteProperty(Numbered("Group_", i), *Item(static_cast<double>(i)));
}

void cGroups::ReadProperties(qelXML3::PropertyBag& bag) {
    long n = ReadCount(bag, "GroupCount", qel::Variant(0), "qelTavrinObjects3.cGroups");
    if (n <= 0) return;
    for (auto& m : ReadFresh<cGroup>(bag, "Group_", n))
        Append(m);
}

// ---- cGroup ----

void cGroup::WriteProperties(qelXML3::PropertyBag& bag) {
    WriteFont(bag);
    bag.WriteProperty("FrameColor", frameColor_, kFalse);
    WriteText(bag);
    bag.WriteProperty("Expanded", expanded_, kFalse);
    bag.WriteProperty("ID", id_, kFalse);
    bag.WriteProperty("GUID", guid_, kFalse);
    long n = ideas_->Count();
    if (n > 0) {
        bag.WriteProperty("GIdeasCount", n, kFalse);
        for (long i = 1; i <= n; ++i)
            bag.WriteProperty(Numbered("GIdea", i), *ideas_->Item(static_cast<double>(i)));
    }
}

void cGroup::ReadProperties(qelXML3::PropertyBag& bag) {
    ReadFont(bag);
    frameColor_ = ToLong(bag.ReadProperty("FrameColor"));
    ReadText(bag);
    expanded_ = ToBoolean(bag.ReadProperty("Expanded"));
    id_ = ToText(bag.ReadProperty("ID"));
    guid_ = ToText(bag.ReadProperty("GUID"));
    if (ToLong(bag.ReadProperty("GIdeasCount")) > 0)
        ideas_ =
            readList<cIdeas, cIdea>(bag, "GIdeasCount", qel::Variant(), "GIdea", "qelTavrinObjects3.cGroup");
}

// ---- cAF ----

void cAF::WriteProperties(qelXML3::PropertyBag& bag) {
    bag.WriteProperty("Title", title_, kFalse);
    bag.WriteProperty("DateCreated", dateCreated_, kFalse);
    bag.WriteProperty("UserName", userName_, kFalse);
    bag.WriteProperty("ProjectName", projectName_, kFalse);
    bag.WriteProperty("GroupsCount", groups_->Count(), kFalse);
    bag.WriteProperty("IdeasCount", ideas_->Count(), kFalse);
    bag.WriteProperty("ProblemStatement", *problemStatement_);
    for (long i = 1; i <= groups_->Count(); ++i)
        bag.WriteProperty(Numbered("Group", i), *groups_->Item(static_cast<double>(i)));
    for (long i = 1; i <= ideas_->Count(); ++i)
        bag.WriteProperty(Numbered("Idea", i), *ideas_->Item(static_cast<double>(i)));
}

void cAF::ReadProperties(qelXML3::PropertyBag& bag) {
    // Each step is on its own: a damaged value skips that step only.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (const qel::Error&) {
            // The property keeps its default; the steps after it still read.
        }
    };
    step([&] { title_ = ToText(bag.ReadProperty("Title")); });
    step([&] { dateCreated_ = ToDouble(bag.ReadProperty("DateCreated")); });
    step([&] { userName_ = ToText(bag.ReadProperty("UserName")); });
    step([&] { projectName_ = ToText(bag.ReadProperty("ProjectName")); });
    step([&] { bag.ReadProperty("ProblemStatement", *problemStatement_); });
    step([&] {
        if (ToLong(bag.ReadProperty("GroupsCount", 0)) > 0)
            groups_ = readList<cGroups, cGroup>(bag, "GroupsCount", qel::Variant(0), "Group",
                                                "qelTavrinObjects3.cAF");
    });
    step([&] {
        if (ToLong(bag.ReadProperty("IdeasCount", 0)) > 0)
            ideas_ =
                readList<cIdeas, cIdea>(bag, "IdeasCount", qel::Variant(0), "Idea", "qelTavrinObjects3.cAF");
    });
}

} // namespace qelTavrinObjects3
