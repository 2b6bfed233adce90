#pragma once
// The administrator mail account: four values in section [DeskTop] of the server's settings
// (EmailAddress, MailServer, MailAccount, MailPasswd, the password kept sealed) and the
// first-run flag bFirst. The organisation-chart manager reads the same values for its mail.
//
// Owns a copy of the values in memory, read at start (load) and after every save. Safe from
// any thread.

#include <mutex>
#include <string>
#include <string_view>

#include "common/Settings.h"

namespace orvane {

struct AdminMailValues {
    std::string EmailAddress;
    std::string MailServer;
    std::string MailAccount;
    std::string MailPasswd;  // plain text in memory only
};

class AdminMailAccount {
  public:
    enum class SaveResult {
        Saved = 1,
        WriteFailed = 0,     // the settings file could not be written
        InvalidAddress = -1  // nothing written; show kInvalidAddressText
    };

    static constexpr std::string_view kInvalidAddressText =
        "이메일이 타당하지 않습니다. \n메일주소는 메일회신을 위하여 반드시 필요한 항목입니다.다시 "
        "확인해주세요.";

    // application: the settings file shared with the manager ("OrvaneServer").
    explicit AdminMailAccount(std::string application = "OrvaneServer");

    // Reads the four values from the settings into memory.
    void load();
    AdminMailValues values() const;

    // bFirst is 1: the account has been saved once.
    bool firstRunDone() const;

    // 1 to 100 characters and an "@" somewhere; no other test.
    static bool IsValidEmailAddress(std::string_view address);

    // Validates the address, writes the four values and takes them into memory. When bFirst
    // was still 0 it becomes 1 and *firstRun is set: the caller then starts the organisation-
    // chart manager.
    SaveResult save(const AdminMailValues& values, bool* firstRun);

  private:
    Settings settings_;
    mutable std::mutex mutex_;
    AdminMailValues values_;  // guarded by mutex_
};

}  // namespace orvane
