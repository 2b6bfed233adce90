#pragma once
// Where a mail object gets its time from: the local time of its creation (for the Date
// header) and a millisecond tick counter (for the boundaries). Injected so that tests can
// compose byte-exact messages; the system clock is the default. Implementations must be
// safe to call from the thread that owns the mail object.

#include <cstdint>
#include <memory>
#include <string>

namespace ketmail {

struct LocalTime {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int weekday = 4;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0;  // local time minus UTC
};

class MailClock {
  public:
    virtual ~MailClock() = default;
    virtual LocalTime localNow() const = 0;
    virtual std::uint32_t tickMilliseconds() const = 0;

    static std::unique_ptr<MailClock> system();
};

// "Mon, 5 Mar 2001 09:03:22 +0900".
std::string rfc822Date(const LocalTime& time);

}  // namespace ketmail
