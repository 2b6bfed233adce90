/*
 * Builds, parses and serialises body records, and packs a header and a record into one packet.
 * parse splits a received body into the fixed part and the tails by reading each tail's length
 * field in wire order. setTail keeps each length field equal to its tail. size and appendWire
 * therefore agree on the bytes that packInto writes after the header, whose length field it sets
 * from that size.
 */
#include "Record.h"

#include <charconv>
#include <cstring>

namespace orvane::protocol {

Record Record::blank(std::uint8_t kind) {
    Record r;
    r.kind_ = kind;
    if (const BodyLayout* layout = bodyLayout(kind)) {
        r.fixed_.assign(layout->fixedSize, '\0');
        r.tails_.resize(layout->tails.size());
        for (const TailField& t : layout->tails) {
            // A '0' at the start of each length field, with NULs after it, decodes as 0 and so
            // matches the empty tails.
            r.fixed_[t.offset] = '0';
        }
    }
    return r;
}

Record Record::text(std::string_view wireText, std::uint8_t kind) {
    Record r = blank(kind);
    r.setTail(0, std::string(wireText));
    return r;
}

std::optional<Record> Record::parse(std::uint8_t kind, std::string_view body) {
    const BodyLayout* layout = bodyLayout(kind);
    // Kind 20 has a fixed size of 0 and no tails, so it is accepted only with an empty body.
    if (layout == nullptr || (kind == kKindEmpty && !body.empty()) ||
        body.size() < layout->fixedSize) {
        return std::nullopt;
    }
    Record r;
    r.kind_ = kind;
    r.fixed_.assign(body.substr(0, layout->fixedSize));
    r.tails_.reserve(layout->tails.size());
    std::size_t at = layout->fixedSize;
    for (const TailField& t : layout->tails) {
        long long n = decodeDecimal(std::string_view(r.fixed_).substr(t.offset, t.width));
        // The count is compared with the bytes left rather than by computing at + n, so a huge
        // count cannot overflow. For example, an exactly 124-byte kind 3 body whose first count is
        // 1 is refused, since 0 bytes remain.
        if (n < 0 || static_cast<unsigned long long>(n) > body.size() - at) {
            return std::nullopt;
        }
        r.tails_.emplace_back(body.substr(at, static_cast<std::size_t>(n)));
        at += static_cast<std::size_t>(n);
    }
    return r;
}

std::optional<std::string_view> textOfBody(std::uint8_t kind, std::string_view body) {
    const BodyLayout* layout = bodyLayout(kind);
    if (!isTextKind(kind) || layout == nullptr || body.size() < layout->fixedSize) {
        return std::nullopt;
    }
    const TailField& t = layout->tails[0];
    // Reads the count straight from the body and applies the same bounds check as parse, without
    // building a Record.
    long long n = decodeDecimal(body.substr(t.offset, t.width));
    std::size_t at = layout->fixedSize;
    if (n < 0 || static_cast<unsigned long long>(n) > body.size() - at) {
        return std::nullopt;
    }
    std::string_view text = body.substr(at, static_cast<std::size_t>(n));
    return text.substr(0, text.find('\0'));
}

bool Record::setTail(std::size_t i, std::string bytes) {
    const BodyLayout* layout = bodyLayout(kind_);
    if (layout == nullptr || i >= layout->tails.size()) {
        return false;
    }
    const TailField& t = layout->tails[i];
    char digits[24];
    // Any size_t fits in 24 decimal digits, so the width test alone decides. A field of width 5
    // takes lengths up to 9999, leaving one byte for the NUL.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes.size());
    std::size_t len = static_cast<std::size_t>(end - digits);
    if (ec != std::errc() || len + 1 > t.width) {
        return false;
    }
    // Zeroing the whole field first clears longer old digits; otherwise "1234" overwritten by "7"
    // would read as 7234.
    std::memset(fixed_.data() + t.offset, 0, t.width);
    std::memcpy(fixed_.data() + t.offset, digits, len);
    tails_[i] = std::move(bytes);
    return true;
}

std::size_t Record::size() const {
    std::size_t n = fixed_.size();
    for (const std::string& t : tails_) {
        n += t.size();
    }
    return n;
}

std::string_view Record::text() const {
    if (!isTextKind(kind_) || tails_.empty()) {
        return {};
    }
    std::string_view t = tails_[0];
    return t.substr(0, t.find('\0'));
}

void Record::appendWire(std::string& out) const {
    out.append(fixed_);
    for (const std::string& t : tails_) {
        out.append(t);
    }
}

std::size_t packInto(std::string& out, BASE header, const Record* record,
                     std::string_view wireServerName) {
    std::size_t size = recordSize(record);
    // header is taken by value, so rewriting its length and name leaves the caller's header
    // unchanged.
    header.setLength(size);
    header.setServerName(wireServerName);
    // Appending at the current end lets several packets be packed into one buffer one after
    // another.
    std::size_t at = out.size();
    out.resize(at + kBaseSize);
    header.toBytes(out.data() + at);
    if (record != nullptr) {
        record->appendWire(out);
    }
    return kBaseSize + size;
}

std::string pack(const BASE& header, const Record* record, std::string_view wireServerName) {
    std::string out;
    // Reserving the exact final size first lets the appends that follow fit in a single
    // allocation.
    out.reserve(kBaseSize + recordSize(record));
    packInto(out, header, record, wireServerName);
    return out;
}

}  // namespace orvane::protocol
