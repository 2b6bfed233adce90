#pragma once
// The operator's side of the hosting manager: what shows its notices, boxes and questions
// (HostingUi) and what keeps the main thread until the program is to end. The headless shell
// logs and waits for the stop; a desktop shell runs the Pellmar window's event loop.
//
// Made and run on the main thread by PellmarApp, after the local-bus window is open and
// before anything else starts; destroyed after everything that borrowed its ui() has gone.

#include <functional>
#include <memory>
#include <string_view>

#include "common/platform/StopSignal.h"

namespace orvane::hosting {

class HostingUi;
struct HostingServices;

class PellmarShell {
  public:
    using LogFn = std::function<void(std::string_view)>;

    PellmarShell() = default;
    virtual ~PellmarShell() = default;
    PellmarShell(const PellmarShell&) = delete;
    PellmarShell& operator=(const PellmarShell&) = delete;

    virtual HostingUi& ui() = 0;

    // Runs once the channel listens, until a stop signal, the exit message or the operator ends
    // the program. `services` stay valid until it returns; `show`: the Pellmar window was asked
    // for on the command line.
    virtual StopSignal::Stop run(const HostingServices& services, StopSignal& stop, bool show) = 0;
};

// Makes the shell with the program's log.
using ShellFactory = std::function<std::unique_ptr<PellmarShell>(PellmarShell::LogFn log)>;

// Notices as log lines, yes to every question; waits for the stop.
std::unique_ptr<PellmarShell> makeHeadlessShell(PellmarShell::LogFn log);

}  // namespace orvane::hosting
