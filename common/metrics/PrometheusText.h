#pragma once
// Writing metrics in the Prometheus text exposition format (version 0.0.4): a HELP and TYPE
// line per family, then its samples, each "name{label="value",...} number". Label values are
// escaped as the format requires. A value; one thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Histogram.h"

namespace orvane::metrics {

class PrometheusText {
  public:
    using Labels = std::vector<std::pair<std::string_view, std::string_view>>;

    // type: "counter", "gauge" or "histogram".
    void family(std::string_view name, std::string_view type, std::string_view help);
    void sample(std::string_view name, const Labels& labels, double value);
    void sample(std::string_view name, double value) { sample(name, {}, value); }
    // A whole histogram family: _bucket lines, _sum and _count.
    void histogram(std::string_view name, std::string_view help, const Histogram& h);

    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace orvane::metrics
