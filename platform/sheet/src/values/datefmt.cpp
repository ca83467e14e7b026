/*
 * Writes a serial number as text under one section of a number format, and tells what a section
 * writes. The section is first cut into date codes and literals, with flags for dates, digits and
 * text. Formatting then draws on two views of the value: the calendar parts from SplitSerial, and
 * a total of seconds for elapsed codes, both rounded to the decimals shown so that they carry
 * together. A section that is no date format yields nullopt, while a value that cannot be shown
 * yields eight # signs.
 */
#include "values/datefmt.h"

#include "qel/sheet/datetime.h"
#include "values/decimal.h"
#include "values/recent_sections.h"
#include "values/values.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl::detail {

namespace {

// One step of the output. An m run starts out as Month; the closing pass of Tokenize turns it into
// Minute once its neighbours are known.
struct DateCode {
    enum Kind { Lit, Year, Month, Minute, Day, Hour, Second, AmPm, Fraction, Elapsed } kind = Lit;
    std::string text; // literal text, or the code as written (AM/PM case, elapsed unit)
    int len = 0;      // letters in the code; decimals for Fraction
};

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The section's date and time codes, with literals between; `use` says
// whether it writes dates or times, digits of a number, or a text.
std::vector<DateCode> Tokenize(std::string_view s, SectionUse& use) {
    std::vector<DateCode> out;
    auto lit = [&](std::string t) {
        if (!out.empty() && out.back().kind == DateCode::Lit)
            out.back().text += t;
        else
            out.push_back({DateCode::Lit, std::move(t), 0});
    };
    use = {};
    for (size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Literals are tried first, or the letters of a quoted or escaped text would be read as
        // codes, such as the d in "day".
        if (ReadLiteral(s, i, lit)) { // what it shows is added
        } else if (ch == '[') {
            size_t j = s.find(']', i);
            if (j == std::string_view::npos) j = s.size();
            std::string_view inner = s.substr(i + 1, j - i - 1);
            char u =
                inner.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(inner[0])));
            // An elapsed code repeats one letter in one case: [mm] is elapsed minutes in two
            // digits, but [Magenta] also begins with M and fails the second test.
            if ((u == 'H' || u == 'M' || u == 'S') &&
                inner.find_first_not_of(inner[0]) == std::string_view::npos) {
                out.push_back({DateCode::Elapsed, std::string(1, u), static_cast<int>(inner.size())});
                use.dates = true;
            } else if (std::string symbol = CurrencySymbol(inner); !symbol.empty()) {
                lit(symbol);
            }
            i = j;
        } else if (StartsNoCase(s, i, "AM/PM")) {
            out.push_back({DateCode::AmPm, std::string(s.substr(i, 5)), 5});
            i += 4;
            use.dates = true;
        } else if (StartsNoCase(s, i, "A/P")) {
            out.push_back({DateCode::AmPm, std::string(s.substr(i, 3)), 3});
            i += 2;
            use.dates = true;
        } else if (up == 'Y' || up == 'M' || up == 'D' || up == 'H' || up == 'S') {
            size_t j = i;
            while (j < s.size() && std::toupper(static_cast<unsigned char>(s[j])) == up)
                ++j;
            DateCode::Kind k = up == 'Y'   ? DateCode::Year
                           : up == 'M' ? DateCode::Month
                           : up == 'D' ? DateCode::Day
                           : up == 'H' ? DateCode::Hour
                                       : DateCode::Second;
            out.push_back({k, {}, static_cast<int>(j - i)});
            i = j - 1;
            use.dates = true;
        } else if (ch == '.' && !out.empty() &&
                   (out.back().kind == DateCode::Second || out.back().kind == DateCode::Elapsed) &&
                   i + 1 < s.size() && s[i + 1] == '0') {
            // Takes at most three zeros, the finest that SplitSerial resolves. In ss.0000 the
            // fourth zero falls through to the digit branch, and the section no longer counts as a
            // date format.
            size_t j = i + 1;
            while (j < s.size() && s[j] == '0' && j - i <= 3)
                ++j;
            out.push_back({DateCode::Fraction, {}, static_cast<int>(j - i - 1)});
            i = j - 1;
        } else if (StartsNoCase(s, i, "GENERAL")) {
            use.digits = true;
            i += 6;
        } else if (ch == '0' || ch == '#' || ch == '?' ||
                   (up == 'E' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))) {
            use.digits = true;
            lit(std::string(1, ch));
        } else if (ch == '@') {
            use.text = true;
            lit(std::string(1, ch));
        } else {
            lit(std::string(1, ch));
        }
    }
    // "m" right after hours or right before seconds is minutes.
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind != DateCode::Month || out[k].len > 2) continue;
        // p and q step over literals to the nearest codes, so the colons in h:mm:ss do not hide
        // the hours and seconds.
        size_t p = k, q = k + 1;
        while (p > 0 && out[p - 1].kind == DateCode::Lit)
            --p;
        while (q < out.size() && out[q].kind == DateCode::Lit)
            ++q;
        bool afterHour = p > 0 && (out[p - 1].kind == DateCode::Hour ||
                                   (out[p - 1].kind == DateCode::Elapsed && out[p - 1].text == "H"));
        bool beforeSecond = q < out.size() && (out[q].kind == DateCode::Second ||
                                               (out[q].kind == DateCode::Elapsed && out[q].text == "S"));
        // An m after seconds is minutes as well, as in ss:mm. In d/m neither neighbour is a time
        // code, so the month stays.
        bool afterSecond = p > 0 && (out[p - 1].kind == DateCode::Second ||
                                     (out[p - 1].kind == DateCode::Elapsed && out[p - 1].text == "S"));
        if (afterHour || beforeSecond || afterSecond) out[k].kind = DateCode::Minute;
    }
    return out;
}

