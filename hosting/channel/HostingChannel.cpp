#include "HostingChannel.h"

namespace orvane::hosting {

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
    return engine_->listen(port, policy);
}

void HostingChannel::setExtraPeers(std::vector<std::string> extraPeers) {
    if (engine_) {
        engine_->setAllowPeers(allowedPeers(extraPeers));
    }
}

std::vector<asio::ip::address> HostingChannel::allowedPeers(
    const std::vector<std::string>& extraPeers) const {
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
        engine_->closeAll();
        engine_->stop();
    }
}

std::uint16_t HostingChannel::port() const {
    return engine_ ? engine_->port() : 0;
}

}  // namespace orvane::hosting
