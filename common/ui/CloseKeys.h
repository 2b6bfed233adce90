#pragma once
// Enter, Return and Escape close a dialog by default. The windows that close only by their own
// button (the install dialog, the member information window, the installer launcher) pass every
// key press through swallowCloseKey first. GUI thread.

#include <QKeyEvent>

namespace orvane::ui {

// Accepts the event and returns true when it is one of the closing keys.
inline bool swallowCloseKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return true;
        default:
            return false;
    }
}

}  // namespace orvane::ui
