// Which release made a method worksheet: its version stamp, the hidden name
// qelTavrinVersion ("=\"3.10.395\""), or, on sheets of releases 2.5 and 2.6,
// which carry none, the marks of their first column. Errors reach the caller,
// which hands them over under its own library's name.
#pragma once

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelcommon::m_Update {

struct VersionType {
    std::string Major, Minor, Revision;
    friend bool operator==(const VersionType&, const VersionType&) = default;
};

// The leading number of a text as the runtime's Val reads it: blanks, a sign,
// digits with a point and an exponent; 0 when none.
double Val(std::string_view text);

// True when the local text of one of the sheet's names ("Sheet!name" for a
// worksheet-level one) contains `text`, compared case-sensitively.
bool NameExists(std::string_view text, qelxl::Worksheet& ws);

// From the stamp with its quotes: the first character is skipped, each number
// ends at its point, minor and revision are rounded to whole numbers. Error 5
// for a stamp without a point.
VersionType VersionStringtoVersionType(std::string_view stamp);

// The stamp's version; else, when A3 holds exactly "QFD", "Pugh" or "TO",
// 2.6 with "USL" in column 5 of row A1 + 11 and 2.5 without; else 0.0.0.
VersionType GetVersion(qelxl::Worksheet& ws);
// The parts of that without the stamp: the formula text of qelTavrinVersion
// after its "=" (1004 without the name), and the marks of a release-2.x sheet.
std::string StampText(qelxl::Worksheet& ws);
VersionType ReleaseTwoMarks(qelxl::Worksheet& ws);

// The same as a library's m_Update offers them: a failure (no worksheet
// among them) goes to the library's `HandOver` as "m_Update." and the
// procedure's name, and the result is False or the empty version.
using HandOverFn = void (*)(std::string_view procedure) noexcept;
bool NameExists(std::string_view text, qelxl::Worksheet* ws, HandOverFn HandOver) noexcept;
VersionType VersionStringtoVersionType(std::string_view stamp, HandOverFn HandOver) noexcept;
VersionType GetVersion(qelxl::Worksheet* ws, HandOverFn HandOver) noexcept;

} // namespace qelcommon::m_Update
