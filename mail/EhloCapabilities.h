#pragma once
// What a server's EHLO reply offers that the session acts on: STARTTLS and the message size
// extension (SIZE, with the largest message the server takes when it names one). Plain data
// read from the reply text; no socket. Any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ketmail {

struct EhloCapabilities {
    bool startTls = false;
    bool size = false;
    // The server's limit in bytes; empty when it offers SIZE without one (or "SIZE 0").
    std::optional<std::uint64_t> sizeLimit;

    // reply: the whole multi-line reply as the reply reader returns it.
    static EhloCapabilities parse(std::string_view reply);
};

}  // namespace ketmail
