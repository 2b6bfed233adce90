#pragma once
// A mail clock for byte-exact tests: 9:03:22 on Monday 5 March 2001, UTC+9, and a tick
// counter that starts at 0x1234ABCD and advances by one each time it is read.

#include "MailClock.h"

namespace ketmail::test {

class FixedClock final : public MailClock {
  public:
    explicit FixedClock(LocalTime time = {2001, 3, 5, 1, 9, 3, 22, 540}) : time_(time) {}
    LocalTime localNow() const override { return time_; }
    std::uint32_t tickMilliseconds() const override { return tick_++; }

  private:
    LocalTime time_;
    mutable std::uint32_t tick_ = 0x1234ABCD;
};

}  // namespace ketmail::test
