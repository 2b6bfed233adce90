#pragma once
// The hosting manager's program: the daily log "Log_Pellward/Log_PellwardYYYYMMDD.txt" in the
// data folder, the local-bus window "Pellmar" (ASP_SERVERMSERVER_EXIT ends the program at once;
// PELLMAR_SHOW brings up the Pellmar window), the request channel, and the network-ordered
// delayed stop. The main thread starts everything and then waits for SIGTERM, SIGINT or the
// exit message; SIGHUP re-reads the settings ([Hosting] ServerStart, [Network] AllowPeers); ending
// stops the channel (an open chart load has written nothing and is dropped) and leaves every hosted
// server running.

#include <memory>

#include "common/platform/ReloadSignal.h"
#include "common/platform/StopSignal.h"
#include "hosting/app/PellmarOptions.h"
#include "hosting/app/PellmarShell.h"

namespace orvane::hosting {

class HostingUi;

class PellmarApp {
  public:
    // `shell` makes the operator's side; without one the program runs headless.
    explicit PellmarApp(PellmarOptions options, ShellFactory shell = {});
    ~PellmarApp();
    PellmarApp(const PellmarApp&) = delete;
    PellmarApp& operator=(const PellmarApp&) = delete;

    // Runs until the program is to end; the exit code.
    int run();

  private:
    StopSignal stop_;      // first: blocks the stop signals before any thread starts
    ReloadSignal reload_;  // SIGHUP re-reads the settings; blocked before any thread starts
    PellmarOptions options_;
    ShellFactory shellFactory_;
};

}  // namespace orvane::hosting
