/*
 * Opens one listening acceptor, trying IPv6 first and falling back to IPv4, and keeps a chain of
 * async accepts that hands each socket to onAccept_. close() bumps a generation number that every
 * accept and retry handler captured, so completions from an earlier open do nothing. After an
 * accept error, a 100 ms timer spaces out the next attempt.
 */
#include "CListenSocket.h"

namespace orvane::net {

CListenSocket::CListenSocket(asio::io_context& io, OnAccept onAccept)
    : acceptor_(io), retry_(io), onAccept_(std::move(onAccept)) {}

std::error_code CListenSocket::openOn(const asio::ip::tcp::endpoint& endpoint) {
    std::error_code ec;
    acceptor_.open(endpoint.protocol(), ec);
    if (ec) {
        return ec;
    }
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    // With v6_only off, IPv4 clients reach the IPv6 socket as mapped addresses.
    if (endpoint.protocol() == asio::ip::tcp::v6()) {
        acceptor_.set_option(asio::ip::v6_only(false), ec);
    }
    acceptor_.bind(endpoint, ec);
    if (!ec) {
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    }
    // Closing on failure leaves the acceptor ready for the IPv4 attempt in open().
    if (ec) {
        std::error_code ignored;
        acceptor_.close(ignored);
    }
    return ec;
}

// close() runs first, so reopening invalidates handlers from the previous open. Only the two "no
// IPv6 here" errors trigger the IPv4 fallback; any other error is returned as is. port_ is read
// back from the socket, so port 0 reports the real port.
std::error_code CListenSocket::open(std::uint16_t port) {
    close();
    std::error_code ec = openOn({asio::ip::tcp::v6(), port});
    if (ec == asio::error::address_family_not_supported || ec == std::errc::address_not_available) {
        ec = openOn({asio::ip::tcp::v4(), port});
    }
    if (ec) {
        return ec;
    }
    port_ = acceptor_.local_endpoint(ec).port();
    acceptNext();
    return {};
}

void CListenSocket::close() {
    // Handlers that complete after this, even after a later open(), see a different generation and
    // return.
    ++generation_;
    retry_.cancel();
    std::error_code ignored;
    acceptor_.close(ignored);
    port_ = 0;
}

void CListenSocket::acceptNext() {
    acceptor_.async_accept(
        [this, generation = generation_](const std::error_code& ec, asio::ip::tcp::socket s) {
            if (generation != generation_ || ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                onAccept_(std::move(s));
                acceptNext();
                return;
            }
            // Out of descriptors or similar: try again shortly instead of spinning.
            retry_.expires_after(std::chrono::milliseconds(100));
            // Re-arms accepting only if no close() or reopen happened during the wait.
            retry_.async_wait([this, generation](const std::error_code& e) {
                if (!e && generation == generation_) {
                    acceptNext();
                }
            });
        });
}

}  // namespace orvane::net
