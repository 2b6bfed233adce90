/*
 * Lets the main thread wait for SIGTERM, SIGINT or a request. The constructor blocks both signals
 * and opens a signalfd and an eventfd; request stores an exit code and writes the eventfd once,
 * and wait polls both.
 */
#include "StopSignal.h"
#include "WaitReadable.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orvane {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

StopSignal::StopSignal() {
    sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
}

StopSignal::~StopSignal() {
    if (signalFd_ >= 0) {
        ::close(signalFd_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void StopSignal::request(int exitCode) {
    bool expected = false;
    if (!requested_.compare_exchange_strong(expected, true)) {
        return;
    }
    // The code is stored before the wake is written, so wait reads it after being woken.
    exitCode_ = exitCode;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

StopSignal::Stop StopSignal::wait() {
    // The eventfd is never read, so after a request every wait returns at once; a failed poll also
    // lands here, with exit code 0 when nothing was requested.
    if (waitReadable(signalFd_, wakeFd_) == Woken::Wake) {
        return {false, exitCode_.load()};
    }
    signalfd_siginfo info{};
    [[maybe_unused]] ssize_t n = ::read(signalFd_, &info, sizeof info);
    return {true, 0};
}

}  // namespace orvane
