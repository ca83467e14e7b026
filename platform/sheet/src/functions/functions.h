// The table of worksheet functions: names, argument counts and how each
// argument is taken.
#pragma once

#include <cstdint>
#include <string_view>

namespace qelxl::detail {

struct Ctx;
struct Val;
using FuncImpl = Val (*)(Ctx&, Val* args, int argc);
struct FuncInfo {
    const char* name;
    int minArgs, maxArgs;
    FuncImpl fn;
    uint32_t refArgs = 0;   // bit i: argument i is taken as a reference, not a value dependency
    uint32_t arrayArgs = 0; // bit i: argument i is evaluated element-wise
    bool isVolatile = false;
    bool lifts = false; // element-wise over arrays in array context
};
int FindFunction(std::string_view upperName); // -1 when unknown
const FuncInfo& Function(int index);

} // namespace qelxl::detail
