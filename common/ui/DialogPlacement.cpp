/*
 * Picks the window that is opening a dialog: a visible modal dialog first, then the visible active
 * window, then the fallback's window. It then makes the dialog's native window transient for that
 * window.
 */
#include "DialogPlacement.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace orvane::ui {

QWidget* openerWindow(QWidget* fallback) {
    if (QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal->isVisible()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) {
        return active;
    }
    if (fallback != nullptr && fallback->window()->isVisible()) {
        return fallback->window();
    }
    return nullptr;
}

void placeInFrontOf(QWidget* dialog, QWidget* opener) {
    if (dialog == nullptr) {
        return;
    }
    QWidget* owner = opener != nullptr ? opener->window() : nullptr;
    // A dialog that is itself the active window would otherwise become transient for itself; it
    // stands alone instead.
    if (owner == dialog) {
        owner = nullptr;
    }
    // The native window exists from here on, so the transient parent set now is the one shown.
    dialog->winId();
    if (QWindow* window = dialog->windowHandle()) {
        // A null owner clears any transient parent set earlier.
        window->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
    }
}

void placeInFront(QWidget* dialog, QWidget* fallback) {
    placeInFrontOf(dialog, openerWindow(fallback));
}

}  // namespace orvane::ui
