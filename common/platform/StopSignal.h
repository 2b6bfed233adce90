#pragma once
// How the program learns that it is to end: SIGTERM or SIGINT, or a request from any thread
// (the exit command, a fault the server cannot serve on). The main thread waits for either.
//
// Construct it on the main thread before any other thread starts: it blocks SIGTERM and SIGINT,
// and threads started later inherit that, so the signals reach only wait(). Owns a signalfd
// and an eventfd. request() is safe from any thread; wait() belongs to the main thread.

#include <atomic>

namespace orvane {

class StopSignal {
  public:
    struct Stop {
        bool bySignal = false;
        int exitCode = 0;
    };

    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Asks the main thread to end the program with this exit code; the first request wins.
    void request(int exitCode);

    // Blocks until a stop signal arrives or a request has been made. A signal ends with 0.
    Stop wait();

  private:
    int signalFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> requested_{false};
    std::atomic<int> exitCode_{0};
};

}  // namespace orvane
