#pragma once
// The hosting manager on the desktop: the Pellmar window (shown at start, hidden by
// "창    닫기(&C)" or minimising, brought back by `Pellmar --show` or the tray icon), the tray
// icon where the desktop has a tray, the notice popup and the message boxes. The main thread
// runs the Qt event loop; a helper thread waits for the stop (a signal or the exit message)
// and ends the loop.
//
// Made on the main thread after the QApplication exists; see PellmarShell for its lifetime.

#include <QObject>
#include <memory>

#include "hosting/app/PellmarShell.h"

namespace orvane::hosting::window {

// The desktop shell for PellmarApp.
std::unique_ptr<PellmarShell> makePellmarDesktopShell(PellmarShell::LogFn log);

}  // namespace orvane::hosting::window
