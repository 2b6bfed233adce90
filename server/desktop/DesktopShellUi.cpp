/*
 * Forwards the server's ShellUi calls to the shell on the GUI thread through GuiHandoff. Each call
 * first writes the log (message writes standard error too), then posts a lambda and returns
 * without waiting. Calls made while no shell is attached are dropped, except that confirm then
 * answers no.
 */
#include "DesktopShellUi.h"

#include <iostream>
#include <string>

#include "DesktopShell.h"

namespace orvane::server::desktop {
namespace {

QString qt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

void DesktopShellUi::notify(std::string_view text) {
    log_.write(text);
    // Converted to an owning QString before posting, since the viewed text may be gone when the
    // lambda runs later.
    gui_->post([text = qt(text)](DesktopShell& shell) { shell.notify(text); });
}

void DesktopShellUi::message(std::string_view text, std::string_view caption) {
    log_.write(text);
    std::cerr << (caption.empty() ? std::string() : std::string(caption) + ": ") << text
              << std::endl;
    gui_->post([text = qt(text), caption = qt(caption)](DesktopShell& shell) {
        shell.message(text, caption);
    });
}

void DesktopShellUi::confirm(std::string_view text, std::string_view caption,
                             std::function<void(bool yes)> answer) {
    log_.write(text);
    auto ask = [text = qt(text), caption = qt(caption), answer](DesktopShell& shell) {
        shell.confirm(text, caption, answer);
    };
    // A dropped question answers false at once, so the server's caller is never left waiting.
    if (!gui_->post(ask)) {
        answer(false);  // nobody to ask: nothing changes
    }
}

void DesktopShellUi::askAdminMailAccount(std::function<void()> firstSaved) {
    gui_->post([firstSaved = std::move(firstSaved)](DesktopShell& shell) {
        shell.askAdminMailAccount(firstSaved);
    });
}

void DesktopShellUi::serving(std::shared_ptr<ShellCommands> commands) {
    gui_->post([commands = std::move(commands)](DesktopShell& shell) { shell.serving(commands); });
}

}  // namespace orvane::server::desktop
