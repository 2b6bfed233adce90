// The EHLO reply as the session reads it: STARTTLS and the SIZE extension with or without a limit.

#include <gtest/gtest.h>

#include "EhloCapabilities.h"

namespace ketmail {
namespace {

TEST(EhloCapabilitiesTest, ReadsStartTlsAndTheSizeLimit) {
    struct Case {
        const char* reply;
        bool startTls;
        bool size;
        std::optional<std::uint64_t> limit;
    };
    const Case cases[] = {
        {"250-relay\r\n250-SIZE 33554432\r\n250-8BITMIME\r\n250 STARTTLS", true, true, 33554432},
        {"250-relay\r\n250-size 1000\r\n250 HELP", false, true, 1000},
        {"250-relay\r\n250 SIZE", false, true, std::nullopt},
        // "SIZE 0" means no limit; a limit that is not a number is no limit either.
        {"250-relay\r\n250 SIZE 0", false, true, std::nullopt},
        {"250-relay\r\n250 SIZE 12x", false, true, std::nullopt},
        {"250-relay\r\n250-SIZEABLE\r\n250 starttls ", true, false, std::nullopt},
        // The first line is the server's name, not a capability.
        {"250 SIZE 100", false, false, std::nullopt},
        {"250-relay\n250 SIZE 18446744073709551615", false, true, 18446744073709551615u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EhloCapabilities found = EhloCapabilities::parse(c.reply);
        EXPECT_EQ(found.startTls, c.startTls);
        EXPECT_EQ(found.size, c.size);
        EXPECT_EQ(found.sizeLimit, c.limit);
    }
}

}  // namespace
}  // namespace ketmail
