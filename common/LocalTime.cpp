/*
 * Breaks a moment into local calendar fields with the reentrant localtime_r and prints them as
 * fixed-width stamps with snprintf.
 */
#include "LocalTime.h"

#include <cstdio>

namespace orvane {
namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

std::tm localTime(std::time_t moment) {
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one, so threads never
    // overwrite each other's result.
    localtime_r(&moment, &local);
    return local;
}

std::tm localNow() {
    return localTime(std::time(nullptr));
}

std::string minuteStamp(const std::tm& local) {
    char text[64];
    // tm_year counts years since 1900 and tm_mon months from 0, so both are shifted before
    // printing; tm_mon 0 prints as "01".
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string digitMinuteStamp(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string weekdayStamp(const std::tm& local) {
    // A hand-made time may carry any weekday; the name is still one of the seven.
    const char* weekday = kWeekdays[((local.tm_wday % 7) + 7) % 7];
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d (%s)", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  weekday);
    return text;
}

}  // namespace orvane
