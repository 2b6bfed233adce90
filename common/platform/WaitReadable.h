#pragma once
// The wait of the platform's helper threads: block until their descriptor has something to read
// or their wake descriptor (an eventfd written to end the thread) fires. Used by the local-bus
// endpoint and the stop and reload signals.
//
// Any thread; holds nothing.

namespace orvane {

enum class Woken {
    Ready,  // `fd` is readable
    Wake,   // `wakeFd` fired, or the wait failed: the caller ends its loop
};

// Blocks until `fd` or `wakeFd` is readable, retrying after EINTR. The wake wins when both are.
Woken waitReadable(int fd, int wakeFd);

}  // namespace orvane
