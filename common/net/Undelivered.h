#pragma once
// What the sender of a queued packet wants done when the packet never reaches the socket:
// its connection closed before the packet's last byte was handed to the kernel (a peer that
// stopped reading, a reset, a server shutting down). A memo, for one, is kept for its
// recipient instead.
//
// The engine runs each note at most once, on a work thread, after the connection was released;
// the note must own (or outlive-safely borrow) whatever it needs then.

#include <memory>
#include <string>
#include <string_view>

namespace orvane::net {

class Undelivered {
  public:
    virtual ~Undelivered() = default;
    virtual void run() = 0;
};

using UndeliveredPtr = std::shared_ptr<Undelivered>;

// A packet's bytes, shared by every queue that sends them.
using SharedBytes = std::shared_ptr<const std::string>;

// What to do with a packet's own bytes should they never reach the socket. One object serves
// every packet queued with it (the engine keeps no copy until a connection closes with such a
// packet unsent, so a relayed memo costs no allocation for its note); it must outlive the
// engine's work threads. run() is called on a work thread, as for Undelivered.
class UndeliveredBytes {
  public:
    virtual ~UndeliveredBytes() = default;
    virtual void run(std::string_view packet) const = 0;
};

}  // namespace orvane::net
