#pragma once
// A NUL-terminated text handed between processes through POSIX shared memory "/<name>"
// (mode 0600). The sender writes it, then tells the receiver by a local-bus message; the
// receiver takes it, which also removes it, so a repeated message never delivers the same text
// twice. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::SharedText {

// Replaces whatever text the name held. False when the memory cannot be created.
bool write(const std::string& name, std::string_view text);

// The text up to its first NUL, or nothing when no memory of that name exists.
std::optional<std::string> take(const std::string& name);

}  // namespace orvane::SharedText
