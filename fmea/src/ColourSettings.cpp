// The risk-colour settings of an FMEA worksheet, each a hidden name. A setter
// creates its name when it is missing, so that a setting the user chose
// sticks; a getter gives the setting's fallback for a missing or unreadable
// name and never fails.
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/WorksheetSettings.h"

#include "qel/trail.h"
#include "qel/variant.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace qelFMEA::m_Interface {

using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::BooleanSetting;
using qelcommon::m_Interface::NumberSetting;
using qelcommon::m_Interface::ReadBooleanSetting;
using qelcommon::m_Interface::ReadSetting;

namespace {

// Setter and getter both build the name here, so the two must keep one form: severity 3 with
// occurrence 7 gives "qelFMEARPNColor_3_7". The order matters, as (7, 3) is another setting.
std::string MatrixName(long s, long o) {
    return "qelFMEARPNColor_" + std::to_string(s) + "_" + std::to_string(o);
}

// A double in its shortest decimal form ("=600", "=6.5").
std::string DoubleSetting(double value) {
    char text[32];
    // to_chars writes a point as decimal sign whatever the locale, and no terminating null, which
    // is why the string is built from the two pointers.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "=0";
    return "=" + std::string(text, end);
}

// The one path by which the setters below reach the sheet. It returns nothing, so a setter cannot
// tell its caller whether the name was stored.
void Write(qelxl::Worksheet& ws, std::string_view name, const std::string& formula) {
    qel::ResumeNext([&] { AddSetting(ws, name, formula); });
}

// A missing name, a text that is no number, and an infinity or NaN all come back as nothing, so a
// getter's value_or covers the three cases alike.
std::optional<double> ReadDouble(qelxl::Worksheet& ws, std::string_view name) {
    std::optional<std::string> text = ReadSetting(ws, name);
    if (!text) return std::nullopt;
    std::optional<double> v = qel::ParseNumber(*text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// A 32-bit setting as the runtime converts it (halves to even).
std::optional<long> ReadLong(qelxl::Worksheet& ws, std::string_view name) {
    // Goes through ReadDouble first, so a stored 6.5 is accepted and read as 6, and 7.5 as 8.
    std::optional<double> v = ReadDouble(ws, name);
    if (!v) return std::nullopt;
    try {
        // A number beyond 32 bits throws here and is then treated like a missing setting.
        return qel::CheckedLong(*v);
    } catch (const qel::Error&) {
        return std::nullopt;
    }
}

} // namespace

// The ratings are not checked. ReadMatrix asks for 1 to 10 only, so a colour stored outside that
// range never reaches the matrix.
void SetRPNColor(qelxl::Worksheet& ws, long s, long o, long color) {
    Write(ws, MatrixName(s, o), NumberSetting(color));
}
void SetRPNColorLowColor(qelxl::Worksheet& ws, long color) {
    Write(ws, "qelFMEARPNColorLowColor", NumberSetting(color));
}
void SetRPNColorMediumColor(qelxl::Worksheet& ws, long color) {
    Write(ws, "qelFMEARPNColorMediumColor", NumberSetting(color));
}
void SetRPNColorHighColor(qelxl::Worksheet& ws, long color) {
    Write(ws, "qelFMEARPNColorHighColor", NumberSetting(color));
}
void SetRPNColorMediumValue1(qelxl::Worksheet& ws, double value) {
    Write(ws, "qelFMEARPNColorMediumValue1", DoubleSetting(value));
}
void SetRPNColorMediumValue2(qelxl::Worksheet& ws, double value) {
    Write(ws, "qelFMEARPNColorMediumValue2", DoubleSetting(value));
}
void SetRPNColorLowValue(qelxl::Worksheet& ws, double value) {
    Write(ws, "qelFMEARPNColorLowValue", DoubleSetting(value));
}
void SetRPNColorHighValue(qelxl::Worksheet& ws, double value) {
    Write(ws, "qelFMEARPNColorHighValue", DoubleSetting(value));
}
void SetRPNColorMode(qelxl::Worksheet& ws, long mode) {
    Write(ws, "qelFMEARPNColorMode", NumberSetting(mode));
}
void SetAutoColor(qelxl::Worksheet& ws, bool flag) {
    Write(ws, "qelFMEARPNAutoColor", BooleanSetting(flag));
}
void SetColored(qelxl::Worksheet& ws, bool flag) {
    Write(ws, "qelFMEARPNColored", BooleanSetting(flag));
}

// The fallback is white, the same value as kWhite in the colouring pass: a matrix cell nobody set
// looks like an unrated row.
long GetRPNColor(qelxl::Worksheet& ws, long s, long o) {
    return ReadLong(ws, MatrixName(s, o)).value_or(16777215);
}
// Colours carry red in the lowest byte, then green, then blue: 65280 is 255 * 256, pure green.
long GetRPNColorLowColor(qelxl::Worksheet& ws) {
    return ReadLong(ws, "qelFMEARPNColorLowColor").value_or(65280);
}
// 65535 is 255 + 255 * 256, red and green together, which shows as yellow.
long GetRPNColorMediumColor(qelxl::Worksheet& ws) {
    return ReadLong(ws, "qelFMEARPNColorMediumColor").value_or(65535);
}
long GetRPNColorHighColor(qelxl::Worksheet& ws) {
    return ReadLong(ws, "qelFMEARPNColorHighColor").value_or(255);
}
// One stored number serves two modes: an upper bound for the RPN in the first, a lower bound for
// the detectability rating in the action mode. Changing the mode alone leaves the number as it is.
double GetRPNColorLowValue(qelxl::Worksheet& ws) {
    return ReadDouble(ws, "qelFMEARPNColorLowValue").value_or(100);
}
// Compared with the occurrence, while the second medium value is compared with the severity; both
// must be reached.
double GetRPNColorMediumValue1(qelxl::Worksheet& ws) {
    return ReadDouble(ws, "qelFMEARPNColorMediumValue1").value_or(6);
}
double GetRPNColorMediumValue2(qelxl::Worksheet& ws) {
    return ReadDouble(ws, "qelFMEARPNColorMediumValue2").value_or(5);
}
double GetRPNColorHighValue(qelxl::Worksheet& ws) {
    return ReadDouble(ws, "qelFMEARPNColorHighValue").value_or(600);
}
// Missing and out of range differ here: no setting gives mode 1, but a stored 4 gives 0. Callers
// can therefore cast the result knowing it lies in 0 to 3.
long GetRPNColorMode(qelxl::Worksheet& ws) {
    std::optional<long> mode = ReadLong(ws, "qelFMEARPNColorMode");
    if (!mode) return 1;
    return *mode >= 1 && *mode <= 3 ? *mode : 0;
}
bool GetAutoColor(qelxl::Worksheet& ws) {
    return ReadBooleanSetting(ws, "qelFMEARPNAutoColor").value_or(true);
}

} // namespace qelFMEA::m_Interface
