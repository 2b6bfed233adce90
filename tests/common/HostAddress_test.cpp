// The address another computer is given: the configured one, else the first interface address
// that is not loopback, and never a loopback address, whatever the host name resolves to.

#include "common/HostAddress.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TempFolder.h"
#include "common/Settings.h"

namespace orvane {
namespace {

TEST(HostAddress, ReachableAddressIsNeverLoopback) {
    struct Case {
        const char* name;
        MachineAddresses addresses;
        std::optional<std::string> expected;
    };
    // As on a default Debian machine, whose host name resolves to 127.0.1.1: the interfaces
    // are what counts, not the name.
    const Case cases[] = {
        {"configured", {"10.20.30.40", {"127.0.0.1", "192.168.0.7"}}, "10.20.30.40"},
        {"configured host name", {"messenger.example", {"127.0.0.1"}}, "messenger.example"},
        {"first non-loopback interface",
         {"", {"127.0.0.1", "192.168.0.7", "10.0.0.2"}},
         "192.168.0.7"},
        {"loopback interfaces only", {"", {"127.0.0.1", "127.0.1.1"}}, std::nullopt},
        {"no interfaces", {"", {}}, std::nullopt},
        {"configured loopback", {"127.0.1.1", {"192.168.0.7"}}, std::nullopt},
        {"configured localhost", {"localhost", {"192.168.0.7"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reachableAddress(c.addresses), c.expected);
    }
}

TEST(HostAddress, TheSettingIsTheHostingManagersAndTheInterfacesAreRead) {
    test::TempFolder dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(MachineAddresses::ofThisMachine().configured, "");
    ASSERT_TRUE(Settings("Pellmar").setString("Network", "HostAddress", "10.9.8.7"));
    MachineAddresses found = MachineAddresses::ofThisMachine();
    EXPECT_EQ(found.configured, "10.9.8.7");
    // Every machine has its loopback interface up.
    EXPECT_NE(std::find(found.interfaces.begin(), found.interfaces.end(), "127.0.0.1"),
              found.interfaces.end());
    EXPECT_EQ(reachableAddress(found), "10.9.8.7");
}

}  // namespace
}  // namespace orvane
