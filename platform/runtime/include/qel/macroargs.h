// Arguments of a macro run by name (Application.Run): up to 30 of them, each a
// cell value, a 16-bit integer (told apart from a number), an array of doubles
// with one or two dimensions, or a reference to an object of the caller's.
// Arrays travel as copies: a macro that changes its argument changes nothing of
// the caller's. An object reference is the caller's own object, valid for the
// call; the macro reaches it by its type.
#pragma once

#include "qel/variant.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qel {

inline constexpr std::size_t kMaxMacroArgs = 30;

// Doubles indexed from 1: one dimension (1..Rows()) or two (1..Rows() by
// 1..Cols(), kept row by row). An index outside the bounds raises 9.
class DoubleArray {
public:
    DoubleArray() = default;
    static DoubleArray Vector(std::vector<double> values);
    // Raises 5 when the values do not fill rows by cols.
    static DoubleArray Matrix(long rows, long cols, std::vector<double> rowByRow);

    int Dimensions() const { return dims_; }
    long Rows() const { return rows_; }
    long Cols() const { return cols_; }
    double operator()(long i) const;
    double operator()(long i, long j) const;
    const std::vector<double>& Data() const { return data_; }

    friend bool operator==(const DoubleArray&, const DoubleArray&) = default;

private:
    int dims_ = 1;
    long rows_ = 0;
    long cols_ = 1;
    std::vector<double> data_;
};

// A reference to an object of the caller's; As<T>() gives it back as the type
// it was made with, nullptr for any other type.
class ObjectRef {
public:
    ObjectRef() = default;
    template <class T> explicit ObjectRef(T* object) : ptr_(object) {}
    template <class T> T* As() const {
        const auto* p = std::any_cast<T*>(&ptr_);
        return p ? *p : nullptr;
    }
    bool IsNothing() const { return !ptr_.has_value(); }

private:
    std::any ptr_;
};

class MacroArg {
public:
    MacroArg() = default;
    MacroArg(Variant v) : v_(std::move(v)) {}
    MacroArg(double d) : v_(Variant(d)) {}
    MacroArg(int i) : v_(Variant(i)) {}
    MacroArg(long i) : v_(Variant(i)) {}
    MacroArg(bool b) : v_(Variant(b)) {}
    MacroArg(const char* s) : v_(Variant(s)) {}
    MacroArg(std::string s) : v_(Variant(std::move(s))) {}
    MacroArg(DoubleArray a) : v_(std::move(a)) {}
    MacroArg(ObjectRef o) : v_(std::move(o)) {}
    static MacroArg Int16(std::int16_t i) {
        MacroArg a;
        a.v_ = i;
        return a;
    }

    bool IsValue() const { return std::holds_alternative<Variant>(v_); }
    bool IsInt16() const { return std::holds_alternative<std::int16_t>(v_); }
    bool IsArray() const { return std::holds_alternative<DoubleArray>(v_); }
    bool IsObject() const { return std::holds_alternative<ObjectRef>(v_); }

    // Each raises 13 for an argument of another kind.
    const Variant& Value() const;
    std::int16_t Int16Value() const;
    const DoubleArray& Array() const;
    const ObjectRef& Object() const;

private:
    std::variant<Variant, std::int16_t, DoubleArray, ObjectRef> v_;
};

using MacroArgs = std::vector<MacroArg>;

// The arguments as plain values, for a macro that takes nothing else: a 16-bit
// integer becomes its number; an array or an object raises 13.
std::vector<Variant> PlainValues(const MacroArgs& args);
// Plain values as arguments.
MacroArgs ToMacroArgs(const std::vector<Variant>& values);

} // namespace qel
