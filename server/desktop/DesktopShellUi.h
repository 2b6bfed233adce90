#pragma once
// ShellUi on the desktop: what the server shows the operator goes to the desktop shell on the
// GUI thread, and every call returns at once, so no window, dialog or box of the shell ever
// stalls the engine, the store thread or the log. Message boxes and notices are written to the
// log (message boxes to standard error as well) at the moment they are asked for, so a box
// nobody reads still leaves its trace.
//
// Owned by the application; safe from any thread. The log is borrowed and must outlive this.

#include <memory>

#include "GuiHandoff.h"
#include "common/DailyLog.h"
#include "server/app/ShellUi.h"

namespace orvane::server::desktop {

class DesktopShellUi final : public ShellUi {
  public:
    DesktopShellUi(DailyLog& log, std::shared_ptr<GuiHandoff> gui)
        : log_(log), gui_(std::move(gui)) {}

    void notify(std::string_view text) override;
    void message(std::string_view text, std::string_view caption) override;
    void confirm(std::string_view text, std::string_view caption,
                 std::function<void(bool yes)> answer) override;
    void askAdminMailAccount(std::function<void()> firstSaved) override;
    void serving(std::shared_ptr<ShellCommands> commands) override;

  private:
    DailyLog& log_;
    const std::shared_ptr<GuiHandoff> gui_;
};

}  // namespace orvane::server::desktop
