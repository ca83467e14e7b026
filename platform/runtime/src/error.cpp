#include "qel/error.h"

#include <cmath>
#include <limits>
#include <new>

namespace qel {

namespace {
std::string whatText(const std::string& source, const std::string& description, long number) {
    std::string s = "Error " + std::to_string(number) + ": " + description;
    if (!source.empty()) s += " (" + source + ")";
    return s;
}
} // namespace

Error::Error(long number, std::string source, std::string description, long helpContext)
    : std::runtime_error(whatText(source, description, number)), number_(number), source_(std::move(source)),
      description_(std::move(description)), helpContext_(helpContext) {}

void Error::SetDescription(std::string description) {
    description_ = std::move(description);
}

std::string RuntimeErrorText(long number) {
    switch (number) {
    case vb::InvalidProcedureCall:
        return "Invalid procedure call or argument";
    case vb::Overflow:
        return "Overflow";
    case vb::OutOfMemory:
        return "Out of memory";
    case vb::SubscriptOutOfRange:
        return "Subscript out of range";
    case vb::DivisionByZero:
        return "Division by zero";
    case vb::TypeMismatch:
        return "Type mismatch";
    case vb::UserInterrupt:
        return "User interrupt occurred";
    case vb::FileNotFound:
        return "File not found";
    case vb::FileAlreadyOpen:
        return "File already open";
    case vb::PermissionDenied:
        return "Permission denied";
    case vb::PathFileAccessError:
        return "Path/File access error";
    case vb::PathNotFound:
        return "Path not found";
    case vb::ObjectNotSet:
        return "Object variable or With block variable not set";
    case vb::InvalidUseOfNull:
        return "Invalid use of Null";
    case vb::NotSupported:
        return "Object doesn't support this property or method";
    case vb::KeyAlreadyAssociated:
        return "This key is already associated with an element of this collection";
    default:
        return "Application-defined or object-defined error";
    }
}

void RaiseRuntime(long number, std::string source) {
    throw Error(number, std::move(source), RuntimeErrorText(number));
}

void Raise(long number, std::string source, std::string description) {
    throw Error(number, std::move(source), std::move(description));
}

Error CurrentError(std::string_view sourceIfUnknown) {
    try {
        throw;
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(vb::OutOfMemory, std::string(sourceIfUnknown), RuntimeErrorText(vb::OutOfMemory));
    } catch (const std::exception& e) {
        return Error(vb::InvalidProcedureCall, std::string(sourceIfUnknown), e.what());
    } catch (...) {
        return Error(vb::InvalidProcedureCall, std::string(sourceIfUnknown),
                     RuntimeErrorText(vb::InvalidProcedureCall));
    }
}

void AppendTrail(Error& e, std::string_view procedure, long line, bool blankBeforeIn) {
    std::string s = e.Source();
    s += blankBeforeIn ? "\r\n in " : "\r\nin ";
    s += procedure;
    s += " at line ";
    s += std::to_string(line);
    e.SetSource(std::move(s));
}

void RethrowWithTrail(std::string_view procedure, long line, bool blankBeforeIn) {
    Error e = CurrentError();
    AppendTrail(e, procedure, line, blankBeforeIn);
    throw e;
}

double CheckedDivide(double numerator, double denominator) {
    if (denominator == 0.0) RaiseRuntime(vb::DivisionByZero);
    return CheckedFinite(numerator / denominator);
}

double CheckedFinite(double value) {
    if (!std::isfinite(value)) RaiseRuntime(vb::Overflow);
    return value;
}

long CheckedLong(double value) {
    double r = std::nearbyint(value); // default rounding mode: halves to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseRuntime(vb::Overflow);
    return static_cast<long>(r);
}

int CheckedInt(double value) {
    double r = std::nearbyint(value);
    if (!(r >= -32768.0 && r <= 32767.0)) RaiseRuntime(vb::Overflow);
    return static_cast<int>(r);
}

} // namespace qel
