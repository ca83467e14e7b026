#include "qel/macroargs.h"

#include "qel/error.h"

namespace qel {

DoubleArray DoubleArray::Vector(std::vector<double> values) {
    DoubleArray a;
    a.dims_ = 1;
    a.rows_ = static_cast<long>(values.size());
    a.cols_ = 1;
    a.data_ = std::move(values);
    return a;
}

DoubleArray DoubleArray::Matrix(long rows, long cols, std::vector<double> rowByRow) {
    if (rows < 0 || cols < 0 || static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) != rowByRow.size())
        RaiseRuntime(vb::InvalidProcedureCall);
    DoubleArray a;
    a.dims_ = 2;
    a.rows_ = rows;
    a.cols_ = cols;
    a.data_ = std::move(rowByRow);
    return a;
}

double DoubleArray::operator()(long i) const {
    if (dims_ != 1 || i < 1 || i > rows_) RaiseRuntime(vb::SubscriptOutOfRange);
    return data_[static_cast<std::size_t>(i - 1)];
}

double DoubleArray::operator()(long i, long j) const {
    if (dims_ != 2 || i < 1 || i > rows_ || j < 1 || j > cols_) RaiseRuntime(vb::SubscriptOutOfRange);
    return data_[static_cast<std::size_t>((i - 1) * cols_ + (j - 1))];
}

const Variant& MacroArg::Value() const {
    if (!IsValue()) RaiseRuntime(vb::TypeMismatch);
    return std::get<Variant>(v_);
}

std::int16_t MacroArg::Int16Value() const {
    if (!IsInt16()) RaiseRuntime(vb::TypeMismatch);
    return std::get<std::int16_t>(v_);
}

const DoubleArray& MacroArg::Array() const {
    if (!IsArray()) RaiseRuntime(vb::TypeMismatch);
    return std::get<DoubleArray>(v_);
}

const ObjectRef& MacroArg::Object() const {
    if (!IsObject()) RaiseRuntime(vb::TypeMismatch);
    return std::get<ObjectRef>(v_);
}

std::vector<Variant> PlainValues(const MacroArgs& args) {
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const MacroArg& a : args)
        values.push_back(a.IsInt16() ? Variant(static_cast<int>(a.Int16Value())) : a.Value());
    return values;
}

MacroArgs ToMacroArgs(const std::vector<Variant>& values) {
    return MacroArgs(values.begin(), values.end());
}

} // namespace qel
