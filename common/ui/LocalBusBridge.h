#pragma once
// The bridge from the local bus into the Qt event loop: owns the program's LocalBusEndpoint and
// re-delivers each message it receives as the signal messageReceived() on the thread that owns
// the bridge (the GUI thread, or the main thread of a headless QCoreApplication).
//
// Threads: the endpoint's own thread receives a message, queues its delivery to the bridge's
// thread and waits until the connected slots have returned. Only then does the endpoint take the
// next message and, for a send, answer the sender, so messages are handled one at a time, in
// arrival order, and a sender is answered after the window handled the message, as a window's
// own message loop would. A slot may open a modal dialog; the sender waits until it is closed.
//
// A slot must not send() to its own window: the answer would come only after the slot returned.
// Destroying the bridge releases a waiting endpoint thread, stops it and removes the socket.

#include <QObject>
#include <QString>
#include <memory>

namespace orvane {
class LocalBusEndpoint;
}

namespace orvane::ui {

class LocalBusBridge : public QObject {
    Q_OBJECT

  public:
    // Opens the window titled `title` on the bus; nullptr when another live program owns it or
    // the socket cannot be made. Connect to messageReceived() before the event loop runs again:
    // no message is delivered before that.
    static std::unique_ptr<LocalBusBridge> open(const QString& title);

    ~LocalBusBridge() override;

    QString title() const { return title_; }

  signals:
    // A message (its registered name) arrived on the window.
    void messageReceived(const QString& message);

  private:
    struct Handoff;
    LocalBusBridge(QString title, std::shared_ptr<Handoff> handoff);
    void deliver(const QString& message, quint64 ticket);

    const QString title_;
    const std::shared_ptr<Handoff> handoff_;      // shared with the endpoint's handler
    std::unique_ptr<LocalBusEndpoint> endpoint_;  // destroyed first in the destructor
};

}  // namespace orvane::ui
