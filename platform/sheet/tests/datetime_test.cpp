// Serial dates of the 1900 system, typed date and time texts, and the settable clock.
#include "qel/sheet/datetime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include "qel_test_paths.h"

namespace {

using qelxl::DateSerial;
using qelxl::ParseDateTime;
using qelxl::SplitSerial;

TEST(SheetDates, SerialsMatchTheCalendarTable) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/dates.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long y, m, d, serial;
        int weekday;
        fields >> y >> m >> d >> serial >> weekday;
        SCOPED_TRACE(line);
        EXPECT_EQ(DateSerial(y, m, d), static_cast<double>(serial));
        auto parts = SplitSerial(static_cast<double>(serial));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->year, y);
        EXPECT_EQ(parts->month, m);
        EXPECT_EQ(parts->day, d);
        EXPECT_EQ(parts->weekday, weekday);
        ++rows;
    }
    EXPECT_EQ(rows, 48);
}

TEST(SheetDates, TheSystemsOwnLeapDayAndDayZero) {
    struct Case {
        long y, m, d;
        std::optional<double> serial;
    };
    const Case cases[] = {
        {1900, 1, 1, 1},     {1900, 2, 28, 59},   {1900, 2, 29, 60},  {1900, 3, 1, 61},
        {1900, 1, 0, 0},     {1900, 3, 0, 60},    {2024, 13, 1, 45658}, {2024, 0, 1, 45261},
        {2024, 3, -1, 45350}, {2024, 1, 60, 45351}, {1900, 1, -1, std::nullopt},
        {10000, 1, 1, std::nullopt}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateSerial(c.y, c.m, c.d), c.serial) << c.y << '-' << c.m << '-' << c.d;

    auto leap = SplitSerial(60);
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->month, 2);
    EXPECT_EQ(leap->day, 29);
    auto zero = SplitSerial(0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->month, 1);
    EXPECT_EQ(zero->day, 0);
    EXPECT_EQ(zero->weekday, 7);
    EXPECT_EQ(SplitSerial(1)->weekday, 1);
    EXPECT_FALSE(SplitSerial(-1));
    EXPECT_FALSE(SplitSerial(2958466));
}

TEST(SheetDates, EverySerialRoundTripsThroughItsDay) {
    long previousDay = 0, previousMonth = 1;
    for (long serial = 1; serial <= 2958465; ++serial) {
        auto p = SplitSerial(static_cast<double>(serial));
        ASSERT_TRUE(p) << serial;
        ASSERT_EQ(DateSerial(p->year, p->month, p->day), static_cast<double>(serial)) << serial;
        // Consecutive serials are consecutive days.
        if (p->month == previousMonth) ASSERT_EQ(p->day, previousDay + 1) << serial;
        else ASSERT_EQ(p->day, 1) << serial;
        previousDay = p->day;
        previousMonth = p->month;
    }
}

TEST(SheetDates, TimesRoundAtTheShownPlace) {
    struct Case {
        double serial;
        int decimals;
        int day, hour, minute, second, subsecond;
    };
    const double second = 1.0 / 86400;
    const Case cases[] = {
        {45355.5, 0, 4, 12, 0, 0, 0},
        {0.75 + 0.4 * second, 0, 0, 18, 0, 0, 0},
        {0.75 + 0.6 * second, 0, 0, 18, 0, 1, 0},
        {0.75 + 0.6 * second, 1, 0, 18, 0, 0, 6},
        {0.5 + 0.25 * second, 2, 0, 12, 0, 0, 25},
        {45355.999999999, 0, 5, 0, 0, 0, 0},
        {0.7, 0, 0, 16, 48, 0, 0},
    };
    for (const auto& c : cases) {
        auto p = SplitSerial(c.serial, c.decimals);
        ASSERT_TRUE(p) << c.serial;
        EXPECT_EQ(p->day, c.day) << c.serial;
        EXPECT_EQ(p->hour, c.hour) << c.serial;
        EXPECT_EQ(p->minute, c.minute) << c.serial;
        EXPECT_EQ(p->second, c.second) << c.serial;
        EXPECT_EQ(p->subsecond, c.subsecond) << c.serial;
    }
}

