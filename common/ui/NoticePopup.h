#pragma once
// The self-closing notice popup: a small borderless box with an icon and one line of text. It
// shows a message for a fixed time given by its owner (the server 2 s, the hosting manager
// 2.5 s, the chart editor 2 s) and then hides itself; a new message while it is visible replaces
// the text and starts the time again. It never takes the focus and never blocks its caller: a
// caller that must wait until the notice is gone waits for closed().
//
// A QWidget: created, used and destroyed on the GUI thread.

#include <QFrame>
#include <QTimer>

class QLabel;

namespace orvane::ui {

class NoticePopup : public QFrame {
    Q_OBJECT

  public:
    // `parent` (borrowed, may be null) is the window the popup is centred over; without one the
    // popup sits at the bottom right of the screen, where desktop notices appear.
    explicit NoticePopup(int durationMs, QWidget* parent = nullptr);

    // Shows `text`, replacing what is shown, and (re)starts the time.
    void showMessage(const QString& text);

    QString text() const;
    int durationMs() const { return timer_.interval(); }
    // True while a message is shown.
    bool isShowing() const { return timer_.isActive(); }

  signals:
    // The time of the last message ran out and the popup hid itself.
    void closed();

  private:
    void expire();
    void place();

    QLabel* icon_;  // owned by the widget tree
    QLabel* text_;  // owned by the widget tree
    QTimer timer_;
};

}  // namespace orvane::ui
