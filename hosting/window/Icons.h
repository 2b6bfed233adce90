#pragma once
// The hosting manager's icons, drawn by this program at the sizes the lists, the status bar,
// the window frame and the tray ask for (nothing is read from disk, so an installed Pellmar
// always has them). GUI thread only.

#include <QIcon>

namespace orvane::hosting::window {

enum class IconKind {
    ServerValid,    // server list: the validity date has not passed
    ServerExpired,  // server list: the validity date has passed
    Running,        // status list: the server runs
    Stopped,        // status list: the server does not run
    AllWell,        // status bar: nothing needs the operator
    Attention,      // status bar: a server expired, or not every listed server runs
    Application,    // the window and the tray
};

QIcon icon(IconKind kind);

}  // namespace orvane::hosting::window
