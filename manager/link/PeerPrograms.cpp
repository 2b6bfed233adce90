#include "PeerPrograms.h"

#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"

namespace orvane::manager {

namespace {
constexpr const char* kPellmarWindow = "Pellmar";
constexpr const char* kPellmarExit = "ASP_SERVERMSERVER_EXIT";
}  // namespace

PeerPrograms::PeerPrograms(std::string serverWindow, std::filesystem::path pellmar,
                           std::vector<std::string> pellmarArgs)
    : serverWindow_(std::move(serverWindow)),
      pellmar_(std::move(pellmar)),
      pellmarArgs_(std::move(pellmarArgs)) {}

bool PeerPrograms::serverRunning() const {
    return LocalBus::exists(serverWindow_);
}

bool PeerPrograms::pellmarRunning() const {
    return LocalBus::exists(kPellmarWindow);
}

bool PeerPrograms::startPellmar() const {
    return startProgram(pellmar_, pellmarArgs_, pellmar_.parent_path());
}

void PeerPrograms::closePellmar() const {
    LocalBus::post(kPellmarWindow, kPellmarExit);
}

}  // namespace orvane::manager
