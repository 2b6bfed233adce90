#pragma once
// The listening socket: one port, any local address (IPv6 with IPv4 mapped when the machine
// has IPv6, else IPv4). Accepted sockets go to the callback. Only one exists at a time; the
// engine deletes the old one before opening another. I/O loop only.

#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <system_error>

namespace orvane::net {

class CListenSocket {
  public:
    using OnAccept = std::function<void(asio::ip::tcp::socket)>;

    CListenSocket(asio::io_context& io, OnAccept onAccept);
    CListenSocket(const CListenSocket&) = delete;
    CListenSocket& operator=(const CListenSocket&) = delete;

    // Binds and listens; port 0 picks a free port. The error of the failing step, if any.
    std::error_code open(std::uint16_t port);
    void close();
    // The port actually bound; 0 when closed.
    std::uint16_t port() const { return port_; }

  private:
    std::error_code openOn(const asio::ip::tcp::endpoint& endpoint);
    void acceptNext();

    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    OnAccept onAccept_;
    std::uint16_t port_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace orvane::net
