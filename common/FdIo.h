#pragma once
// Whole reads and writes on a blocking descriptor, retried after signals. Safe from any thread.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace orvane {

// Writes every byte; false on an error or a closed peer. On a socket a closed peer is an error,
// never a SIGPIPE.
bool writeAll(int fd, std::string_view bytes);

// Reads exactly `size` bytes; false on an error or an early end.
bool readAll(int fd, void* data, std::size_t size);

// Waits until the descriptor can be read (data, end or error) or the deadline passes; false on
// the deadline or a failed wait.
bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace orvane
