#pragma once
// Collects one SMTP reply from the bytes that arrive, without touching a socket. The buffer
// holds at most 1024 bytes. A reply is complete when the buffer holds a line feed and its
// last whole line is not a "NNN-" continuation line (or when the buffer is full); the reply
// text is then everything up to the last line feed, without that LF and the CR before it.
// Bytes after the last line feed are not part of the reply. One reader per session thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace ketmail {

class SmtpReplyReader {
  public:
    static constexpr std::size_t kCapacity = 1024;

    enum class State { NeedMore, Complete, Bad };

    void reset();
    std::size_t freeSpace() const { return kCapacity - buffer_.size(); }
    // Takes at most freeSpace() bytes of data.
    State feed(std::string_view data);
    State state() const { return state_; }

    // Valid once Complete.
    const std::string& text() const { return text_; }
    // The decimal value of the first three characters; -1 unless they are three digits.
    int code() const;

  private:
    State evaluate();

    std::string buffer_;
    std::string text_;
    State state_ = State::NeedMore;
};

}  // namespace ketmail
