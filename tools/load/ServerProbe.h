#pragma once
// What the load generator reads about the server process from /proc: its CPU time
// (/proc/<pid>/stat, user plus system) and its resident memory (/proc/<pid>/status, VmRSS).
// Any thread.

#include <sys/types.h>
#include <optional>

namespace orvane::tools {

class ServerProbe {
  public:
    explicit ServerProbe(pid_t pid) : pid_(pid) {}

    bool known() const { return pid_ > 0; }
    // CPU seconds used so far; nothing when the process cannot be read.
    std::optional<double> cpuSeconds() const;
    // Resident memory in KiB; nothing when the process cannot be read.
    std::optional<long> residentKiB() const;

  private:
    pid_t pid_;
};

}  // namespace orvane::tools