// Adds zeros on the left but cuts nothing off: Pad(7, 2) is 07 and Pad(123, 2) is 123.
std::string Pad(long v, int width) {
    std::string t = std::to_string(v);
    while (static_cast<int>(t.size()) < width)
        t.insert(t.begin(), '0');
    return t;
}

} // namespace

std::string CurrencySymbol(std::string_view inner) {
    if (inner.size() < 2 || inner[0] != '$') return {};
    // In "$-409" the dash is at 1, so the symbol comes out empty.
    size_t dash = inner.find('-', 1);
    return std::string(inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
}

// Both flags stay false when date codes are mixed with digits. Elapsed codes and AM/PM count as
// time.
void DatePartsOfSection(std::string_view section, bool& date, bool& time) {
    SectionUse use;
    const std::vector<DateCode> codes = Tokenize(section, use);
    date = time = false;
    if (!use.dates || use.digits) return;
    for (const DateCode& c : codes) {
        date = date || c.kind == DateCode::Year || c.kind == DateCode::Month || c.kind == DateCode::Day;
        time = time || c.kind == DateCode::Hour || c.kind == DateCode::Minute || c.kind == DateCode::Second ||
               c.kind == DateCode::AmPm || c.kind == DateCode::Elapsed;
    }
}

namespace {
// A section's date codes, and what it writes.
struct SectionDates {
    SectionUse use;
    std::vector<DateCode> codes;
};

// Each thread has its own store, so no lock is needed. UseOfSection copies the flags out, while
// FormatDateSection holds the reference as it writes.
const SectionDates& SectionCodes(std::string_view section) {
    thread_local RecentSections<SectionDates> recent;
    return recent.Get(section, [](std::string_view s) {
        SectionDates read;
        read.codes = Tokenize(s, read.use);
        return read;
    });
}

// A whole count of units, however large: 15 significant digits, then zeros.
std::string Count(double units, int width) {
    // The limit keeps the cast to long within range; casting a double that does not fit is
    // undefined.
    if (units < 1e15) return Pad(static_cast<long>(units), width);
    std::string whole, fraction;
    FixedDigits(units, 0, whole, fraction);
    return whole;
}
} // namespace

SectionUse UseOfSection(std::string_view section) {
    return SectionCodes(section).use;
}

// Elapsed counts come from x itself, calendar parts from x moved to the 1900 system. For 1.5 under
// [h]:mm, 129600 seconds give 36 and the parts give minute 0: 36:00.
std::optional<std::string> FormatDateSection(double x, std::string_view section, bool date1904) {
    const SectionDates& dates = SectionCodes(section);
    if (!dates.use.dates || dates.use.digits) return std::nullopt;
    const std::vector<DateCode>& codes = dates.codes;
    const std::string unshowable(8, '#');
    int decimals = 0;
    bool twelve = false;
    char elapsed = 0;        // the unit of the first elapsed code
    bool onlyElapsed = true; // nothing but elapsed codes and literals
    for (const DateCode& c : codes) {
        if (c.kind == DateCode::Fraction) decimals = c.len;
        if (c.kind == DateCode::AmPm) twelve = true;
        if (c.kind == DateCode::Elapsed && !elapsed) elapsed = c.text[0];
        if (c.kind != DateCode::Lit && c.kind != DateCode::Elapsed) onlyElapsed = false;
    }
    // A plain code of the elapsed unit counts the elapsed time too ("[h] h").
    auto counts = [&](const DateCode& c) {
        return c.kind == DateCode::Elapsed || (c.kind == DateCode::Hour && elapsed == 'H') ||
               (c.kind == DateCode::Minute && elapsed == 'M') ||
               (c.kind == DateCode::Second && elapsed == 'S');
    };
    bool calendar = false; // reads the calendar: a date, the hour of the day, AM/PM
    for (const DateCode& c : codes)
        calendar = calendar || c.kind == DateCode::Year || c.kind == DateCode::Month ||
                   c.kind == DateCode::Day || c.kind == DateCode::AmPm ||
                   (c.kind == DateCode::Hour && !counts(c));
    // Negative serials are no dates in either system; an elapsed time below
    // zero shows with its sign, within a day unless it is the elapsed count alone.
    std::string out;
    if (x < 0) {
        // Under [h], -1.5 shows as -36. Under [h]:mm, -0.5 shows as -12:00, but -1.5 is unshowable
        // because a plain code stands beside the count.
        if (!elapsed || (!onlyElapsed && x <= -1)) return unshowable;
        out = "-";
        x = -x;
    }
    std::optional<DateTimeParts> parts = SplitSerial(CalendarSerial(x, date1904), decimals);
    // Past the calendar's last day an elapsed time still has its time of day.
    if (!parts && elapsed && !calendar && std::isfinite(x)) parts = SplitSerial(x - std::floor(x), decimals);
    // NaN and infinity end here too: SplitSerial refuses them, and the second try needs a finite
    // value.
    if (!parts) return unshowable;
    double unit = std::pow(10.0, decimals);
    // Rounded as SplitSerial rounds, or the count and the parts would disagree near a full unit.
    // For 0.9999999 under [h]:mm:ss, 86399.99 seconds become 86400, so the count is 24 and the
    // parts are 00:00; unrounded, the count would be 23.
    double totalSeconds = std::round(x * 86400 * unit) / unit;
    if (!std::isfinite(totalSeconds)) return unshowable;
    for (const DateCode& c : codes) {
        if (counts(c)) {
            const char u = c.kind == DateCode::Elapsed ? c.text[0] : elapsed;
            const double per = u == 'H' ? 3600 : (u == 'M' ? 60 : 1);
            out += Count(std::floor(totalSeconds / per),
                         c.kind == DateCode::Elapsed ? c.len : std::min(c.len, 2));
            continue;
        }
        switch (c.kind) {
        case DateCode::Lit:
            out += c.text;
            break;
        case DateCode::Year:
            out += c.len <= 2 ? Pad(parts->year % 100, 2) : Pad(parts->year, 4);
            break;
        case DateCode::Month:
            // For March: m is 3, mm is 03, mmm is Mar, mmmm is March, and five letters or more
            // give M. The table index holds even for serial 0, which SplitSerial puts in month 1.
            if (c.len <= 2)
                out += Pad(parts->month, c.len);
            else if (c.len == 3)
                out += std::string(kMonths[parts->month - 1]).substr(0, 3);
            else if (c.len == 4)
                out += kMonths[parts->month - 1];
            else
                out += kMonths[parts->month - 1][0];
            break;
        case DateCode::Minute:
            out += Pad(parts->minute, c.len);
            break;
        case DateCode::Day:
            if (c.len <= 2)
                out += Pad(parts->day, c.len);
            else
                out += c.len == 3 ? std::string(kDays[parts->weekday - 1]).substr(0, 3)
                                  : kDays[parts->weekday - 1];
            break;
        case DateCode::Hour: {
            int h = parts->hour;
            // One AM/PM code anywhere in the section puts its plain hours on the twelve-hour
            // clock: 0 and 12 show as 12, 13 as 1.
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += Pad(h, std::min(c.len, 2));
            break;
        }
        case DateCode::Second:
            out += Pad(parts->second, std::min(c.len, 2));
            break;
        case DateCode::Fraction:
            // The subsecond counts units of the last decimal shown, so its leading zeros matter: 7
            // under .00 is written .07.
            out += "." + Pad(parts->subsecond, c.len);
            break;
        case DateCode::AmPm: {
            // AM/PM in capitals however written; A/P as written.
            const bool pm = parts->hour >= 12;
            if (c.len == 5)
                out += pm ? "PM" : "AM";
            else
                out += c.text[pm ? 2 : 0];
            break;
        }
        case DateCode::Elapsed:
            break;
        }
    }
    return out;
}

} // namespace qelxl::detail
