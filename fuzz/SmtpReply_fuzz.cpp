// The SMTP reply reader, fed the input in pieces whose sizes the input's first byte chooses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SmtpReplyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks a piece size from 1 to 64: a value of 200 gives 200 % 64 + 1 = 9.
    std::size_t piece = data[0] % 64 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ketmail::SmtpReplyReader reader;
    while (!bytes.empty()) {
        std::string_view next =
            bytes.substr(0, std::min({piece, bytes.size(), reader.freeSpace()}));
        // A full reader leaves an empty piece; reset() empties it so the loop keeps consuming
        // bytes instead of spinning.
        if (next.empty()) {
            reader.reset();
            continue;
        }
        ketmail::SmtpReplyReader::State state = reader.feed(next);
        bytes.remove_prefix(next.size());
        if (state == ketmail::SmtpReplyReader::State::Complete) {
            // A complete reply's code must lie between -1 and 999, and its text within the
            // capacity.
            int code = reader.code();
            if (code < -1 || code > 999 ||
                reader.text().size() > ketmail::SmtpReplyReader::kCapacity) {
                __builtin_trap();
            }
            reader.reset();
        } else if (state == ketmail::SmtpReplyReader::State::Bad) {
            // After a bad reply the reader starts over on the bytes that are left.
            reader.reset();
        }
    }
    return 0;
}
