#pragma once
// The messenger server's counters for the metrics endpoint: packets in and out per command,
// memos relayed to an online user, stored as left memos and delivered at a login, chart
// reloads, and the latency of database operations. One instance per process (instance()), so
// the parts of the server count with one line where the event happens.
//
// Every member is safe from any thread and lock-free; counts only grow.

#include <array>
#include <atomic>
#include <cstdint>

#include "common/metrics/Histogram.h"

namespace orvane::server {

class ServerMetrics {
  public:
    static ServerMetrics& instance();

    void packetIn(std::uint8_t command) { bump(packetsIn_[command]); }
    void packetOut(std::uint8_t command, std::uint64_t n = 1) {
        packetsOut_[command].fetch_add(n, std::memory_order_relaxed);
    }
    void memoRelayed() { bump(memosRelayed_); }
    void memoStored(std::uint64_t n = 1) { memosStored_.fetch_add(n, std::memory_order_relaxed); }
    void memosDelivered(std::uint64_t n) {
        memosDelivered_.fetch_add(n, std::memory_order_relaxed);
    }
    void chartReload(bool ok) { bump(ok ? chartReloads_ : chartReloadFailures_); }
    void databaseOperation(double seconds) { dbLatency_.observe(seconds); }

    std::uint64_t packetsIn(std::uint8_t command) const { return read(packetsIn_[command]); }
    std::uint64_t packetsOut(std::uint8_t command) const { return read(packetsOut_[command]); }
    std::uint64_t memosRelayed() const { return read(memosRelayed_); }
    std::uint64_t memosStored() const { return read(memosStored_); }
    std::uint64_t memosDelivered() const { return read(memosDelivered_); }
    std::uint64_t chartReloads() const { return read(chartReloads_); }
    std::uint64_t chartReloadFailures() const { return read(chartReloadFailures_); }
    const metrics::Histogram& databaseLatency() const { return dbLatency_; }

  private:
    using Counter = std::atomic<std::uint64_t>;
    static void bump(Counter& c) { c.fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t read(const Counter& c) { return c.load(std::memory_order_relaxed); }

    std::array<Counter, 256> packetsIn_{};
    std::array<Counter, 256> packetsOut_{};
    Counter memosRelayed_{0};
    Counter memosStored_{0};
    Counter memosDelivered_{0};
    Counter chartReloads_{0};
    Counter chartReloadFailures_{0};
    metrics::Histogram dbLatency_;
};

}  // namespace orvane::server
