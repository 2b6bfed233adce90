#pragma once
// The one way from the server's threads to the desktop shell: a call handed over here runs
// later on the GUI thread, with the shell, and the caller never waits for it. Calls handed
// over while no shell is attached (before it exists, after it is gone) are dropped.
//
// Shared by the shell's ShellUi adapter (any thread) and the shell (GUI thread), which
// attaches itself when made and detaches itself before it goes; the lock makes sure no call is
// queued to a shell being destroyed, and Qt drops what was queued to it but not yet run.

#include <functional>
#include <mutex>

namespace orvane::server::desktop {

class DesktopShell;

class GuiHandoff {
  public:
    using Call = std::function<void(DesktopShell& shell)>;

    // Any thread. False when the call was dropped.
    bool post(Call call);

    // GUI thread; nullptr detaches.
    void attach(DesktopShell* shell);

  private:
    std::mutex mutex_;
    DesktopShell* shell_ = nullptr;  // guarded by mutex_
};

}  // namespace orvane::server::desktop
