/*
 * Supplies the system clock behind MailClock and formats a LocalTime as an RFC 822 date string.
 */
#include "MailClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/LocalTime.h"

namespace ketmail {
namespace {

class SystemMailClock final : public MailClock {
  public:
    LocalTime localNow() const override {
        std::tm tm = orvane::localNow();
        // tm_gmtoff is in seconds east of UTC, so dividing by 60 gives offsetMinutes: 32400
        // becomes 540, which is later written as +0900.
        return LocalTime{
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec,  static_cast<int>(tm.tm_gmtoff / 60)};
    }
    std::uint32_t tickMilliseconds() const override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        // The steady count is cut to 32 bits, so it wraps roughly every 49.7 days.
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
};

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::unique_ptr<MailClock> MailClock::system() {
    return std::make_unique<SystemMailClock>();
}

std::string rfc822Date(const LocalTime& time) {
    // The sign is written apart from the magnitude: -330 minutes gives '-' with 5 hours and 30
    // minutes, so "-0530".
    int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
    char text[64];
    // The modulo arithmetic keeps both table indexes in range even for out-of-range fields: a
    // weekday of -1 gives index 6 ("Sat"), and month 13 gives "Jan".
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                  kDays[(time.weekday % 7 + 7) % 7], time.day,
                  kMonths[((time.month - 1) % 12 + 12) % 12], time.year, time.hour, time.minute,
                  time.second, time.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

}  // namespace ketmail
