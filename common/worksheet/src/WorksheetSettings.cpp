/*
 * Keeps a worksheet's settings as hidden names whose formula is the value itself, such as =12,
 * =TRUE or ="text". The NumberSetting, BooleanSetting and TextSetting functions build the formula
 * that AddSetting stores. The readers go through ReadSetting, which drops the equals sign, and
 * return nullopt both for a missing name and for a value of another form.
 */
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>

namespace qelcommon::m_Interface {

std::string NumberSetting(long value) {
    return "=" + std::to_string(value);
}

std::string BooleanSetting(bool value) {
    return value ? "=TRUE" : "=FALSE";
}

std::string TextSetting(std::string_view value) {
    std::string out = "=\"";
    for (char c : value) {
        // A quote inside a formula's text is doubled, so a"b is stored as ="a""b"; ReadTextSetting
        // reverses this.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Drops the first character whatever it is. The quotes of a text value stay, and the empty test
// keeps substr from throwing.
std::string WorksheetNametoString(std::string_view text) {
    return text.empty() ? std::string() : std::string(text.substr(1));
}

std::optional<std::string> ReadSetting(qelxl::Worksheet& sheet, std::string_view name) {
    qelxl::Name* n = sheet.Names().Find(name);
    if (!n) return std::nullopt;
    return WorksheetNametoString(n->RefersTo());
}

std::optional<long> ReadNumberSetting(qelxl::Worksheet& sheet, std::string_view name) {
    std::optional<std::string> text = ReadSetting(sheet, name);
    if (!text) return std::nullopt;
    std::optional<double> value = qel::ParseNumber(*text);
    if (!value) return std::nullopt;
    try {
        return qel::CheckedLong(*value);
    } catch (const qel::Error&) {
        return std::nullopt; // beyond 32 bits
    }
}

std::optional<bool> ReadBooleanSetting(qelxl::Worksheet& sheet, std::string_view name) {
    std::optional<std::string> text = ReadSetting(sheet, name);
    if (!text) return std::nullopt;
    std::string upper = *text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == "TRUE") return true;
    if (upper == "FALSE") return false;
    // As the runtime converts a numeric text to a Boolean: anything but 0 is true.
    if (std::optional<double> value = qel::ParseNumber(*text)) return *value != 0;
    return std::nullopt;
}

std::optional<std::string> ReadTextSetting(qelxl::Worksheet& sheet, std::string_view name) {
    std::optional<std::string> text = ReadSetting(sheet, name);
    // The size test keeps a lone quote from passing as both the opening and the closing one.
    if (!text || text->size() < 2 || text->front() != '"' || text->back() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text->size(); ++i) {
        out += (*text)[i];
        // Skips the second quote of a pair. The loop ends before the closing quote, so i + 1 stays
        // in range.
        if ((*text)[i] == '"' && (*text)[i + 1] == '"') ++i;
    }
    return out;
}

void AddSetting(qelxl::Worksheet& sheet, std::string_view name, std::string_view formula) {
    sheet.Names().Add(name, formula, false);
}

} // namespace qelcommon::m_Interface
