// Dates and times as the worksheet keeps them: serial numbers of the 1900 date
// system. Day 1 is 1 January 1900; day 60 is 29 February 1900, a day that never
// was but that the worksheet counts, so every later serial agrees with stored
// workbooks; day 0 shows as 0 January 1900. The fraction is the time of day.
// The last serial is 31 December 9999.
//
// Texts are read as the worksheet reads typed entries in its US locale: month
// before day, two-digit years 00-29 in 2000-2029 and 30-99 in 1930-1999, and a
// date without a year in the clock's current year.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelxl {

inline constexpr double kLastDateSerial = 2958465.0; // 31 December 9999

// Workbooks of the 1904 date system count from 1 January 1904: their serial
// plus this is the 1900 system's serial of the same moment.
inline constexpr double kDate1904Offset = 1462.0;

// The serial of a calendar day. Months outside 1-12 roll into neighbouring
// years and days outside the month into neighbouring months (day 0 is the last
// day of the month before), as the worksheet's DATE does; `year` is the full
// year. Nullopt when the result lies before day 0 or after 31 December 9999.
std::optional<double> DateSerial(long year, long month, long day);

// The fraction of a day for a time; parts may exceed their usual ranges
// (90 minutes is 1:30). Negative totals are nullopt.
std::optional<double> TimeSerial(long hour, long minute, double second);

struct DateTimeParts {
    int year = 1900;
    int month = 1;
    int day = 0; // 0 only for serial 0
    int hour = 0;
    int minute = 0;
    int second = 0;
    int subsecond = 0; // in units of 10^-decimals second
    int weekday = 7;   // 1 = Sunday ... 7 = Saturday, on the worksheet's own calendar
};

// The calendar parts of a serial, its time rounded to `secondDecimals` places of
// a second (0 to 3); rounding may carry into the next day. Nullopt for a
// negative serial, NaN, or one past 31 December 9999 after rounding.
std::optional<DateTimeParts> SplitSerial(double serial, int secondDecimals = 0);

// A date or time read from text.
struct ParsedDateTime {
    double serial = 0;
    bool hasDate = false;
    bool hasTime = false;
    // The number format the worksheet gives a cell when this text is typed into
    // it: "m/d/yyyy", "d-mmm-yy" ("d-mmm-yyyy" when the year was typed in
    // four digits), "d-mmm", "mmm-yy", "h:mm", "h:mm:ss",
    // "h:mm AM/PM", "h:mm:ss AM/PM", "mm:ss.0", or a date and a time format
    // joined by a space.
    std::string format;
};

// A moment's serial in a workbook of the given date system, from its serial in
// the 1900 system: a time alone is the same fraction of a day in both; a date
// counts from the system's first day and is negative before it.
double WorkbookSerial(double serial1900, bool hasDate, bool date1904);
inline double WorkbookSerial(const ParsedDateTime& d, bool date1904) {
    return WorkbookSerial(d.serial, d.hasDate, date1904);
}
// The inverse for a date: the 1900 system's serial (as SplitSerial and
// DateSerial count) of a workbook's serial.
double CalendarSerial(double workbookSerial, bool date1904);

// Reads "3/4/2024", "3/4/24", "3/4", "3/2024", "2024-03-04", "4-Mar-2024",
// "4-Mar", "Mar-2024", "March 4, 2024", "4 March 2024", "16:48", "16:48:00",
// "6:15", "10:30 PM", "10 PM", "1:30.5" (minutes and seconds), "25:00" (hours
// past a day), "0:0:9999" (a last part up to 9999) and a date followed by a
// time. Leading and trailing spaces are ignored. Nullopt for anything else,
// including impossible days.
std::optional<ParsedDateTime> ParseDateTime(std::string_view text);

// The clock behind "today" and "now": the machine's local time unless a test
// has set it.
double NowSerial();
double TodaySerial();

// Sets the clock to a fixed serial; nullopt returns it to the machine's time.
void SetClock(std::optional<double> serial);

// Fixes the clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(double serial);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::optional<double> previous_;
};

} // namespace qelxl
