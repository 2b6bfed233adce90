#pragma once
// Writes and removes the registration of the mail component in VeltraSoft/Components.ini:
// both ProgIDs, the class with its library path, the interface and the type library.
// Called from the library's register / unregister entry points; any thread, one at a time.

#include <filesystem>
#include <string>

namespace ketmail {

class Registration {
  public:
    // 0 on success; 1 when the library is not a file at that path; 2 when the settings file
    // cannot be written. Nothing is written unless the library is there.
    static int registerAt(const std::filesystem::path& library);
    // 0 on success, 2 when the settings file cannot be written.
    static int unregister();
};

}  // namespace ketmail
