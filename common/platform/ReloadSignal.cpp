/*
 * Turns SIGHUP into handler calls. The constructor blocks SIGHUP for the calling thread and opens
 * a signalfd and an eventfd. start runs a thread that reads the signalfd and calls the handler,
 * until stop writes the eventfd and joins that thread.
 */
#include "ReloadSignal.h"
#include "WaitReadable.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orvane {

ReloadSignal::ReloadSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
}

ReloadSignal::~ReloadSignal() {
    // The thread must be joined before the descriptors it polls are closed.
    stop();
    if (signalFd_ >= 0) {
        ::close(signalFd_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void ReloadSignal::stop() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
}

void ReloadSignal::start(std::function<void()> handler) {
    if (thread_.joinable() || signalFd_ < 0 || wakeFd_ < 0) {
        return;
    }
    handler_ = std::move(handler);
    thread_ = std::thread([this] { run(); });
}

void ReloadSignal::run() {
    while (waitReadable(signalFd_, wakeFd_) == Woken::Ready) {
        signalfd_siginfo info{};
        // Each successful read consumes one pending SIGHUP; a failed or short read skips the
        // handler and the loop waits again.
        if (::read(signalFd_, &info, sizeof info) == sizeof info && handler_) {
            handler_();
        }
    }
}

}  // namespace orvane
