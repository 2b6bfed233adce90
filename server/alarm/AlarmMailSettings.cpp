/*
 * Reads the [AlarmMail] settings into a value, filling in defaults, and seals a relay password
 * that is stored in plain text. load() reads the password through getProtected, then looks at the
 * raw stored value and writes it back sealed through savePassword when it is not yet sealed.
 */
#include "AlarmMailSettings.h"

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
    // An empty or already sealed value is left as stored, so a sealed password is not written
    // again on later loads.
    if (stored && !stored->empty() && !Secrets::isSealed(*stored)) {
        savePassword(settings, s.relayPassword);
    }
    s.senderAddress = settings.getString(kSection, "SenderAddress", kDefaultSenderAddress);
    s.imageBaseUrl =
        trailingSlashRemoved(settings.getString(kSection, "ImageBaseURL", kDefaultImageBaseUrl));
    // No attachment unless the administrator names one: a relay refuses large mail, and the
    // recipients are not the people who run the programs of this folder.
    s.attachment = settings.getString(kSection, "Attachment");
    int limit = settings.getInt(kSection, "MaxAttachmentBytes",
                                static_cast<int>(kDefaultMaxAttachmentBytes));
    // A negative limit falls back to the default; 0 is kept as given.
    s.maxAttachmentBytes =
        limit >= 0 ? static_cast<std::uintmax_t>(limit) : kDefaultMaxAttachmentBytes;
    return s;
}

bool AlarmMailSettings::savePassword(Settings& settings, const std::string& plain) {
    return settings.setProtected(kSection, kPassword, plain);
}

}  // namespace orvane::alarm
