// The alarm request reader: whatever the counts promise, reading ends with the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/alarm/AlarmRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    orvane::alarm::AlarmRequest request = orvane::alarm::AlarmRequest::parse(text);
    std::size_t alarms = 0;
    for (const auto* entries : {&request.users, &request.groups}) {
        for (const orvane::alarm::AlarmEntry& e : *entries) {
            for (const orvane::alarm::Alarm& a : e.alarms) {
                (void)a.byMail();
                (void)a.bySms();
                (void)a.byMemo();
                (void)a.displayDate();
                ++alarms;
            }
        }
    }
    // An alarm takes at least its four separators.
    if (alarms > size / 4 + 1) {
        __builtin_trap();
    }
    return 0;
}
