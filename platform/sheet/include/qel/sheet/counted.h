// Fields of the objects a workbook's file holds (shapes, charts, a sheet's
// window) that count their own writes: a field is written as a plain member,
// and a write that changes its value adds one to the counter of the store
// that holds the object, which Workbook::Revision reads, after the object has
// kept its value in the open edit record (editrecord.h). No writer has to
// say that it wrote.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace qelxl {

// What keeps an object's value in the open edit record before its first
// write there: the store that holds it (a copy is kept by no one).
class WriteKeeper {
public:
    virtual void KeepForUndo() = 0;

protected:
    ~WriteKeeper() = default;
};

// Where an object's fields count their writes: here, and in the counter of
// the store that holds the object, if any. The object's copies count their
// own.
class WriteSink {
public:
    WriteSink() = default;
    WriteSink(const WriteSink&) {}
    WriteSink& operator=(const WriteSink&) { return *this; }
    void Into(std::uint64_t* counter) { counter_ = counter; }
    void KeptBy(WriteKeeper* keeper) { keeper_ = keeper; }
    // Before a write: the object's value is kept.
    void Writing() {
        if (keeper_) keeper_->KeepForUndo();
    }
    void Count() {
        ++writes_;
        if (counter_) ++*counter_;
    }
    std::uint64_t Writes() const { return writes_; }

private:
    std::uint64_t writes_ = 0;
    std::uint64_t* counter_ = nullptr;
    WriteKeeper* keeper_ = nullptr;
};

// A field read as a T and written with =, counting each write that changes
// it. A copy is bound to no sink; assigning to a field keeps the field's own.
template <class T> class Counted {
public:
    Counted() = default;
    explicit Counted(T value) : value_(std::move(value)) {}
    Counted(const Counted& o) : value_(o.value_) {}
    Counted& operator=(const Counted& o) {
        Set(o.value_);
        return *this;
    }
    Counted& operator=(T value) {
        Set(std::move(value));
        return *this;
    }
    Counted& operator+=(const T& d) {
        Set(value_ + d);
        return *this;
    }
    Counted& operator-=(const T& d) {
        Set(value_ - d);
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    void Bind(WriteSink* sink) { sink_ = sink; }

    friend bool operator==(const Counted& a, const Counted& b) { return a.value_ == b.value_; }
    template <class U, class = std::enable_if_t<!std::is_same_v<U, Counted>>>
    friend bool operator==(const Counted& a, const U& b) {
        if constexpr (std::is_arithmetic_v<T> && std::is_arithmetic_v<U>) {
            // As the built-in comparison of the two would convert them.
            using Common = std::common_type_t<T, U>;
            return static_cast<Common>(a.value_) == static_cast<Common>(b);
        } else {
            return a.value_ == b;
        }
    }
    template <class Stream> friend Stream& operator<<(Stream& out, const Counted& c) {
        out << c.value_;
        return out;
    }

private:
    void Set(T value) {
        if (value == value_) return;
        if (sink_) sink_->Writing();
        value_ = std::move(value);
        if (sink_) sink_->Count();
    }
    T value_{};
    WriteSink* sink_ = nullptr;
};

} // namespace qelxl
