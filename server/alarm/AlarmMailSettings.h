#pragma once
// The alarm relay account and the look of alarm mail, kept in section [AlarmMail] of the
// server's settings file (VeltraSoft/OrvaneServer.ini):
//
//   RelayServer    SMTP relay, "host" or "host:port"           default "localhost"
//   RelayAccount   account for AUTH LOGIN; empty: no AUTH       default ""
//   RelayPasswd    its password, stored sealed (Secrets)        default ""
//   SenderAddress  address alarm mail comes from                default "alarm@localhost"
//   ImageBaseURL   prefix of the pictures of the mail page      default "http://localhost"
//   Attachment     file attached to every alarm mail            default "" (none)
//   MaxAttachmentBytes  a larger Attachment is left out          default 10485760 (10 MiB)
//
// A password an administrator wrote in plain text is sealed in place the first time it is
// read. Read fresh for every mail, so a change needs no restart. Any thread.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane {
class Settings;
}

namespace orvane::alarm {

struct AlarmMailSettings {
    static constexpr const char* kSection = "AlarmMail";
    static constexpr const char* kDefaultRelayServer = "localhost";
    static constexpr const char* kDefaultSenderAddress = "alarm@localhost";
    static constexpr const char* kDefaultImageBaseUrl = "http://localhost";
    static constexpr std::uintmax_t kDefaultMaxAttachmentBytes = 10u << 20;

    std::string relayServer;
    std::string relayAccount;
    std::string relayPassword;  // plain text, in memory only
    std::string senderAddress;
    std::string imageBaseUrl;
    std::filesystem::path attachment;  // empty: none
    std::uintmax_t maxAttachmentBytes = kDefaultMaxAttachmentBytes;

    static AlarmMailSettings load(Settings& settings);
    // Stores the relay password sealed; false when it cannot be sealed or written.
    static bool savePassword(Settings& settings, const std::string& plain);
};

}  // namespace orvane::alarm
