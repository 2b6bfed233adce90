/*
 * Serves a small HTTP/1.1 responder on loopback, one request per connection. open() builds an Impl
 * that owns the io_context, the acceptor and the thread running that context, and starts a chain
 * of accepts. Each accepted socket becomes a Session that keeps itself alive through the shared
 * pointer captured by its pending handlers. A Session arms a timeout, reads the request head,
 * picks a reply by method and path, writes it and closes. The destructor stops the loop and joins
 * the thread, so render and health only ever run on that thread.
 */
#include "MetricsEndpoint.h"

#include <asio.hpp>
#include <chrono>
#include <thread>

namespace orvane::metrics {
namespace {

// Passed as the dynamic buffer's maximum size, so async_read_until fails instead of growing head_
// past 8192 bytes when no blank line has arrived; the session then closes without a reply.
constexpr std::size_t kMaxHead = 8 * 1024;
// Covers the whole session, both the read and the write, because the timer is only cancelled once
// the write has finished.
constexpr auto kRequestTimeout = std::chrono::seconds(5);

// Content-Length is the body's byte count. For example, response(404, "Not Found", "text/plain",
// "not found\n") sends "Content-Length: 10". "Connection: close" matches closing the socket after
// this one reply.
std::string response(int status, std::string_view reason, std::string_view contentType,
                     std::string_view body) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    r += "Content-Type: " + std::string(contentType) + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "Connection: close\r\n\r\n";
    r += body;
    return r;
}

// One request: read the head, answer, close. Kept alive by its pending operations.
class Session : public std::enable_shared_from_this<Session> {
  public:
    // render and health are held by reference to the Impl's members and are never copied. The
    // timer shares the socket's executor, so every handler runs on the endpoint's single loop
    // thread.
    Session(asio::ip::tcp::socket socket, const MetricsEndpoint::Render& render,
            const MetricsEndpoint::Health& health)
        : socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          render_(render),
          health_(health) {}

    void start() {
        auto self = shared_from_this();
        // On expiry, closing the socket aborts the pending read or write, and that handler then
        // ends the session. A cancelled wait gets operation_aborted and does nothing.
        timer_.expires_after(kRequestTimeout);
        timer_.async_wait([self](const std::error_code& ec) {
            if (!ec) {
                std::error_code ignored;
                self->socket_.close(ignored);
            }
        });
        // Stops at the first CRLFCRLF. head_ may hold bytes past it, but only the request line is
        // parsed. On any error (timeout close, peer EOF, size cap) the timer is cancelled so the
        // last shared pointer can go.
        asio::async_read_until(socket_, asio::dynamic_buffer(head_, kMaxHead), "\r\n\r\n",
                               [self](const std::error_code& ec, std::size_t) {
                                   if (!ec) {
                                       self->answer();
                                   } else {
                                       self->timer_.cancel();
                                   }
                               });
    }

  private:
    void answer() {
        std::string_view head = head_;
        std::string_view requestLine = head.substr(0, head.find("\r\n"));
        std::size_t sp1 = requestLine.find(' ');
        // Without a first space the method is the whole line and the target is empty, so the
        // second search result does not matter.
        std::size_t sp2 = requestLine.find(' ', sp1 == std::string_view::npos ? 0 : sp1 + 1);
        std::string_view method = requestLine.substr(0, sp1);
        std::string_view target = sp1 == std::string_view::npos || sp2 == std::string_view::npos
                                      ? std::string_view{}
                                      : requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        target = target.substr(0, target.find('?'));
        // Checked before the path, so "POST /metrics" gets 405, not 404.
        if (method != "GET") {
            reply_ = response(405, "Method Not Allowed", "text/plain", "GET only\n");
        } else if (target == "/metrics") {
            // render_ runs on the loop thread, so no other session makes progress until it
            // returns.
            reply_ = response(200, "OK", "text/plain; version=0.0.4; charset=utf-8", render_());
        } else if (target == "/healthz") {
            reply_ = health_() ? response(200, "OK", "text/plain", "ok\n")
                               : response(503, "Service Unavailable", "text/plain", "unhealthy\n");
        } else {
            reply_ = response(404, "Not Found", "text/plain", "not found\n");
        }
        // reply_ is a member, so the buffer given to async_write stays valid until the write
        // completes. The write's error is ignored because the socket is closed either way, and
        // cancelling the timer releases its reference.
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(reply_),
                          [self](const std::error_code&, std::size_t) {
                              std::error_code ignored;
                              self->socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                              self->socket_.close(ignored);
                              self->timer_.cancel();
                          });
    }

    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    const MetricsEndpoint::Render& render_;
    const MetricsEndpoint::Health& health_;
    std::string head_;
    std::string reply_;
};

}  // namespace

// io is declared before acceptor, so the acceptor is built on it and destroyed before it. The
// thread is joined by the endpoint's destructor before any of these are destroyed.
struct MetricsEndpoint::Impl {
    Render render;
    Health health;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread thread;

    // Every completion except operation_aborted queues the next accept, so one accept stays
    // pending. A failed accept drops that connection and retries at once. Closing the acceptor
    // ends the chain.
    void accept() {
        acceptor.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (!ec) {
                std::make_shared<Session>(std::move(socket), render, health)->start();
            }
            accept();
        });
    }
};

std::unique_ptr<MetricsEndpoint> MetricsEndpoint::open(std::uint16_t port, Render render,
                                                       Health health, std::error_code& error) {
    auto impl = std::make_unique<Impl>();
    impl->render = std::move(render);
    impl->health = std::move(health);
    asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), port);
    impl->acceptor.open(at.protocol(), error);
    if (!error) {
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        impl->acceptor.bind(at, error);
    }
    if (!error) {
        impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return nullptr;
    }
    // The first accept is queued before the thread starts, so io.run() has work and does not
    // return at once.
    impl->accept();
    // The thread captures the raw Impl pointer. The unique_ptr moves into the endpoint, but the
    // Impl object itself stays at the same address.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->io.run(); });
    return std::unique_ptr<MetricsEndpoint>(new MetricsEndpoint(std::move(impl)));
}

MetricsEndpoint::MetricsEndpoint(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// stop() makes run() return without running pending handlers. The join comes before impl_ is
// freed, so the thread never touches a destroyed io_context.
MetricsEndpoint::~MetricsEndpoint() {
    impl_->io.stop();
    impl_->thread.join();
}

// Asks the socket itself, so an endpoint opened with port 0 reports the port the kernel chose.
std::uint16_t MetricsEndpoint::port() const {
    std::error_code ec;
    return impl_->acceptor.local_endpoint(ec).port();
}

}  // namespace orvane::metrics
