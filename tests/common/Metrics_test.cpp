// The Prometheus text of the metrics: histogram buckets and label escaping.
#include <gtest/gtest.h>

#include "common/metrics/Histogram.h"
#include "common/metrics/PrometheusText.h"

namespace orvane::metrics {
namespace {

TEST(Metrics, HistogramBucketsAreCumulativeWithInclusiveBounds) {
    Histogram h;
    // Bounds are inclusive, so cumulative(0) is 1; cumulative(1) being 2 shows 0.0002 is within
    // the second bound.
    h.observe(0.0001);  // on the first bound: counts there
    h.observe(0.0002);
    h.observe(0.003);
    h.observe(60.0);  // beyond the last bound: only in +Inf
    EXPECT_EQ(h.cumulative(0), 1u);
    EXPECT_EQ(h.cumulative(1), 2u);
    // 0.003 is beyond the fifth bound and within the sixth, so the count rises from 2 to 3 only at
    // index 5.
    EXPECT_EQ(h.cumulative(4), 2u);
    EXPECT_EQ(h.cumulative(5), 3u);
    // 60 lies past the last bound, so the last cumulative count stays 3 while the +Inf bucket and
    // count show 4.
    EXPECT_EQ(h.cumulative(Histogram::kBounds.size() - 1), 3u);
    EXPECT_EQ(h.count(), 4u);
    // 0.0001 + 0.0002 + 0.003 + 60 = 60.0033.
    EXPECT_NEAR(h.sum(), 60.0033, 1e-6);

    PrometheusText text;
    text.histogram("op_seconds", "Time.", h);
    EXPECT_NE(text.text().find("# TYPE op_seconds histogram\n"), std::string::npos);
    EXPECT_NE(text.text().find("op_seconds_bucket{le=\"0.0001\"} 1\n"), std::string::npos);
    EXPECT_NE(text.text().find("op_seconds_bucket{le=\"5\"} 3\n"), std::string::npos);
    EXPECT_NE(text.text().find("op_seconds_bucket{le=\"+Inf\"} 4\n"), std::string::npos);
    EXPECT_NE(text.text().find("op_seconds_count 4\n"), std::string::npos);
}

TEST(Metrics, LabelValuesAreEscaped) {
    PrometheusText text;
    text.family("x_total", "counter", "X.");
    text.sample("x_total", {{"command", "a\"b\\c\nd"}}, 2);
    EXPECT_EQ(
        text.text(),
        "# HELP x_total X.\n# TYPE x_total counter\nx_total{command=\"a\\\"b\\\\c\\nd\"} 2\n");
}

}  // namespace
}  // namespace orvane::metrics
