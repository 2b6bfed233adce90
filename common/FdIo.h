#pragma once
// Whole reads and writes on a blocking descriptor, retried after signals. Safe from any thread.

#include <cstddef>
#include <string_view>

namespace orvane {

// Writes every byte; false on an error or a closed peer. On a socket a closed peer is an error,
// never a SIGPIPE.
bool writeAll(int fd, std::string_view bytes);

// Reads exactly `size` bytes; false on an error or an early end.
bool readAll(int fd, void* data, std::size_t size);

}  // namespace orvane
