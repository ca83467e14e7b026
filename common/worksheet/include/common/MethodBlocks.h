// The blocks of lines whose size a method worksheet keeps as a count in its
// hidden names: the What rows, the How columns and the How-versus-How rows of a
// house of quality; the Criteria and Options of the selection matrices, with a
// Qel matrix's score details; the items of an importance worksheet, as rows and
// as matrix columns; the rows of an FMEA; the records of a TRIZ session. Every
// formula and every command reads such a block by its count, so lines inserted
// or deleted inside it by another program would leave part of it out of every
// sum, or have a new record written over an old one. Each block carries a
// hidden name over its whole lines (an FMEA's, whose sheet is open to every
// edit, over its rows' RPN cells, which a cut of them takes along), which only
// Tavrin's commands write and which every spreadsheet program moves and
// stretches with the lines inserted or deleted there: a name that no longer
// spans the count where the layout puts the block tells of such an edit, while
// whatever the user types, clears or totals in the open cells leaves it alone.
// What stands with a block in locked cells (the caption that follows it, the
// merged heading that spans it, what its commands write on each of its lines)
// is checked as well: it finds lines inserted right after a block, which leave
// its name as it was, and it alone judges a worksheet written before the names
// were kept, which is named as soon as its blocks are seen to agree.
#pragma once

#include "qel/sheet/sheet.h"

#include <string>

namespace qelcommon {

// The title of the box that tells it.
inline constexpr const char* kBlockDisagreementTitle = "Tavrin Warning";

// Empty when every counted block of `ws` holds as many lines as its count
// says, and for sheets of other kinds or without their counts; else one
// sentence that names the first block that disagrees, what it holds and what
// to do about it. Names the blocks of an older worksheet that are seen to
// agree.
std::string BlockDisagreement(qelxl::Worksheet& ws);

// Writes the name of every counted block of `ws` as its counts and layout
// place it: what a command that changed the blocks does last.
void NameBlocks(qelxl::Worksheet& ws);

// Shows BlockDisagreement(ws) in a box when there is one; true when the
// blocks agree.
bool BlocksAgree(qelxl::Worksheet& ws);

} // namespace qelcommon
