#include "ServerMetrics.h"

namespace orvane::server {

ServerMetrics& ServerMetrics::instance() {
    // A function-local static: built once, on first call, thread-safely.
    static ServerMetrics metrics;
    return metrics;
}

}  // namespace orvane::server
