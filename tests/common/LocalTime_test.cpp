/*
 * Checks the local-time helpers under a pinned zone. A fixture sets TZ to UTC+9 for each of its
 * tests and restores it afterwards, so fixed moments give known stamps and the current local time
 * can be converted back to clock seconds. A last test, without the fixture, gives the weekday
 * stamp weekday numbers outside 0 to 6.
 */
#include "common/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Puts the process in Korean time (UTC+9, no summer time) for one test, and back.
class KoreanTime : public ::testing::Test {
  protected:
    // TZ is saved before it is overwritten so TearDown can put it back; tzset makes the C library
    // reread TZ, without which the new zone would not take effect.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            saved_ = tz;
        }
        ::setenv("TZ", "KST-9", 1);
        ::tzset();
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    // Empty when TZ was not set at all, so TearDown removes the variable instead of setting it.
    std::optional<std::string> saved_;
};

TEST_F(KoreanTime, StampsOfAFixedMoment) {
    struct Case {
        std::time_t moment;
        const char* minute;
        const char* digits;
        const char* weekday;
    };
    const Case cases[] = {
        // 2001-07-31 00:05:07 UTC: morning of the same day in Seoul.
        {996537907, "2001/07/31 09:05", "200107310905", "2001/07/31 09:05:07 (Tue)"},
        // 1999-12-31 15:00:00 UTC: already the new year (and a new weekday) in Seoul.
        {946652400, "2000/01/01 00:00", "200001010000", "2000/01/01 00:00:00 (Sat)"},
    };
    for (const Case& c : cases) {
        std::tm local = orvane::localTime(c.moment);
        EXPECT_EQ(orvane::minuteStamp(local), c.minute);
        EXPECT_EQ(orvane::digitMinuteStamp(local), c.digits);
        EXPECT_EQ(orvane::weekdayStamp(local), c.weekday);
    }
}

TEST_F(KoreanTime, NowIsTheLocalTimeOfTheClock) {
    std::time_t before = std::time(nullptr);
    std::tm now = orvane::localNow();
    std::time_t after = std::time(nullptr);
    // timegm reads the local fields as if they were UTC, which puts them nine hours ahead, so
    // subtracting 9 * 3600 gives back epoch seconds that must lie between the two clock reads.
    std::time_t read = ::timegm(&now) - 9 * 3600;
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
}

TEST(LocalTimeStamps, AnyWeekdayNumberNamesOneOfTheSeven) {
    std::tm t{};
    // Years count from 1900 and months from 0, so 126 and 11 mean December 2026.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    // The weekday name is taken from tm_wday folded into 0 to 6: 8 gives 1 (Mon), and -1 gives 6
    // (Sat).
    t.tm_wday = 8;
    EXPECT_EQ(orvane::weekdayStamp(t), "2026/12/14 00:00:00 (Mon)");
    t.tm_wday = -1;
    EXPECT_EQ(orvane::weekdayStamp(t), "2026/12/14 00:00:00 (Sat)");
}

}  // namespace
