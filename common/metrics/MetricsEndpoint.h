#pragma once
// The health and metrics endpoint: a small HTTP/1.1 server on 127.0.0.1 that answers
//
//   GET /metrics   200, the text the render function makes (Prometheus text format)
//   GET /healthz   200 "ok" while the health function says so, else 503 "unhealthy"
//
// and 404 for other paths, 405 for other methods. One request per connection; a request head
// larger than 8 KiB or slower than 5 s closes the connection unanswered.
//
// Owns the listening socket and one thread running its own Asio loop; render and health run
// on that thread, one request at a time. Destroying the endpoint stops the thread; the
// functions must stay valid until then.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace orvane::metrics {

class MetricsEndpoint {
  public:
    using Render = std::function<std::string()>;
    using Health = std::function<bool()>;

    // Listens on 127.0.0.1:port (0: a port the kernel picks). nullptr, with the reason in
    // error, when the port cannot be opened.
    static std::unique_ptr<MetricsEndpoint> open(std::uint16_t port, Render render, Health health,
                                                 std::error_code& error);
    ~MetricsEndpoint();
    MetricsEndpoint(const MetricsEndpoint&) = delete;
    MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

    std::uint16_t port() const;

  private:
    struct Impl;
    explicit MetricsEndpoint(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::metrics
