/*
 * Finds the edited server and the hosting manager by asking the local bus whether their window
 * names exist, starts the manager from its own executable, and posts the exit message to its
 * window.
 */
#include "PeerPrograms.h"

#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"

namespace orvane::manager {

PeerPrograms::PeerPrograms(std::string serverWindow, std::filesystem::path pellmar,
                           std::vector<std::string> pellmarArgs)
    : serverWindow_(std::move(serverWindow)),
      pellmar_(std::move(pellmar)),
      pellmarArgs_(std::move(pellmarArgs)) {}

bool PeerPrograms::serverRunning() const {
    // Running means only that a window of this name exists on the local bus.
    return LocalBus::exists(serverWindow_);
}

bool PeerPrograms::pellmarRunning() const {
    return LocalBus::exists(std::string(bus::kPellmarWindow));
}

bool PeerPrograms::startPellmar() const {
    return startProgram(pellmar_, pellmarArgs_, pellmar_.parent_path());
}

void PeerPrograms::closePellmar() const {
    // Posting gets no answer, so whether the manager really exits is not checked.
    LocalBus::post(std::string(bus::kPellmarWindow), std::string(bus::kAspServerMServerExit));
}

}  // namespace orvane::manager
