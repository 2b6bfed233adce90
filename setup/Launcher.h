#pragma once
// The launcher's work without its window: it reads the trailer from its own file, registers the
// server in the client's settings, and then either downloads, verifies and starts the client
// installer (the first server on this computer) or starts the installed client again (further
// servers). The window (or the headless shell) drives it and shows the status codes it returns.
//
// prepare() and startClient() run on the main thread; download() blocks and runs on a thread
// of its own. They share nothing but the launcher's immutable places.

#include <filesystem>
#include <string>

#include "SetupStatus.h"

namespace orvane::setup {

class Launcher {
  public:
    enum class Plan { Download, RestartClient };

    // self: the launcher's own file (its trailer); the installer is stored in its folder.
    explicit Launcher(std::filesystem::path self) : self_(std::move(self)) {}

    // Reads the trailer and registers its server (an invalid trailer changes nothing), then
    // says what comes next: a download when this is the only server entry.
    Plan prepare();

    // Downloads the installer from a random mirror, checks its SHA-256 against the mirror's
    // entry and starts it: 105 started, 102 no connection, 103 not downloaded or not the
    // expected file (then deleted, nothing run), 104 not started; 101 instead of 102 when
    // prepare() found no server information in this file. `detail` says why, for the log of a
    // failed run.
    SetupStatus download(std::string& detail) const;

    // Starts the installed client: 1007, or 1006 when it could not be started.
    SetupStatus startClient() const;

    std::filesystem::path installerFile() const;

  private:
    SetupStatus noConnection() const;

    std::filesystem::path self_;
    bool carriesServer_ = false;  // set by prepare(), before the download thread starts
};

}  // namespace orvane::setup
