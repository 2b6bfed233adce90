/*
 * Frames a received byte stream in one growable buffer: bytes are added at used_ and taken from
 * start_ by nextFrame(), next() and takeRaw(). Taken bytes are not moved at once; reserve() slides
 * the untaken rest to the front only when it needs room. That is why a frame's body view lasts
 * only until bytes are added again.
 */
#include "PacketReader.h"

#include <algorithm>
#include <cstring>

#include "server/protocol/BodyKind.h"

namespace orvane::tools {

void PacketReader::compact() {
    if (start_ == 0) {
        return;
    }
    std::memmove(buffer_.data(), buffer_.data() + start_, used_ - start_);
    used_ -= start_;
    start_ = 0;
}

void PacketReader::trim() {
    constexpr std::size_t kKeep = 64 * 1024;
    // Runs only when every byte has been taken, so no frame data is lost; buffers up to 64 KiB are
    // kept for reuse.
    if (start_ == used_ && buffer_.size() > kKeep) {
        buffer_ = std::string();
        start_ = 0;
        used_ = 0;
    }
}

char* PacketReader::reserve(std::size_t n) {
    // When everything is taken, the move is of zero bytes and just resets the offsets; otherwise
    // compacting is tried before growing.
    if (start_ > 0 && (start_ == used_ || buffer_.size() - used_ < n)) {
        compact();
    }
    if (buffer_.size() - used_ < n) {
        // Grows at least by doubling: size 100, used 90 and n 20 give max(110, 200) = 200.
        buffer_.resize(std::max(used_ + n, buffer_.size() * 2));
    }
    return buffer_.data() + used_;
}

void PacketReader::commit(std::size_t n) {
    used_ += n;
}

void PacketReader::append(std::string_view bytes) {
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    commit(bytes.size());
}

std::string PacketReader::takeRaw(std::size_t n) {
    n = std::min(n, pending());
    std::string out(buffer_.data() + start_, n);
    start_ += n;
    return out;
}

std::optional<PacketReader::Frame> PacketReader::nextFrame() {
    if (bad_ || pending() < protocol::kBaseSize) {
        return std::nullopt;
    }
    Frame f{protocol::BASE::fromBytes(buffer_.data() + start_), {}};
    // A header without a body counts as length 0, so a bare header is a whole frame.
    long long length = f.header.hasBody() ? f.header.decodedLength() : 0;
    // bad_ is never cleared, so every later call returns nothing.
    if (length < 0 || static_cast<unsigned long long>(length) > maxBody_) {
        bad_ = true;
        return std::nullopt;
    }
    std::size_t total = protocol::kBaseSize + static_cast<std::size_t>(length);
    if (pending() < total) {
        return std::nullopt;
    }
    // The body points into buffer_; start_ moves past it, but the bytes stay until a later
    // reserve() compacts or grows the buffer.
    f.body = std::string_view(buffer_.data() + start_ + protocol::kBaseSize,
                              static_cast<std::size_t>(length));
    start_ += total;
    return f;
}

std::string_view PacketReader::textOf(const Frame& frame) {
    constexpr std::size_t kCountField = 8;
    if (!protocol::isTextKind(frame.header.kind) || frame.body.size() < kCountField) {
        return {};
    }
    long long count = protocol::decodeDecimal(frame.body.substr(0, kCountField));
    std::string_view text = frame.body.substr(kCountField);
    if (count < 0) {
        return {};
    }
    // The text is cut to the count, then at the first NUL: a count of 6 over "ab\0def" gives "ab".
    text = text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(count)));
    return text.substr(0, text.find('\0'));
}

std::optional<ReceivedPacket> PacketReader::next() {
    std::optional<Frame> f = nextFrame();
    if (!f) {
        return std::nullopt;
    }
    ReceivedPacket p{f->header, std::string(f->body), {}};
    if (!p.body.empty()) {
        p.record = protocol::Record::parse(p.header.kind, p.body);
    }
    return p;
}

}  // namespace orvane::tools
