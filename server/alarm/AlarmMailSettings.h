#pragma once
// The alarm relay account and the look of alarm mail, kept in section [AlarmMail] of the
// server's settings file (VeltraSoft/OrvaneServer.ini):
//
//   RelayServer    SMTP relay, "host" or "host:port"           default "localhost"
//   RelayAccount   account for AUTH LOGIN; empty: no AUTH       default ""
//   RelayPasswd    its password, stored sealed (Secrets)        default ""
//   SenderAddress  address alarm mail comes from                default "alarm@localhost"
//   ImageBaseURL   prefix of the pictures of the mail page      default "http://localhost"
//   Attachment     file attached to every alarm mail            default <executable folder>/Manager
//
// A password an administrator wrote in plain text is sealed in place the first time it is
// read. Read fresh for every mail, so a change needs no restart. Any thread.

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

    std::string relayServer;
    std::string relayAccount;
    std::string relayPassword;  // plain text, in memory only
    std::string senderAddress;
    std::string imageBaseUrl;
    std::filesystem::path attachment;

    static AlarmMailSettings load(Settings& settings);
    // Stores the relay password sealed; false when it cannot be sealed or written.
    static bool savePassword(Settings& settings, const std::string& plain);
};

}  // namespace orvane::alarm
