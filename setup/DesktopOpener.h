#pragma once
// Opens a file the way the desktop does: an executable file is started itself, anything else
// is handed to the desktop's opener, xdg-open. The program runs on after the launcher ends.
// Safe from any thread.

#include <filesystem>

namespace orvane::setup {

// False when nothing could be started (a missing file, no opener, an opener that refused it).
bool openWithDesktop(const std::filesystem::path& file);

}  // namespace orvane::setup
