#include "AlarmMailSettings.h"

#include "common/Paths.h"
#include "common/Secrets.h"
#include "common/Settings.h"

namespace orvane::alarm {
namespace {

constexpr const char* kPassword = "RelayPasswd";

std::string trailingSlashRemoved(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

}  // namespace

AlarmMailSettings AlarmMailSettings::load(Settings& settings) {
    AlarmMailSettings s;
    s.relayServer = settings.getString(kSection, "RelayServer", kDefaultRelayServer);
    s.relayAccount = settings.getString(kSection, "RelayAccount");
    s.relayPassword = settings.getProtected(kSection, kPassword);
    std::optional<std::string> stored = settings.find(kSection, kPassword);
    if (stored && !stored->empty() && !Secrets::isSealed(*stored)) {
        savePassword(settings, s.relayPassword);
    }
    s.senderAddress = settings.getString(kSection, "SenderAddress", kDefaultSenderAddress);
    s.imageBaseUrl =
        trailingSlashRemoved(settings.getString(kSection, "ImageBaseURL", kDefaultImageBaseUrl));
    std::string attachment = settings.getString(kSection, "Attachment");
    s.attachment =
        attachment.empty() ? executableFolder() / "Manager" : std::filesystem::path(attachment);
    return s;
}

bool AlarmMailSettings::savePassword(Settings& settings, const std::string& plain) {
    return settings.setProtected(kSection, kPassword, plain);
}

}  // namespace orvane::alarm
