/*
 * post() queues the call on the shell's thread under the same lock attach() takes, so a detach can
 * never overlap a post.
 */
#include "GuiHandoff.h"

#include <QMetaObject>

#include "DesktopShell.h"

namespace orvane::server::desktop {

bool GuiHandoff::post(Call call) {
    std::lock_guard lock(mutex_);
    if (shell_ == nullptr) {
        return false;
    }
    DesktopShell* shell = shell_;
    QMetaObject::invokeMethod(
        shell, [shell, call = std::move(call)] { call(*shell); }, Qt::QueuedConnection);
    return true;
}

void GuiHandoff::attach(DesktopShell* shell) {
    std::lock_guard lock(mutex_);
    shell_ = shell;
}

}  // namespace orvane::server::desktop
