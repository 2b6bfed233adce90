#pragma once
// The server's icon (tray, status window, boxes): drawn, so the program needs no image files
// beside it. GUI thread, after the application object exists.

#include <QIcon>

namespace orvane::server::desktop {

QIcon serverIcon();

}  // namespace orvane::server::desktop
