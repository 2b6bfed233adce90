#pragma once
// SIGHUP as "re-read your settings", the way a service manager's reload asks for it. Owns a
// signalfd for SIGHUP and a thread of its own that calls the handler once per signal; the handler
// runs on that thread.
//
// Construct it on the main thread before any other thread starts: it blocks SIGHUP, and threads
// started later inherit that, so the signal reaches only this class (and never ends the program).

#include <functional>
#include <thread>

namespace orvane {

class ReloadSignal {
  public:
    ReloadSignal();
    ~ReloadSignal();
    ReloadSignal(const ReloadSignal&) = delete;
    ReloadSignal& operator=(const ReloadSignal&) = delete;

    // Starts calling `handler` for every SIGHUP; at most once.
    void start(std::function<void()> handler);
    // Stops calling it (waits for a call under way); later signals are ignored. Call it before
    // whatever the handler uses goes away.
    void stop();

  private:
    void run();

    int signalFd_ = -1;
    int wakeFd_ = -1;
    std::function<void()> handler_;
    std::thread thread_;
};

}  // namespace orvane
