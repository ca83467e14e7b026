// The settings of a method worksheet are hidden worksheet-level names whose
// formula is "=" and the value: a whole number in decimal, TRUE or FALSE, or a
// text between double quotes. A double quote inside a text is doubled when it
// is written and undoubled when it is read: the spreadsheet refuses a name
// whose formula does not parse, so an undoubled quote would lose the setting.
#pragma once

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>

namespace qelcommon::m_Interface {

std::string NumberSetting(long value);           // "=9", "=-1"
std::string BooleanSetting(bool value);          // "=TRUE", "=FALSE"
std::string TextSetting(std::string_view value); // "=\"3.10.395\""

// The text without its first character (the "=" of a formula text).
std::string WorksheetNametoString(std::string_view text);

// A setting's formula text after its "=", nullopt when the worksheet has no
// such name.
std::optional<std::string> ReadSetting(qelxl::Worksheet& sheet, std::string_view name);

// The value of a setting read as the getters read it: nullopt when it is missing
// or cannot be converted.
std::optional<long> ReadNumberSetting(qelxl::Worksheet& sheet, std::string_view name);
std::optional<bool> ReadBooleanSetting(qelxl::Worksheet& sheet, std::string_view name);
// The text between the quotes, doubled quotes undoubled.
std::optional<std::string> ReadTextSetting(qelxl::Worksheet& sheet, std::string_view name);

// Adds the hidden name, or replaces the formula of the one there.
void AddSetting(qelxl::Worksheet& sheet, std::string_view name, std::string_view formula);

} // namespace qelcommon::m_Interface
