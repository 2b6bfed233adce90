#pragma once
// The exit command (ASP_SERVER_EXIT, and the menu item 종료 of the desktop shell): asks the
// operator, and on yes closes a running organisation-chart editor and ends the server. While the
// question is open a second request is ignored.
//
// Lives on the shell thread: request() is called there, and the operator's answer is handed
// back there before it is acted on.

#include <functional>

namespace orvane::server {

class EditorLink;
class ShellThread;
class ShellUi;

class ExitCommand {
  public:
    // All borrowed; `end` asks the main thread to shut the server down.
    ExitCommand(ShellUi& ui, ShellThread& shell, EditorLink& editor, std::function<void()> end)
        : ui_(ui), shell_(shell), editor_(editor), end_(std::move(end)) {}
    ExitCommand(const ExitCommand&) = delete;
    ExitCommand& operator=(const ExitCommand&) = delete;

    void request();

  private:
    void answered(bool yes);

    ShellUi& ui_;
    ShellThread& shell_;
    EditorLink& editor_;
    const std::function<void()> end_;
    bool asking_ = false;  // shell thread only
};

}  // namespace orvane::server
