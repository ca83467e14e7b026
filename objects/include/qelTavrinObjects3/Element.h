// What the library's collections hold: a plain value (qel::Variant) or a
// counted reference to an object. Objects derive from CObject; those that
// carry their collection key implement IKeyed so that re-keying can set it.
#pragma once

#include "qel/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace qelTavrinObjects3 {

class CObject {
public:
    virtual ~CObject() = default;
};

// An object with a `Key` property that the collection sets by name on ChangeKey.
class IKeyed {
public:
    virtual ~IKeyed() = default;
    virtual void Key(const std::string& key) = 0;
};

using ObjectRef = std::shared_ptr<CObject>;

class Element {
public:
    Element() = default;
    Element(qel::Variant v) : v_(std::move(v)) {}
    Element(ObjectRef o) : v_(std::move(o)) {}
    template <class T>
    requires std::is_base_of_v<CObject, T> Element(std::shared_ptr<T> o) : v_(ObjectRef(std::move(o))) {}
    // Convenience for plain values.
    Element(double d) : v_(qel::Variant(d)) {}
    Element(int i) : v_(qel::Variant(i)) {}
    Element(long i) : v_(qel::Variant(i)) {}
    Element(bool b) : v_(qel::Variant(b)) {}
    Element(const char* s) : v_(qel::Variant(s)) {}
    Element(std::string s) : v_(qel::Variant(std::move(s))) {}

    bool IsObject() const { return std::holds_alternative<ObjectRef>(v_); }
    bool IsEmpty() const { return !IsObject() && Value().IsEmpty(); }
    const qel::Variant& Value() const { return std::get<qel::Variant>(v_); }
    const ObjectRef& Object() const { return std::get<ObjectRef>(v_); }
    // The object as T, or null when this is no object or another class.
    template <class T> std::shared_ptr<T> As() const {
        return IsObject() ? std::dynamic_pointer_cast<T>(Object()) : nullptr;
    }

    friend bool operator==(const Element&, const Element&) = default;

private:
    std::variant<qel::Variant, ObjectRef> v_;
};

// HRESULTs as the collection's COM methods return them.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

// An error number as it leaves a COM method: 0, 1 and failure codes pass as
// they are, any other number n becomes 0x800A0000 + n.
HRESULT ToHResult(long number);
// The error number a caller sees for an HRESULT (0x800A0000 + n gives n back).
long FromHResult(HRESULT hr);

} // namespace qelTavrinObjects3
