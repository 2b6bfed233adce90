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

namespace orvane::net {

class Undelivered {
  public:
    virtual ~Undelivered() = default;
    virtual void run() = 0;
};

using UndeliveredPtr = std::shared_ptr<Undelivered>;

// A packet's bytes, shared by every queue that sends them.
using SharedBytes = std::shared_ptr<const std::string>;

// A packet queued with its note. The two may live in one allocation (the bytes then share the
// note's ownership), so a relayed packet costs one block rather than two.
struct NotedPacket {
    SharedBytes bytes;
    UndeliveredPtr note;
};

}  // namespace orvane::net
