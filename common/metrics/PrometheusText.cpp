/*
 * Builds one Prometheus text document in text_ by appending lines. family() writes the HELP and
 * TYPE pair; sample() writes one value line with optional labels. histogram() writes a family, one
 * bucket line per bound plus a final "+Inf" bucket, then _sum and _count. Numbers go through
 * number(), and label values go through appendEscaped().
 */
#include "PrometheusText.h"

#include <cmath>
#include <cstdio>

namespace orvane::metrics {
namespace {

// Whole values below 1e15 print with no fraction or exponent (3.0 gives "3"). Others use nine
// significant digits (0.25 gives "0.25", 1e20 gives "1e+20"). Infinities get the format's "+Inf"
// and "-Inf" spellings.
std::string number(double value) {
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    char buffer[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
    }
    return buffer;
}

// Only label values pass through here; HELP text and metric names are appended as given.
void appendEscaped(std::string& out, std::string_view value) {
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

}  // namespace

void PrometheusText::family(std::string_view name, std::string_view type, std::string_view help) {
    text_.append("# HELP ").append(name).append(" ").append(help).append("\n");
    text_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void PrometheusText::sample(std::string_view name, const Labels& labels, double value) {
    text_.append(name);
    if (!labels.empty()) {
        text_ += '{';
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i > 0) {
                text_ += ',';
            }
            text_.append(labels[i].first).append("=\"");
            appendEscaped(text_, labels[i].second);
            text_ += '"';
        }
        text_ += '}';
    }
    text_.append(" ").append(number(value)).append("\n");
}

void PrometheusText::histogram(std::string_view name, std::string_view help, const Histogram& h) {
    family(name, "histogram", help);
    std::string bucket = std::string(name) + "_bucket";
    // Runs one step past the bounds; that last step is the "+Inf" bucket. With three bounds this
    // writes four _bucket lines, each carrying h.cumulative(i).
    for (std::size_t i = 0; i <= Histogram::kBounds.size(); ++i) {
        std::string le = i < Histogram::kBounds.size() ? number(Histogram::kBounds[i]) : "+Inf";
        sample(bucket, {{"le", le}}, static_cast<double>(h.cumulative(i)));
    }
    sample(std::string(name) + "_sum", h.sum());
    sample(std::string(name) + "_count", static_cast<double>(h.count()));
}

}  // namespace orvane::metrics
