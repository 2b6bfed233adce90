#pragma once
// Message boxes on the desktop: a modal QMessageBox with the caller's caption and text, over the
// given parent window (or the application when there is none). GUI thread only.

#include <QPointer>
#include <QWidget>

#include "MessageBoxes.h"

namespace orvane::ui {

class QtMessageBoxes : public MessageBoxes {
  public:
    // `parent` is borrowed and may be destroyed first: the boxes then have no parent.
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}

    Answer show(Kind kind, const QString& caption, const QString& text, Buttons buttons) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace orvane::ui
