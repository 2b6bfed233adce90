/*
 * Polls the two descriptors with no timeout, retrying on EINTR.
 */
#include "WaitReadable.h"

#include <poll.h>

#include <cerrno>

namespace orvane {

Woken waitReadable(int fd, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        // The wake is checked first, so it wins when both are readable; any other poll failure
        // also ends as Wake.
        if (r < 0 || (fds[1].revents & POLLIN) != 0) {
            return Woken::Wake;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return Woken::Ready;
        }
    }
}

}  // namespace orvane
