#pragma once
// A program the tests start: its standard output and error come back through one pipe, its
// standard input is a pipe the test holds open (a test peer stops when it closes). Killed by
// its pid and reaped when the object goes. Used by one test thread.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ketmail::test {

class ChildProcess {
  public:
    // environment: variables set or replaced for the child (the rest is inherited).
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of output, without its line feed; nullopt on timeout or end of output.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // The exit status once the child ends (its output read to the end meanwhile); nullopt
    // when it does not end in time.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    const std::string& output() const { return output_; }

  private:
    bool fill(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string pending_;
    std::string output_;
};

}  // namespace ketmail::test
