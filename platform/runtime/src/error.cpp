#include "qel/error.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace qel {

namespace {
std::string whatText(const std::string& source, const std::string& description, long number) {
    std::string s = "Error " + std::to_string(number) + ": " + description;
    if (!source.empty()) s += " (" + source + ")";
    return s;
}

// An exception of another kind as an Error: where it was thrown is not known.
Error Foreign(long number, std::string_view source, std::string description) {
    Error e(number, std::string(source), std::move(description));
    e.ForgetRaisedAt();
    return e;
}
} // namespace

Error::Error(long number, std::string source, std::string description, long helpContext, SourcePlace raisedAt)
    : std::runtime_error(whatText(source, description, number)), number_(number), source_(std::move(source)),
      description_(std::move(description)), helpContext_(helpContext), raisedFile_(raisedAt.file),
      raisedLine_(raisedAt.line) {}

long Error::TakeRaisedLine(const char* file) noexcept {
    const bool here = raisedFile_ && file && std::strcmp(raisedFile_, file) == 0;
    raisedFile_ = nullptr;
    return here ? raisedLine_ : 0;
}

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
    case vb::WrongNumberOfArguments:
        return "Wrong number of arguments or invalid property assignment";
    case vb::NotSupported:
        return "Object doesn't support this property or method";
    case vb::KeyAlreadyAssociated:
        return "This key is already associated with an element of this collection";
    default:
        return "Application-defined or object-defined error";
    }
}

void RaiseRuntime(long number, std::string source, SourcePlace at) {
    throw Error(number, std::move(source), RuntimeErrorText(number), 0, at);
}

void Raise(long number, std::string source, std::string description, SourcePlace at) {
    throw Error(number, std::move(source), std::move(description), 0, at);
}

Error CurrentError(std::string_view sourceIfUnknown) {
    try {
        throw;
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Foreign(vb::OutOfMemory, sourceIfUnknown, RuntimeErrorText(vb::OutOfMemory));
    } catch (const std::exception& e) {
        return Foreign(vb::InvalidProcedureCall, sourceIfUnknown, e.what());
    } catch (...) {
        return Foreign(vb::InvalidProcedureCall, sourceIfUnknown, RuntimeErrorText(vb::InvalidProcedureCall));
    }
}

bool OutOfMemoryInFlight() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const Error& e) {
        return e.Number() == vb::OutOfMemory;
    } catch (...) {
        return false;
    }
}

void AppendTrail(Error& e, std::string_view procedure, long line, TrailForm form) {
    std::string s = e.Source();
    s += form == TrailForm::BlankBeforeIn ? "\r\n in " : "\r\nin ";
    s += procedure;
    s += " at line ";
    s += std::to_string(line);
    e.SetSource(std::move(s));
}

double CheckedDivide(double numerator, double denominator, SourcePlace at) {
    if (denominator == 0.0) RaiseRuntime(vb::DivisionByZero, {}, at);
    return CheckedFinite(numerator / denominator, at);
}

double CheckedFinite(double value, SourcePlace at) {
    if (!std::isfinite(value)) RaiseRuntime(vb::Overflow, {}, at);
    return value;
}

long CheckedLong(double value, SourcePlace at) {
    double r = std::nearbyint(value); // default rounding mode: halves to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseRuntime(vb::Overflow, {}, at);
    return static_cast<long>(r);
}

int CheckedInt(double value, SourcePlace at) {
    double r = std::nearbyint(value);
    if (!(r >= -32768.0 && r <= 32767.0)) RaiseRuntime(vb::Overflow, {}, at);
    return static_cast<int>(r);
}

} // namespace qel
