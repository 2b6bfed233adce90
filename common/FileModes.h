#pragma once
// The modes of what the programs create. The data they keep (the database with its WAL and SHM
// files, the logs, notice files, the SMS spool) holds memo texts and member data, so it is for
// the programs' own user: files 0600, folders 0700. With [Files] GroupAccess=1 in
// VeltraSoft/OrvaneServer.ini (an installation whose administrators share the service's group)
// files are 0640 and folders 0750. Nothing is ever readable by others.
//
// applyAtStart() runs first in every program's main(): it sets the umask, so that whatever a
// library creates without a mode of its own (SQLite's files, streams, folders) gets these. The
// places that create the data files name the mode explicitly as well. Any thread.

#include <sys/types.h>

#include <filesystem>

namespace orvane {

class FileModes {
  public:
    static constexpr const char* kSection = "Files";
    static constexpr const char* kGroupAccess = "GroupAccess";

    // Reads the setting and sets the umask (077, or 027 with group access).
    static void applyAtStart();

    // The mode for a new file or folder: 0600/0700, or 0640/0750 once group access was applied.
    static mode_t file();
    static mode_t folder();

    // Creates the file empty with file() when it does not exist yet (an existing one is left as
    // it is). False when it cannot be created.
    static bool createFile(const std::filesystem::path& path);
};

}  // namespace orvane
