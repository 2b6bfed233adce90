/*
 * Gathers one SMTP reply from received bytes: after reset, each feed appends what fits and
 * re-evaluates, and once the state leaves NeedMore, text() and code() describe that reply.
 */
#include "SmtpReplyReader.h"

#include <cctype>

namespace ketmail {
namespace {

bool isContinuation(std::string_view line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == '-';
}

}  // namespace

void SmtpReplyReader::reset() {
    buffer_.clear();
    text_.clear();
    state_ = State::NeedMore;
}

SmtpReplyReader::State SmtpReplyReader::feed(std::string_view data) {
    // Complete and Bad stay until reset; any bytes fed after that are ignored.
    if (state_ != State::NeedMore) {
        return state_;
    }
    // Bytes beyond the capacity are dropped.
    buffer_.append(data.substr(0, freeSpace()));
    state_ = evaluate();
    return state_;
}

SmtpReplyReader::State SmtpReplyReader::evaluate() {
    std::size_t lastLf = buffer_.rfind('\n');
    if (lastLf == std::string::npos) {
        return freeSpace() == 0 ? State::Bad : State::NeedMore;
    }
    std::string_view whole(buffer_.data(), lastLf);
    std::size_t lineStart = whole.rfind('\n');
    std::string_view lastLine =
        lineStart == std::string_view::npos ? whole : whole.substr(lineStart + 1);
    // For "250-a\r\n250 b\r\n" the last line is "250 b\r", so the reply is complete as
    // "250-a\r\n250 b"; a full buffer completes even on a continuation line.
    if (isContinuation(lastLine) && freeSpace() > 0) {
        return State::NeedMore;
    }
    if (!whole.empty() && whole.back() == '\r') {
        whole.remove_suffix(1);
    }
    text_.assign(whole);
    return State::Complete;
}

int SmtpReplyReader::code() const {
    if (text_.size() < 3) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text_[i]))) {
            return -1;
        }
        value = value * 10 + (text_[i] - '0');
    }
    return value;
}

}  // namespace ketmail