TEST(SheetDates, TypedTextsReadAsTheUsLocaleReadsThem) {
    qelxl::ScopedClock clock(44927.5); // noon, 1 January 2023
    struct Case {
        const char* text;
        double serial;
        bool hasDate, hasTime;
        const char* format;
    };
    const Case cases[] = {
        {"3/4/2024", 45355, true, false, "m/d/yyyy"},
        {"  3/4/2024 ", 45355, true, false, "m/d/yyyy"},
        {"03-04-24", 45355, true, false, "m/d/yyyy"},
        {"2024-03-04", 45355, true, false, "m/d/yyyy"},
        {"12/31/29", 47483, true, false, "m/d/yyyy"},
        {"1/1/30", 10959, true, false, "m/d/yyyy"},
        {"2/29/1900", 60, true, false, "m/d/yyyy"},
        {"3/4", 44989, true, false, "d-mmm"},
        {"4-Mar", 44989, true, false, "d-mmm"},
        {"mar 4", 44989, true, false, "d-mmm"},
        {"4-Mar-2024", 45355, true, false, "d-mmm-yyyy"},
        {"4 March 2024", 45355, true, false, "d-mmm-yyyy"},
        {"March 4, 2024", 45355, true, false, "d-mmm-yyyy"},
        {"4-Mar-24", 45355, true, false, "d-mmm-yy"},
        {"Mar-2024", 45352, true, false, "mmm-yy"},
        {"3/2024", 45352, true, false, "mmm-yy"},
        {"3/45", 16497, true, false, "mmm-yy"},
        {"12:00", 0.5, false, true, "h:mm"},
        {"16:48:00", 0.7, false, true, "h:mm:ss"},
        {"6:15", 0.2604166666666667, false, true, "h:mm"},
        {"10:30 PM", 0.9375, false, true, "h:mm AM/PM"},
        {"10:30pm", 0.9375, false, true, "h:mm AM/PM"},
        {"12:00 AM", 0, false, true, "h:mm AM/PM"},
        {"12 PM", 0.5, false, true, "h:mm AM/PM"},
        {"1:30.5", 90.5 / 86400, false, true, "mm:ss.0"},
        {"25:00", 25.0 / 24, false, true, "[h]:mm:ss"},
        {"10:60", 11.0 / 24, false, true, "h:mm"},
        {"0:0:9999", 9999.0 / 86400, false, true, "h:mm:ss"},
        {"3/4/2024 10:30", 45355.4375, true, true, "m/d/yyyy h:mm"},
        {"4-Mar-2024 10:30:00 PM", 45355.9375, true, true, "m/d/yyyy h:mm:ss AM/PM"},
    };
    for (const auto& c : cases) {
        auto p = ParseDateTime(c.text);
        ASSERT_TRUE(p) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(p->serial, c.serial) << c.text;
        EXPECT_EQ(p->hasDate, c.hasDate) << c.text;
        EXPECT_EQ(p->hasTime, c.hasTime) << c.text;
        EXPECT_EQ(p->format, c.format) << c.text;
    }
    // A last part past 59 is taken (above) while the parts before it keep
    // their clock's range.
    const char* refused[] = {"",          "2/29/2023", "13/1/2024",  "3/4/2024/5",     "0 1/5",
                             "3-4/2024",  "24:60",     "13:00 PM",   "3/4/2024 25:00", "abc",
                             "Marc 4",    "3/4/10000", "12/31/1899", "-3/4",           "1 2",
                             "3/4/2024x", "PM",        "4-Mar-Apr",  "10:30:15:01",    "3/4 /2024",
                             "10:60:00",  "0:0:10000", "60:9999.5",  "1:30.:5"};
    for (const char* text : refused)
        EXPECT_FALSE(ParseDateTime(text)) << '"' << text << '"';
}

TEST(SheetDates, TheClockCanBeFixedAndReleased) {
    {
        qelxl::ScopedClock clock(45355.75);
        EXPECT_EQ(qelxl::NowSerial(), 45355.75);
        EXPECT_EQ(qelxl::TodaySerial(), 45355);
        {
            qelxl::ScopedClock inner(100.25);
            EXPECT_EQ(qelxl::TodaySerial(), 100);
        }
        EXPECT_EQ(qelxl::NowSerial(), 45355.75);
    }
    // Released: the machine's clock, which is well past 2024.
    EXPECT_GT(qelxl::TodaySerial(), 45355);
}

} // namespace
