// The drawing codes of the engine against the file's drawing vocabulary,
// shared by the drawing writer and reader.
#pragma once

#include "codenames.h"

#include "qel/sheet/cellformat.h"

namespace qel::xlsx::detail {

// Line dash styles; the sys* aliases are read, never written.
inline constexpr CodeName kDash[] = {{2, "sysDot"},        {3, "dot"},     {4, "dash"},
                                     {4, "sysDash"},       {5, "dashDot"}, {6, "lgDashDotDot"},
                                     {6, "sysDashDotDot"}, {7, "lgDash"},  {8, "lgDashDot"}};

// A text frame's alignments.
inline constexpr CodeName kHAlign[] = {{qelxl::xlLeft, "l"},
                                       {qelxl::xlCenter, "ctr"},
                                       {qelxl::xlRight, "r"},
                                       {qelxl::xlJustify, "just"},
                                       {qelxl::xlDistributed, "dist"}};
inline constexpr CodeName kVAlign[] = {{qelxl::xlTop, "t"},
                                       {qelxl::xlCenter, "ctr"},
                                       {qelxl::xlBottom, "b"},
                                       {qelxl::xlJustify, "just"},
                                       {qelxl::xlDistributed, "dist"}};

} // namespace qel::xlsx::detail
