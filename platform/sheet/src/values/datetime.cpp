// Serial dates of the 1900 system, their calendar parts, typed date and time
// texts, and the clock. Calendar arithmetic uses the proleptic Gregorian day
// count of H. Hinnant, "chrono-Compatible Low-Level Date Algorithms"
// (days_from_civil / civil_from_days); the worksheet's extra 29 February 1900
// is inserted at serial 60.
#include "qel/sheet/datetime.h"

#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

namespace qelxl {

namespace {

// Days from 1 January 1970, negative before it. Years are counted from March so that a leap day
// falls at the end. For 1 January 1970, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4
// * 146097 + 135080 is 719468, which the last line takes back to 0.
long DaysFromCivil(long y, long m, long d) {
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to land in the era
    // below.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: 0 gives back era 4, yoe 369, doy 306 and so 1 January 1970. The
// last step moves January and February into the next civil year.
void CivilFromDays(long z, int& year, int& month, int& day) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Serial 1 is 1 January 1900 up to the invented 29 February; from 1 March 1900
// on the count is one day further along.
const long kEpochBeforeMarch1900 = DaysFromCivil(1899, 12, 31);
// The two epochs leave serial 60 free: 28 February 1900 is 59 counted from 31 December 1899, and 1
// March 1900 is 61 counted from 30 December.
const long kEpochFromMarch1900 = DaysFromCivil(1899, 12, 30);
constexpr long kLeapDaySerial = 60;
constexpr long kSecondsPerDay = 86400;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 12) is -1.
// DateSerial needs this for months below 1.
long FloorDiv(long a, long b) {
    long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// A strict check for typed dates; DateSerial does not use it and rolls excess days over instead.
bool DayExists(long year, long month, long day) {
    if (month < 1 || month > 12 || day < 1) return false;
    if (year == 1900 && month == 2) return day <= 29; // the worksheet's own leap day
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long last = kDays[static_cast<size_t>(month - 1)];
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) last = 29;
    return day <= last;
}

// --- clock ---

std::mutex& ClockMutex() {
    // A local static is built on first use, under the language's own guard against two threads
    // building it at once.
    static std::mutex m;
    return m;
}
// Empty means the system clock. Hold ClockMutex while touching the value; ReadFixedClock copies it
// out under the lock.
std::optional<double>& FixedClock() {
    static std::optional<double> fixed;
    return fixed;
}

std::optional<double> ReadFixedClock() {
    std::lock_guard lock(ClockMutex());
    return FixedClock();
}

// --- text reading ---

struct Token {
    enum Kind { Number, Month } kind = Number;
    long value = 0;
    // Digits as typed, leading zeros included, and 0 for a month name. The width tells a day or
    // short year ("05") from a full year ("2005").
    size_t digits = 0;
};

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Takes the full name or its first three letters, so "Sept" is no month. 0 means no match.
int MonthFromName(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kNames{
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (EqualsNoCase(word, kNames[i]) || EqualsNoCase(word, kNames[i].substr(0, 3)))
            return static_cast<int>(i + 1);
    return 0;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Goes through TodaySerial, so a fixed clock also fixes the year of texts like "1/2". It takes
// ClockMutex on the way and must not be called with that lock held.
long CurrentYear() {
    auto parts = SplitSerial(TodaySerial());
    return parts ? parts->year : 1900;
}

// A one- or two-digit year in the window 1930-2029; four digits stand as written.
std::optional<long> FullYear(const Token& t) {
    if (t.kind != Token::Number) return std::nullopt;
    if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    // Three digits, or four below 1900, make no year here.
    if (t.digits == 4 && t.value >= 1900) return t.value;
    return std::nullopt;
}

// Checks the width alone; "99" passes and is left for DayExists to refuse.
bool IsDayToken(const Token& t) { return t.kind == Token::Number && t.digits <= 2; }

struct DateResult {
    long year, month, day;
    const char* format;
};

// Refuses a day that does not exist, before DateSerial can roll it over: 31 April would otherwise
// become 1 May.
std::optional<DateResult> Resolve(long year, long month, long day, const char* format) {
    if (!DayExists(year, month, day)) return std::nullopt;
    return DateResult{year, month, day, format};
}

// Splits a date text into numbers and month names. Numeric dates take one kind
// of separator, "/" or "-"; dates with a month name also take spaces and a comma.
std::optional<DateResult> ReadDate(std::string_view s) {
    std::vector<Token> tokens;
    std::vector<char> seps;
    size_t i = 0;
    while (i < s.size()) {
        // Each token after the first needs a separator before it, so "5Jan" fails. A separator at
        // the end of the text fails too, since no token follows it.
        if (!tokens.empty()) {
            char sep = 0;
            if (s[i] == '/' || s[i] == '-') {
                sep = s[i++];
            } else if (s[i] == ' ' || s[i] == ',') {
                bool comma = false;
                // A run of spaces with at most one comma counts as a single separator, as in "Jan
                // 5, 2024".
                while (i < s.size() && (s[i] == ' ' || s[i] == ',')) {
                    if (s[i] == ',') {
                        if (comma) return std::nullopt;
                        comma = true;
                    }
                    ++i;
                }
                sep = ' ';
            } else {
                return std::nullopt;
            }
            seps.push_back(sep);
        }
        size_t j = i;
        Token t;
        if (j < s.size() && IsDigit(s[j])) {
            // Reads up to five digits so that a fifth is noticed and refused; the bound also keeps
            // the value from overflowing.
            while (j < s.size() && IsDigit(s[j]) && j - i < 5)
                t.value = t.value * 10 + (s[j++] - '0');
            t.digits = j - i;
            if (t.digits > 4) return std::nullopt;
        } else if (j < s.size() && IsAlpha(s[j])) {
            while (j < s.size() && IsAlpha(s[j]))
                ++j;
            t.kind = Token::Month;
            t.value = MonthFromName(s.substr(i, j - i));
            if (!t.value) return std::nullopt;
        } else {
            return std::nullopt;
        }
        tokens.push_back(t);
        i = j;
    }
    if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;

    size_t months = 0, monthAt = 0;
    for (size_t k = 0; k < tokens.size(); ++k)
        if (tokens[k].kind == Token::Month) ++months, monthAt = k;
    const Token& a = tokens[0];
    const Token& b = tokens[1];

    if (months == 0) {
        if (seps.size() == 2 && seps[0] != seps[1]) return std::nullopt;
        if (seps[0] == ' ') return std::nullopt;
        if (tokens.size() == 3) {
            const Token& c = tokens[2];
            if (a.digits == 4) { // year first
                if (b.digits > 2 || !IsDayToken(c)) return std::nullopt;
                return Resolve(a.value, b.value, c.value, "m/d/yyyy");
            }
            // Otherwise the month comes first: "3/5/24" is 5 March 2024.
            auto year = FullYear(c);
            if (a.digits > 2 || !IsDayToken(b) || !year) return std::nullopt;
            return Resolve(*year, a.value, b.value, "m/d/yyyy");
        }
        if (a.digits == 4) { // year and month
            if (b.digits > 2) return std::nullopt;
            return Resolve(a.value, b.value, 1, "mmm-yy");
        }
        if (a.digits > 2) return std::nullopt;
        // A day of this year wins over a year. "2/29" is 29 February in a leap year; in 2023 no
        // such day exists, so 29 is read as 2029 and the result is 1 February 2029.
        if (IsDayToken(b) && DayExists(CurrentYear(), a.value, b.value))
            return Resolve(CurrentYear(), a.value, b.value, "d-mmm");
        auto year = FullYear(b);
        if (!year) return std::nullopt;
        return Resolve(*year, a.value, 1, "mmm-yy");
    }
    if (months != 1) return std::nullopt;
    const long month = tokens[monthAt].value;
    if (tokens.size() == 3) {
        const Token& c = tokens[2];
        auto year = FullYear(c);
        if (!year) return std::nullopt;
        // The year shows as it was typed, in two digits or four.
        const char* format = c.digits == 4 ? "d-mmm-yyyy" : "d-mmm-yy";
        // The year has to come last: "5 Jan 2024" and "Jan 5, 2024" are read, "2024 Jan 5" is not.
        if (monthAt == 1 && IsDayToken(a)) return Resolve(*year, month, a.value, format);
        if (monthAt == 0 && IsDayToken(b)) return Resolve(*year, month, b.value, format);
        return std::nullopt;
    }
    if (monthAt == 1) { // day and month, or a year after it when no such day
        if (!IsDayToken(a)) return std::nullopt;
        return Resolve(CurrentYear(), month, a.value, "d-mmm");
    }
    // "Jan 5" is a day of this year, while "Jan 32" falls through to the year and becomes 1
    // January 1932.
    if (IsDayToken(b) && DayExists(CurrentYear(), month, b.value))
        return Resolve(CurrentYear(), month, b.value, "d-mmm");
    auto year = FullYear(b);
    if (!year) return std::nullopt;
    return Resolve(*year, month, 1, "mmm-yy");
}

struct TimeResult {
    // Part of a day, and 1 or more when the hours reach 24: "36:00" gives 1.5.
    double fraction;
    std::string format;
};

// "h", "h:mm", "h:mm:ss", "h:mm:ss.f" with an optional AM or PM, and "m:ss.f".
// Without AM/PM and without a date the hours may run past one day.
std::optional<TimeResult> ReadTime(std::string_view s, bool withDate) {
    s = Trim(s);
    int ampm = 0; // 1 AM, 2 PM
    if (s.size() >= 2) {
        std::string_view tail = s.substr(s.size() - 2);
        if (EqualsNoCase(tail, "AM")) ampm = 1;
        else if (EqualsNoCase(tail, "PM")) ampm = 2;
        if (ampm) s = Trim(s.substr(0, s.size() - 2));
    }
    std::vector<long> parts;
    std::vector<size_t> widths;
    double fraction = 0;
    bool hasFraction = false;
    size_t i = 0;
    while (true) {
        size_t j = i;
        long v = 0;
        while (j < s.size() && IsDigit(s[j]) && j - i < 5)
            v = v * 10 + (s[j++] - '0');
        // An empty part fails, as in "1::2", and so does one of more than four digits.
        if (j == i || j - i > 4) return std::nullopt;
        parts.push_back(v);
        widths.push_back(j - i);
        i = j;
        if (i == s.size()) break;
        if (s[i] == ':' && parts.size() < 3) {
            ++i;
            continue;
        }
        if (s[i] == '.' && parts.size() >= 2) {
            size_t k = ++i;
            double scale = 0.1;
            while (i < s.size() && IsDigit(s[i])) {
                fraction += (s[i] - '0') * scale;
                scale /= 10;
                ++i;
            }
            if (i != s.size()) return std::nullopt;
            hasFraction = i > k; // "23:59." is 23:59
            break;
        }
        return std::nullopt;
    }
    if (parts.size() == 1 && !ampm) return std::nullopt;
    // The last part may run to 9999 ("0:0:9999" is 9,999 seconds); a middle one
    // stays below 60, and the first within its clock when the last runs over.
    const size_t last = parts.size() - 1;
    for (size_t k = 1; k < last; ++k)
        if (parts[k] > 59 || widths[k] > 2) return std::nullopt;
    if (last > 0 && parts[last] > 59) {
        // With a fraction and two parts, the first part is minutes and may reach 59; otherwise it
        // is hours and stops at 23. So "23:99" is read as 24 hours 39 minutes, but "24:99" fails.
        const bool minutesFirst = parts.size() == 2 && hasFraction && !ampm;
        if (parts[0] > (minutesFirst ? 59 : 23)) return std::nullopt;
    }

    long hour = 0, minute = 0;
    double second = 0;
    std::string format;
    if (parts.size() == 2 && hasFraction && !ampm) { // minutes and seconds
        minute = parts[0];
        second = static_cast<double>(parts[1]) + fraction;
        format = "mm:ss.0";
    } else {
        hour = parts[0];
        if (parts.size() > 1) minute = parts[1];
        if (parts.size() > 2) second = static_cast<double>(parts[2]);
        // Two parts with a fraction get here only with AM or PM, where the first part would be an
        // hour: "5:30.5 PM" fails.
        if (hasFraction && parts.size() < 3) return std::nullopt;
        second += fraction;
        bool seconds = parts.size() > 2;
        if (ampm) {
            if (hour > 12) return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
            hour = hour % 12 + (ampm == 2 ? 12 : 0);
            format = seconds ? "h:mm:ss AM/PM" : "h:mm AM/PM";
        } else if (hour >= 24) {
            if (withDate) return std::nullopt;
            format = "[h]:mm:ss";
        } else {
            format = seconds ? "h:mm:ss" : "h:mm";
        }
    }
    auto t = TimeSerial(hour, minute, second);
    if (!t) return std::nullopt;
    return TimeResult{*t, format};
}

// Where the time part of a text begins: the number before its first colon, or
// the number before a closing AM/PM. npos when there is no time.
size_t TimeStart(std::string_view s) {
    // For "1/2/2024 3:45" the walk back from the colon stops at the 3. Without a colon, "3 PM" is
    // found from its ending, past the spaces before it.
    size_t colon = s.find(':');
    size_t end = colon;
    if (colon == std::string_view::npos) {
        if (s.size() < 2) return std::string_view::npos;
        std::string_view tail = s.substr(s.size() - 2);
        if (!EqualsNoCase(tail, "AM") && !EqualsNoCase(tail, "PM")) return std::string_view::npos;
        end = s.size() - 2;
        while (end > 0 && s[end - 1] == ' ')
            --end;
    }
    size_t start = end;
    while (start > 0 && IsDigit(s[start - 1]))
        --start;
    return start;
}

} // namespace

// A time alone is the same number in both systems, so only a serial holding a date is shifted.
// CalendarSerial adds the offset back without asking.
double WorkbookSerial(double serial1900, bool hasDate, bool date1904) {
    return date1904 && hasDate ? serial1900 - kDate1904Offset : serial1900;
}

double CalendarSerial(double workbookSerial, bool date1904) {
    return date1904 ? workbookSerial + kDate1904Offset : workbookSerial;
}

// Months and days outside their range roll over: month 14 of 2023 is February 2024, month 0 is
// December of the year before, and day 0 is the last day of the previous month. The limits keep
// the day arithmetic far from overflow in a 64-bit long.
std::optional<double> DateSerial(long year, long month, long day) {
    constexpr long kLimit = 100000000;
    if (year < -kLimit || year > kLimit || month < -kLimit || month > kLimit || day < -kLimit ||
        day > kLimit)
        return std::nullopt;
    long y = year + FloorDiv(month - 1, 12);
    long m = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;
    // The epoch follows the first of the month, and the day is added afterwards. That puts 29
    // February 1900 at 32 + 29 - 1 = 60, the extra leap day, and a 30th at 61, which is 1 March.
    long first = (y < 1900 || (y == 1900 && m < 3)) ? DaysFromCivil(y, m, 1) - kEpochBeforeMarch1900
                                                    : DaysFromCivil(y, m, 1) - kEpochFromMarch1900;
    long serial = first + day - 1;
    if (serial < 0 || serial > static_cast<long>(kLastDateSerial)) return std::nullopt;
    return static_cast<double>(serial);
}

std::optional<double> TimeSerial(long hour, long minute, double second) {
    double total = static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 + second;
    // Written as a negated test so that NaN fails too. There is no wrap at midnight: 24 hours give
    // 1.0.
    if (!(total >= 0)) return std::nullopt;
    return total / static_cast<double>(kSecondsPerDay);
}

std::optional<DateTimeParts> SplitSerial(double serial, int secondDecimals) {
    // Bounds the serial before the cast to long. The last day itself is checked again below,
    // because rounding can still carry into the next one.
    if (!(serial >= 0) || serial > kLastDateSerial + 1) return std::nullopt;
    if (secondDecimals < 0) secondDecimals = 0;
    if (secondDecimals > 3) secondDecimals = 3;
    long unit = 1;
    for (int k = 0; k < secondDecimals; ++k)
        unit *= 10;
    const long ticksPerDay = kSecondsPerDay * unit;
    double whole = std::floor(serial);
    long day = static_cast<long>(whole);
    // Rounds to the shown unit before splitting, so a second never shows as 60. For 1.999999 the
    // time is 86399.91 seconds, which rounds to 86400 and becomes day 2 at 0:00.
    long ticks = std::lround((serial - whole) * static_cast<double>(ticksPerDay));
    if (ticks >= ticksPerDay) ++day, ticks -= ticksPerDay;
    if (day > static_cast<long>(kLastDateSerial)) return std::nullopt;

    DateTimeParts p;
    // Serial 0, which a bare time of day has, shows as day 0 of January 1900; its weekday comes
    // out as 7.
    if (day == 0) {
        p.year = 1900, p.month = 1, p.day = 0;
    } else if (day == kLeapDaySerial) {
        p.year = 1900, p.month = 2, p.day = 29;
    } else if (day < kLeapDaySerial) {
        CivilFromDays(kEpochBeforeMarch1900 + day, p.year, p.month, p.day);
    } else {
        CivilFromDays(kEpochFromMarch1900 + day, p.year, p.month, p.day);
    }
    // Serial 1 is a Sunday on the worksheet's calendar.
    p.weekday = static_cast<int>(((day - 1) % 7 + 7) % 7 + 1);
    p.subsecond = static_cast<int>(ticks % unit);
    long seconds = ticks / unit;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

// Splits the text at TimeStart and adds the two halves. "1/2/2024 3:45 PM" gives 45293 for the
// date and 0.65625 for the time. The serial is in the 1900 system; WorkbookSerial moves it for a
// 1904 workbook, guided by hasDate.
std::optional<ParsedDateTime> ParseDateTime(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) return std::nullopt;
    size_t timeAt = TimeStart(s);
    std::string_view datePart = timeAt == std::string_view::npos ? s : Trim(s.substr(0, timeAt));
    std::string_view timePart = timeAt == std::string_view::npos ? std::string_view{} : s.substr(timeAt);
    // A time after a date needs a space before it, so "1/2/2024-3:45" fails.
    if (timeAt != std::string_view::npos && timeAt > 0 && s[timeAt - 1] != ' ') return std::nullopt;

    ParsedDateTime out;
    if (!datePart.empty()) {
        auto d = ReadDate(datePart);
        if (!d) return std::nullopt;
        auto serial = DateSerial(d->year, d->month, d->day);
        if (!serial) return std::nullopt;
        out.serial = *serial;
        out.hasDate = true;
        out.format = d->format;
    }
    if (!timePart.empty()) {
        auto t = ReadTime(timePart, out.hasDate);
        if (!t) return std::nullopt;
        out.serial += t->fraction;
        out.hasTime = true;
        if (out.hasDate) {
            bool seconds = t->format.find("ss") != std::string::npos;
            bool ampm = t->format.find("AM/PM") != std::string::npos;
            // With a time present, the date's own format is dropped for m/d/yyyy.
            out.format = std::string("m/d/yyyy ") + (seconds ? "h:mm:ss" : "h:mm") + (ampm ? " AM/PM" : "");
        } else {
            out.format = t->format;
        }
    }
    return out;
}

double NowSerial() {
    if (auto fixed = ReadFixedClock()) return *fixed;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Writes into the caller's buffer, unlike localtime, whose shared result another thread could
    // overwrite. The time is local and in whole seconds.
    localtime_r(&now, &local);
    double day = DateSerial(local.tm_year + 1900L, local.tm_mon + 1L, local.tm_mday).value_or(0);
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return day + seconds / static_cast<double>(kSecondsPerDay);
}

double TodaySerial() { return std::floor(NowSerial()); }

// Sets the clock for the whole process, not just the calling thread; nullopt returns to the system
// clock.
void SetClock(std::optional<double> serial) {
    std::lock_guard lock(ClockMutex());
    FixedClock() = serial;
}

// The earlier clock is saved before the new one is set, and the destructor puts it back. Scopes
// must therefore nest: one that ends out of order, or overlaps on another thread, restores a clock
// that is no longer the right one.
ScopedClock::ScopedClock(double serial) : previous_(ReadFixedClock()) { SetClock(serial); }

ScopedClock::~ScopedClock() { SetClock(previous_); }

} // namespace qelxl
