#pragma once
// The shell without a display: notices go to the log and standard output, message boxes to the
// log and standard error (through the log when it copies lines to standard error: as urgent
// lines, copied even when the log's lines are too many to copy them all),
// confirmations are answered yes at once, and the administrator mail account is set in the settings
// file, whose place the log names. Safe from any thread.

#include <filesystem>

#include "ShellUi.h"
#include "common/DailyLog.h"

namespace orvane::server {

class HeadlessShellUi final : public ShellUi {
  public:
    // The log is borrowed and must outlive this. settingsFile: where the administrator mail
    // account lives.
    HeadlessShellUi(DailyLog& log, std::filesystem::path settingsFile)
        : log_(log), settingsFile_(std::move(settingsFile)) {}

    void notify(std::string_view text) override;
    void message(std::string_view text, std::string_view caption) override;
    void confirm(std::string_view text, std::string_view caption,
                 std::function<void(bool yes)> answer) override;
    void askAdminMailAccount(std::function<void()> firstSaved) override;

  private:
    DailyLog& log_;
    const std::filesystem::path settingsFile_;
};

}  // namespace orvane::server
