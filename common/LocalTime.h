#pragma once
// Local time, broken down, and the stamps the programs write with it. Every component that
// shows or stores a local date takes it from here, so that the zone (TZ, /etc/localtime) is
// read the same way everywhere. Pure functions over the C library's reentrant calls; any
// thread.

#include <ctime>
#include <string>

namespace orvane {

// The broken-down local time of a moment, and of now.
std::tm localTime(std::time_t moment);
std::tm localNow();

// "2026/12/14 09:05": login and logout times, the dates a client writes into memos.
std::string minuteStamp(const std::tm& local);
// "202612140905": the SMS spool's send time.
std::string digitMinuteStamp(const std::tm& local);
// "2026/12/14 09:05:07 (Mon)": the operator's message and alarm memos.
std::string weekdayStamp(const std::tm& local);

}  // namespace orvane
