#pragma once
// The programs the chart editor depends on, as it finds them on this machine: the messenger
// server it edits (its window must exist) and the hosting manager (started when its window is
// missing, told to exit when an editor that started it ends). Safe from any thread; holds only
// names.

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::manager {

class PeerPrograms {
  public:
    // `serverWindow`: "%s_OrvaneServer(%s)"; `pellmar`: the hosting manager's executable and
    // its arguments.
    PeerPrograms(std::string serverWindow, std::filesystem::path pellmar,
                 std::vector<std::string> pellmarArgs);

    bool serverRunning() const;
    bool pellmarRunning() const;
    // Starts the hosting manager; false when it could not be started.
    bool startPellmar() const;
    // Posts ASP_SERVERMSERVER_EXIT to the hosting manager's window, if it exists.
    void closePellmar() const;

  private:
    std::string serverWindow_;
    std::filesystem::path pellmar_;
    std::vector<std::string> pellmarArgs_;
};

}  // namespace orvane::manager
