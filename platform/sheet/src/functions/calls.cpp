// The registry as formulas see it (formula/calls.h).
#include "formula/calls.h"
#include "functions/functions.h"

#include <limits>

namespace qelxl::detail {

namespace {
// Which arguments a function takes as references or element-wise is a bit mask
// of this width; later arguments are plain values.
constexpr int kArgFlagBits = std::numeric_limits<decltype(FuncInfo::refArgs)>::digits;
} // namespace

int CallIndex(std::string_view upperName) {
    return FindFunction(upperName);
}

std::string_view CallName(int index) {
    return Function(index).name;
}

CallShape CallShapeOf(int index) {
    const FuncInfo& fi = Function(index);
    return CallShape{fi.minArgs, fi.maxArgs, fi.isVolatile, fi.readsPosition, fi.readsHidden};
}

bool TakesArray(int index, int arg) {
    return arg < kArgFlagBits && (Function(index).arrayArgs >> arg & 1);
}

bool TakesReference(int index, int arg) {
    return arg < kArgFlagBits && (Function(index).refArgs >> arg & 1);
}

} // namespace qelxl::detail
