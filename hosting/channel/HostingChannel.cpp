/*
 * Wraps the shared network engine for hosting requests. start() builds the engine around the
 * dispatcher, gives the dispatcher that engine, and listens with the hosting framing, an address
 * allow-list and a per-socket refusal check. The allow-list is loopback and the host address plus
 * the extra peers; refusal() also checks who owns a local peer's socket. setAllowGroup stores the
 * group as an atomic id, so a reload on any thread can change it. stop() closes the listener and
 * every connection before stopping the engine.
 */
#include "HostingChannel.h"

#include <grp.h>
#include <unistd.h>

#include "common/net/SocketOwner.h"

namespace orvane::hosting {

// This relies on services_ being declared before dispatcher_: services are copied into services_
// before the dispatcher takes them by move.
HostingChannel::HostingChannel(HostingServices services, std::vector<std::string> extraPeers)
    : services_(services),
      extraPeers_(std::move(extraPeers)),
      dispatcher_(std::move(services), kWorkThreads) {}

HostingChannel::~HostingChannel() {
    stop();
}

std::error_code HostingChannel::start(std::uint16_t port) {
    net::EngineOptions options;
    options.workThreads = kWorkThreads;
    // A body is at most five decimal digits long.
    options.maxBody = 99999;
    engine_ = std::make_unique<net::NetEngine>(options, dispatcher_, services_.log);
    dispatcher_.setEngine(engine_.get());

    net::ListenPolicy policy;
    policy.framing = &framing_;
    policy.pooled = true;
    policy.allowPeers = allowedPeers(extraPeers_);
    policy.refusePeer = [this](const asio::ip::tcp::socket& socket) { return refusal(socket); };
    return engine_->listen(port, policy);
}

void HostingChannel::setExtraPeers(std::vector<std::string> extraPeers) {
    if (engine_) {
        engine_->setAllowPeers(allowedPeers(extraPeers));
    }
}

void HostingChannel::setAllowGroup(const std::string& groupName) {
    long gid = -1;
    if (!groupName.empty()) {
        group entry{};
        group* found = nullptr;
        // If a group's entry does not fit in this buffer, getgrnam_r fails, and the group is
        // logged and counts as none, like an unknown name.
        std::vector<char> text(16384);
        if (::getgrnam_r(groupName.c_str(), &entry, text.data(), text.size(), &found) == 0 &&
            found != nullptr) {
            gid = static_cast<long>(entry.gr_gid);
        } else {
            services_.log("AllowGroup: not a group: " + groupName);
        }
    }
    allowGid_ = gid;
}

std::string HostingChannel::refusal(const asio::ip::tcp::socket& socket) const {
    std::error_code ec;
    asio::ip::tcp::endpoint local = socket.local_endpoint(ec);
    // The remote end is read only when the local end could be read; failing either refuses the
    // peer.
    asio::ip::tcp::endpoint remote = ec ? asio::ip::tcp::endpoint() : socket.remote_endpoint(ec);
    if (ec) {
        return "its address cannot be read";
    }
    asio::ip::address peer = remote.address();
    if (peer.is_v6() && peer.to_v6().is_v4_mapped()) {
        peer = asio::ip::make_address_v4(asio::ip::v4_mapped, peer.to_v6());
    }
    bool local_machine = peer.is_loopback() || peer.to_string() == services_.hostAddress;
    // Remote peers are judged by the allow-list alone.
    if (!local_machine) {
        return {};
    }
    std::optional<uid_t> owner = tcpPeerOwner(local, remote);
    if (!owner) {
        return "the owner of its socket cannot be found";
    }
    long gid = allowGid_.load();
    // This serves the peer if its owner is Pellmar's effective user, or a member of the allowed
    // group when one is set.
    if (*owner == ::geteuid() || (gid >= 0 && userInGroup(*owner, static_cast<gid_t>(gid)))) {
        return {};
    }
    return "its socket belongs to user " + std::to_string(*owner) +
           ", neither Pellmar's user nor of [Network] AllowGroup";
}

std::vector<asio::ip::address> HostingChannel::allowedPeers(
    const std::vector<std::string>& extraPeers) const {
    // Text that is not an address is logged and skipped; the rest still form the list.
    std::vector<std::string> peers{"127.0.0.1", "::1"};
    if (!services_.hostAddress.empty()) {
        peers.push_back(services_.hostAddress);
    }
    peers.insert(peers.end(), extraPeers.begin(), extraPeers.end());
    std::vector<asio::ip::address> addresses;
    for (const std::string& text : peers) {
        std::error_code ec;
        asio::ip::address address = asio::ip::make_address(text, ec);
        if (ec) {
            services_.log("AllowPeers: not an address: " + text);
        } else {
            addresses.push_back(address);
        }
    }
    return addresses;
}

void HostingChannel::stop() {
    if (engine_) {
        // Every connection's close event runs first, so an open chart load ends as it does
        // when its client goes (its server told that the load is off).
        engine_->closeListener();
        // Connections are closed while the engine still runs, so their close events can run before
        // stop().
        engine_->closeAll();
        engine_->stop();
    }
}

std::uint16_t HostingChannel::port() const {
    return engine_ ? engine_->port() : 0;
}

}  // namespace orvane::hosting
