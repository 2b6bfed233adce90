#pragma once
// What a program needs to know of systemd to hand work to it: whether it runs as a systemd
// service, and how an instance text becomes part of a unit name. Pure functions.

#include <string>
#include <string_view>

namespace orvane {

// The instance text escaped as systemd escapes unit name parts: letters, digits, ':', '_' and
// '.' (not leading) stay, '/' becomes '-', every other byte becomes \xNN.
std::string systemdEscape(std::string_view text);

// "<prefix>@<escaped instance>.service".
std::string systemdInstanceUnit(std::string_view prefix, std::string_view instance);

// True when this process was started by systemd as (part of) a service: systemd is the
// running service manager and gave the process an invocation ID.
bool runsUnderSystemd();

}  // namespace orvane
