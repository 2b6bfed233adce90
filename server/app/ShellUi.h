#pragma once
// What the operator sees of the server: the notification popup, message boxes, the exit
// confirmation and the administrator mail account dialog of the first run.
//
// A desktop shell shows these on its own GUI thread; the headless shell turns them into log
// lines. Every call returns without waiting for the operator, so nothing a shell shows can
// stall the engine, the store thread or the log. Answers come back through callbacks, on
// whichever thread the shell answers on; callers hand them on to their own thread.
// Implementations are safe to call from any thread.

#include <functional>
#include <memory>
#include <string_view>

namespace orvane::server {

class ShellCommands;

class ShellUi {
  public:
    virtual ~ShellUi() = default;

    // The notification popup: one line, shown briefly.
    virtual void notify(std::string_view text) = 0;

    // A message box with an OK button. Before the program ends on an error, the caller
    // flushes the log itself.
    virtual void message(std::string_view text, std::string_view caption = {}) = 0;

    // A yes/no question; `answer` is called once with the operator's choice.
    virtual void confirm(std::string_view text, std::string_view caption,
                         std::function<void(bool yes)> answer) = 0;

    // The administrator mail account has never been saved: let the operator set it.
    // `firstSaved` is called when it has been saved for the first time (bFirst is then 1).
    virtual void askAdminMailAccount(std::function<void()> firstSaved) = 0;

    // The server serves: a shell with a menu offers the operator these commands from now on.
    // Called once, before the first-run step.
    virtual void serving(std::shared_ptr<ShellCommands> commands) { (void)commands; }
};

}  // namespace orvane::server
