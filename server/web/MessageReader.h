#pragma once
// One WebSocket connection's received frames turned into messages: checks each frame (masked,
// no reserved bits, known opcode, control frames short and whole), joins fragments, bounds a
// message's size and checks a text's UTF-8. Says what to do with each frame: a message to
// handle, a ping to answer, a close to answer, nothing yet, or a close with which code.
//
// Socket-free; one per connection, used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::web {

struct ReadResult {
    enum class Kind {
        Nothing,  // a fragment of a message still arriving, or a pong
        Message,  // a whole text message in `payload`
        Ping,     // answer with a pong carrying `payload`
        Close,    // the peer closes: answer with `code` (its own, or 1000), then close
        Fail,     // close the connection with `code`
    };
    Kind kind = Kind::Nothing;
    std::string payload;
    std::uint16_t code = 0;
};

class MessageReader {
  public:
    explicit MessageReader(std::size_t maxMessage) : maxMessage_(maxMessage) {}

    // One complete frame (header and payload), as the framing cut it.
    ReadResult take(std::string_view frame);

  private:
    ReadResult control(std::uint8_t opcode, std::string payload);

    const std::size_t maxMessage_;
    bool inMessage_ = false;
    bool binary_ = false;
    std::string message_;
};

}  // namespace orvane::web
