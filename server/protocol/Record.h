#pragma once
// One parsed body record: its fixed part exactly as received plus one owned buffer per tail,
// in tail order (an empty tail owns nothing). Copying a Record is a deep copy (CopyStruct);
// destroying it releases the tails. A value type: not shared between threads, but may be
// handed from one thread to another with the work item that carries it.
//
// Invariant: each tail's length field in the fixed part equals the size of its buffer. parse()
// establishes it and setTail() keeps it; write tails only through setTail().

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/BASE.h"
#include "server/protocol/BodyKind.h"

namespace orvane::protocol {

class Record {
  public:
    // Kind 20: no record.
    Record() = default;

    // A record of the given kind (0-22) with a zeroed fixed part and empty tails.
    static Record blank(std::uint8_t kind);
    // An ST_TEXT (kind 22 by default) holding the given wire bytes; no NUL counted.
    static Record text(std::string_view wireText, std::uint8_t kind = kKindTextDefault);

    // Parses received body bytes by kind. Nothing when the kind is outside 0-22, when kind 20
    // comes with bytes, when the body is shorter than the fixed part or than the tails its
    // length fields announce, or when a length field is negative. Bytes beyond the announced
    // tails are ignored.
    static std::optional<Record> parse(std::uint8_t kind, std::string_view body);

    std::uint8_t kind() const { return kind_; }
    std::string& fixed() { return fixed_; }
    const std::string& fixed() const { return fixed_; }
    std::size_t tailCount() const { return tails_.size(); }
    const std::string& tail(std::size_t i) const { return tails_.at(i); }
    // Replaces tail i and writes its length into the fixed part. False when the length does
    // not fit the field.
    bool setTail(std::size_t i, std::string bytes);

    // Wire byte count: fixed size plus the tail lengths.
    std::size_t size() const;

    // ST_TEXT only: the counted bytes, ended at the first NUL among them.
    std::string_view text() const;

    // Appends the fixed part and the tails, each by its count.
    void appendWire(std::string& out) const;

  private:
    static constexpr std::uint8_t kKindTextDefault = kKindText;
    static constexpr std::uint8_t kKindNone = kKindEmpty;

    std::uint8_t kind_ = kKindNone;
    std::string fixed_;
    std::vector<std::string> tails_;
};

// The text of a received ST_TEXT body (kinds 12 and 22) without copying it: the counted bytes,
// ended at the first NUL among them. Nothing where Record::parse would refuse the body (shorter
// than the fixed part or than its count, or a negative count).
std::optional<std::string_view> textOfBody(std::uint8_t kind, std::string_view body);

// Deep copy of a record (fixed part and every tail).
inline Record CopyStruct(const Record& record) {
    return record;
}

// Record size of an optional record: 0 when there is none.
inline std::size_t recordSize(const Record* record) {
    return record != nullptr ? record->size() : 0;
}

// Packs one packet: the header with its length field rewritten from the record size and its
// server-name field from wireServerName, then the record. Appends to out; returns the number
// of bytes appended (54 + record size).
std::size_t packInto(std::string& out, BASE header, const Record* record,
                     std::string_view wireServerName);
std::string pack(const BASE& header, const Record* record, std::string_view wireServerName);

}  // namespace orvane::protocol
