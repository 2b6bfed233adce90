#pragma once
// Cuts a received byte stream into whole packets of the messenger protocol (54-byte header,
// then the body the header announces). Socket-free: the owner appends what it read and takes
// frames until more bytes are needed.
//
// A frame is a view into the reader's buffer, valid until the next call of any method. A
// header announcing a negative body length or one above the bound makes the stream bad for
// good (the owner should close the connection).
//
// Not thread-safe; one reader per connection, used by the thread that reads the socket.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ReceivedPacket.h"
#include "server/protocol/BASE.h"

namespace orvane::tools {

class PacketReader {
  public:
    // The largest body a client accepts: far above the biggest chart text.
    static constexpr std::size_t kDefaultMaxBody = 64 * 1024 * 1024;

    explicit PacketReader(std::size_t maxBody = kDefaultMaxBody) : maxBody_(maxBody) {}

    struct Frame {
        protocol::BASE header;
        std::string_view body;
    };

    void append(std::string_view bytes);
    // Room for at least n more bytes at the end of the buffer; commit() what was written there.
    char* reserve(std::size_t n);
    void commit(std::size_t n);

    // The next whole packet, or nothing when more bytes are needed (or the stream is bad).
    std::optional<Frame> nextFrame();
    // The text of an ST_TEXT frame (counted bytes, ended at the first NUL), without copying;
    // empty for any other body.
    static std::string_view textOf(const Frame& frame);

    // The same, with the body copied and parsed by kind.
    std::optional<ReceivedPacket> next();

    // Gives a large buffer back once everything in it has been taken.
    void trim();

    bool bad() const { return bad_; }
    // Bytes held that do not yet form a whole packet (or not yet taken).
    std::size_t pending() const { return used_ - start_; }
    // Takes up to n raw bytes from the front (the greeting, which has no header).
    std::string takeRaw(std::size_t n);

  private:
    void compact();

    std::string buffer_;
    std::size_t start_ = 0;  // first byte not yet taken
    std::size_t used_ = 0;   // bytes of buffer_ holding data
    std::size_t maxBody_;
    bool bad_ = false;
};

}  // namespace orvane::tools
