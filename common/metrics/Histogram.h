#pragma once
// A latency histogram with fixed bucket bounds (seconds), in the cumulative form Prometheus
// reads. observe() is lock-free and safe from any thread; a snapshot read while others observe
// may be a moment behind, never torn per counter.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvane::metrics {

class Histogram {
  public:
    // Upper bounds of the buckets, seconds: 100 us to 5 s.
    static constexpr std::array<double, 12> kBounds = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 5.0};

    void observe(double seconds) {
        std::size_t i = 0;
        while (i < kBounds.size() && seconds > kBounds[i]) {
            ++i;
        }
        counts_[i].fetch_add(1, std::memory_order_relaxed);
        sumNanos_.fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
    }

    // Observations at or below bound i (cumulative); i == kBounds.size() is +Inf.
    std::uint64_t cumulative(std::size_t i) const {
        std::uint64_t n = 0;
        for (std::size_t k = 0; k <= i && k < counts_.size(); ++k) {
            n += counts_[k].load(std::memory_order_relaxed);
        }
        return n;
    }
    std::uint64_t count() const { return cumulative(kBounds.size()); }
    double sum() const {
        return static_cast<double>(sumNanos_.load(std::memory_order_relaxed)) / 1e9;
    }

  private:
    std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> counts_{};
    std::atomic<std::uint64_t> sumNanos_{0};
};

}  // namespace orvane::metrics
