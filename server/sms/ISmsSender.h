#pragma once
// The SMS sender the server hands SMS records to (SENDTO_SMS and alarms). Sending SMS is the
// business of an outside gateway; the server only relies on a call succeeding or not, and never
// retries a failed one.
//
// Implementations are called from any thread; they serialise sends themselves (one at a time).

#include <filesystem>
#include <string_view>

#include "SmsRecord.h"

namespace orvane::server {

class ISmsSender {
  public:
    virtual ~ISmsSender() = default;

    // Once, at start-up: the server's name (UTF-8), the kind number 2 and the data folder.
    virtual bool initialise(std::string_view serverName, int kind,
                            const std::filesystem::path& folder) = 0;

    // One SMS.
    virtual bool send(const SmsRecord& record) = 0;
};

}  // namespace orvane::server
