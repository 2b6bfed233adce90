#pragma once
// The request channel: the shared network engine with the hosting framing, five work threads
// and the hosting dispatcher. Peers are accepted only from this machine's own addresses
// (loopback and the host address) and those of the setting [Network] AllowPeers of
// VeltraSoft/Pellmar.ini (addresses separated by ';'). A peer on this machine is served only
// when its socket belongs to the user Pellmar runs as, or to a member of the group
// [Network] AllowGroup: every local program can reach the loopback, and the channel
// administers every site. Remote peers are governed by AllowPeers alone.
//
// Writing: the engine's I/O loop writes each connection's queue in order (it stands in for the
// five send threads; a packet's bytes never interleave with another's). start() and stop()
// belong to the application's main thread.

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/net/NetEngine.h"
#include "hosting/channel/HostingDispatcher.h"
#include "hosting/channel/HostingFraming.h"

namespace orvane::hosting {

class HostingChannel {
  public:
    static constexpr int kWorkThreads = 5;

    HostingChannel(HostingServices services, std::vector<std::string> extraPeers);
    ~HostingChannel();
    HostingChannel(const HostingChannel&) = delete;
    HostingChannel& operator=(const HostingChannel&) = delete;

    // Starts the threads and listens on every address of the machine. The error when the
    // listener cannot be opened.
    std::error_code start(std::uint16_t port);
    void stop();
    std::uint16_t port() const;
    // Replaces the addresses of [Network] AllowPeers for connections accepted from now on
    // (a settings reload); any thread.
    void setExtraPeers(std::vector<std::string> extraPeers);
    // The group whose members' programs may use the channel besides Pellmar's own user
    // (empty: none; a name that is not a group is logged and counts as none); any thread.
    void setAllowGroup(const std::string& groupName);

  private:
    std::vector<asio::ip::address> allowedPeers(const std::vector<std::string>& extraPeers) const;
    // Why a peer is refused by the owner of its socket; empty when it is served.
    std::string refusal(const asio::ip::tcp::socket& socket) const;

    HostingServices services_;
    const std::vector<std::string> extraPeers_;  // as given at construction
    HostingFraming framing_;
    HostingDispatcher dispatcher_;
    std::unique_ptr<net::NetEngine> engine_;
    std::atomic<long> allowGid_{-1};  // -1: no group
};

}  // namespace orvane::hosting
