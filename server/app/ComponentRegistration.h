#pragma once
// Registration of the components the server uses, once per user: the mail component
// (libKetmail.so beside the executable; [DeskTop] bServerInfo1) and the SMS sender
// ([DeskTop] bServerInfo2; ours is built into the server, so registering it only records
// that). Main thread, at start.

#include <string_view>

namespace orvane {
class DailyLog;
class Settings;
}  // namespace orvane

namespace orvane::server {

class ShellUi;

class ComponentRegistration {
  public:
    static constexpr std::string_view kMailLibrary = "libKetmail.so";

    // False when a component could not be registered: the operator has been told and the
    // program ends. The reason goes to the log.
    static bool run(Settings& settings, ShellUi& ui, DailyLog& log);
};

}  // namespace orvane::server
