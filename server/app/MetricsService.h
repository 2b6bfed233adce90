#pragma once
// The server's health and metrics endpoint (section [Metrics], value Port; 0 or absent: none):
// the page of MetricsPage.h on 127.0.0.1, its gauges read from the engine, the store and the
// log at each request, and /healthz healthy while the server listens.
//
// Owns the endpoint, whose thread reads the borrowed server, store and log: destroy this before
// any of them.

#include <cstdint>
#include <memory>

namespace orvane {
class DailyLog;
class Settings;
}  // namespace orvane
namespace orvane::data {
class DataStore;
}
namespace orvane::metrics {
class MetricsEndpoint;
}

namespace orvane::server {

class MessengerServer;

class MetricsService {
  public:
    // nullptr when no port is set, or when it cannot be opened (then logged: the server
    // serves on without it). ownPort: a hosted server shares the machine with others that
    // read the same setting, so a set port only switches the endpoint on and each takes a free
    // port of its own (its `status` answer and the hosting manager's service discovery name it).
    static std::unique_ptr<MetricsService> start(const Settings& settings, bool ownPort,
                                                 MessengerServer& server, data::DataStore& store,
                                                 DailyLog& log);
    ~MetricsService();
    MetricsService(const MetricsService&) = delete;
    MetricsService& operator=(const MetricsService&) = delete;

    std::uint16_t port() const;

  private:
    explicit MetricsService(std::unique_ptr<metrics::MetricsEndpoint> endpoint);
    std::unique_ptr<metrics::MetricsEndpoint> endpoint_;
};

}  // namespace orvane::server
