#pragma once
// Message boxes on the desktop: a modal QMessageBox with the caller's caption and text, in front
// of the window that opened it (openerWindow(): the active dialog or window, else the given
// parent when it is visible). GUI thread only.

#include <QPointer>
#include <QWidget>

#include "MessageBoxes.h"

namespace orvane::ui {

class QtMessageBoxes : public MessageBoxes {
  public:
    // `parent` is borrowed and may be destroyed first: it is only the fallback opener.
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}

    Answer show(Kind kind, const QString& caption, const QString& text, Buttons buttons) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace orvane::ui
