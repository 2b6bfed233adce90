/*
 * Fills and reads the fixed SMS record. make writes each field at its offset with a byte limit one
 * below its slot size, and each getter reads up to the first NUL within its slot.
 */
#include "SmsRecord.h"

#include <cstring>

#include "common/CodePage.h"

namespace orvane::server {

SmsRecord SmsRecord::make(std::string_view name, std::string_view firstNumber,
                          std::string_view secondNumber, std::string_view text,
                          std::string_view time) {
    SmsRecord r;
    r.put(0, 20, name);
    r.put(21, 11, firstNumber);
    r.put(33, 11, secondNumber);
    // Texts of 50 bytes or more keep 49 bytes, while shorter ones keep every byte; a 30-byte text
    // stays 30 bytes.
    r.put(45, text.size() >= 50 ? 49 : text.size(), text);
    r.put(126, 14, time);
    return r;
}

void SmsRecord::put(std::size_t offset, std::size_t maxBytes, std::string_view value) {
    std::string_view kept = CodePage::cutWire(value, maxBytes);
    // A NUL inside the value would end the field early; keep what precedes it.
    kept = kept.substr(0, std::min(kept.size(), kept.find('\0')));
    // The record starts zeroed and each limit is one byte smaller than its slot, so every field
    // keeps a terminating NUL.
    std::memcpy(bytes_.data() + offset, kept.data(), kept.size());
}

std::string SmsRecord::field(std::size_t offset, std::size_t size) const {
    const char* start = bytes_.data() + offset;
    // strnlen stops at the slot's end, so a read never runs into the next field.
    return std::string(start, ::strnlen(start, size));
}

}  // namespace orvane::server
