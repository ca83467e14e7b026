// Defined names: their records. A name's definition is compiled relative to
// A1; a worksheet-level name has the sheet's id as its scope.
#pragma once

#include "formula/code.h"

#include <memory>
#include <string>

namespace qelxl::detail {

// How deep names used inside names are followed: a name written in a formula
// is looked up at depth 0, a name in its definition at depth 1, and so on.
// Past this depth the evaluator gives #NAME? and the graph adds nothing, so a
// name defined through itself ends instead of looping.
inline constexpr int kMaxNameDepth = 32;

struct NameRec {
    std::string name; // as defined
    std::string upper;
    int scope = 0;    // sheet id for a worksheet-level name
    CodePtr code;     // relative to A1
    std::string text; // refers-to text when it could not be compiled
    bool alive = false;
    std::unique_ptr<Name> obj;
};

} // namespace qelxl::detail
