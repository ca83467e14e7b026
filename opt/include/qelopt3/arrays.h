// One-based arrays of the engine. Every array the engine exchanges starts at
// index 1; an index outside the bounds raises the subscript error (9) rather
// than touching memory it does not own.
#pragma once

#include "qel/error.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qelopt3 {

// A one-dimensional array indexed 1..Size().
template <class T> class Array1 {
public:
    Array1() = default;
    explicit Array1(long n) { Resize(n); }

    long Size() const { return static_cast<long>(v_.size()); }
    bool Empty() const { return v_.empty(); }
    // New entries are value-initialised; existing ones are kept.
    void Resize(long n) { v_.resize(n > 0 ? static_cast<std::size_t>(n) : 0u); }
    void Clear() { v_.clear(); }

    T& operator()(long i) {
        Check(i);
        return v_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(long i) const {
        Check(i);
        return v_[static_cast<std::size_t>(i - 1)];
    }

private:
    void Check(long i) const {
        if (i < 1 || i > Size()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    }
    std::vector<T> v_;
};

// A two-dimensional array of doubles addressed (row, column), both from 1.
class Matrix {
public:
    Matrix() = default;
    Matrix(long rows, long cols) { Resize(rows, cols); }

    long Rows() const { return rows_; }
    long Cols() const { return cols_; }
    bool Empty() const { return rows_ == 0 || cols_ == 0; }
    // Discards the contents: every entry becomes 0.
    void Resize(long rows, long cols) {
        rows_ = rows > 0 ? rows : 0;
        cols_ = cols > 0 ? cols : 0;
        a_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0.0);
    }

    double& operator()(long i, long j) { return a_[Index(i, j)]; }
    double operator()(long i, long j) const { return a_[Index(i, j)]; }
    // Row i as Cols() contiguous entries, for inner loops.
    double* RowData(long i) { return a_.data() + Index(i, 1); }
    const double* RowData(long i) const { return a_.data() + Index(i, 1); }

    friend bool operator==(const Matrix&, const Matrix&) = default;

private:
    std::size_t Index(long i, long j) const {
        if (i < 1 || i > rows_ || j < 1 || j > cols_) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(j - 1);
    }
    long rows_ = 0;
    long cols_ = 0;
    std::vector<double> a_;
};

// A three-dimensional array of doubles addressed (plane, response, trial).
class Array3 {
public:
    Array3() = default;
    Array3(long d1, long d2, long d3) { Resize(d1, d2, d3); }

    long Dim(int k) const { return k == 1 ? n1_ : k == 2 ? n2_ : k == 3 ? n3_ : 0; }
    void Resize(long d1, long d2, long d3) {
        n1_ = d1 > 0 ? d1 : 0;
        n2_ = d2 > 0 ? d2 : 0;
        n3_ = d3 > 0 ? d3 : 0;
        a_.assign(static_cast<std::size_t>(n1_ * n2_ * n3_), 0.0);
    }
    double& operator()(long p, long r, long t) { return a_[Index(p, r, t)]; }
    double operator()(long p, long r, long t) const { return a_[Index(p, r, t)]; }

private:
    std::size_t Index(long p, long r, long t) const {
        if (p < 1 || p > n1_ || r < 1 || r > n2_ || t < 1 || t > n3_)
            qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return static_cast<std::size_t>(((p - 1) * n2_ + (r - 1)) * n3_ + (t - 1));
    }
    long n1_ = 0, n2_ = 0, n3_ = 0;
    std::vector<double> a_;
};

} // namespace qelopt3

namespace qelopt3 {

// A two-dimensional table of texts addressed (row, column), both from 1.
class StringMatrix {
public:
    StringMatrix() = default;
    StringMatrix(long rows, long cols) { Resize(rows, cols); }

    long Rows() const { return rows_; }
    long Cols() const { return cols_; }
    // Keeps the entries that still fit; new entries are empty.
    void Resize(long rows, long cols) {
        rows = rows > 0 ? rows : 0;
        cols = cols > 0 ? cols : 0;
        std::vector<std::string> b(static_cast<std::size_t>(rows * cols));
        for (long i = 1; i <= rows && i <= rows_; ++i)
            for (long j = 1; j <= cols && j <= cols_; ++j)
                b[static_cast<std::size_t>((i - 1) * cols + (j - 1))] = (*this)(i, j);
        a_ = std::move(b);
        rows_ = rows;
        cols_ = cols;
    }
    std::string& operator()(long i, long j) { return a_[Index(i, j)]; }
    const std::string& operator()(long i, long j) const { return a_[Index(i, j)]; }

private:
    std::size_t Index(long i, long j) const {
        if (i < 1 || i > rows_ || j < 1 || j > cols_) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return static_cast<std::size_t>((i - 1) * cols_ + (j - 1));
    }
    long rows_ = 0;
    long cols_ = 0;
    std::vector<std::string> a_;
};

} // namespace qelopt3
