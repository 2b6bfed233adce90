#pragma once
// The chart editor's connection to the hosting manager: one TCP stream on the Qt event loop,
// never blocking the window. Requests are framed with the hosting codec and queued by the
// socket (a slow peer makes the queue grow; nothing waits). Received bytes are cut into whole
// packets and delivered one at a time, in arrival order, as packetReceived(); a packet whose
// body is not its type's size is dropped. A long burst (a whole chart) is delivered in slices
// of a few milliseconds, so the window paints and takes input while it arrives.
//
// Without a connection, requests are dropped silently (as the editor's rule is). open() may be
// given some patience: right after the hosting manager was started its port may not listen
// yet, so a refused connect is tried again until the patience runs out.
//
// A QObject of the GUI thread; owns its socket.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

#include "hosting/protocol/Packet.h"
#include "manager/editor/PacketSink.h"
#include "manager/link/LinkTarget.h"

class QTcpSocket;

namespace orvane::manager {

class HostingLink : public QObject, public PacketSink {
    Q_OBJECT
  public:
    explicit HostingLink(LinkTarget target, QObject* parent = nullptr);
    ~HostingLink() override;

    const LinkTarget& target() const { return target_; }
    // Drops the current connection (without closed()) and starts a new one.
    void open(std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    // Drops the connection without closed().
    void shut();
    // True from the start of a connect until it fails or the connection closes.
    bool exists() const { return socket_ != nullptr; }
    bool isConnected() const;

    // PacketSink: the header names the target server (MANAGER_ALIVE goes out with both keys
    // empty).
    void send(std::uint8_t command, std::uint8_t bodyType, std::string body) override;
    // Writes a packet built by the caller; false without a connection.
    bool write(std::string_view packet);

  signals:
    void connected();
    void connectFailed();
    // The peer closed the connection or it broke.
    void closed();
    void packetReceived(const orvane::hosting::Packet& packet);
    // Every request written to the socket (for tests and the log).
    void packetSent(const orvane::hosting::Packet& packet);

  private:
    void startConnect();
    void onConnected();
    void onError();
    void onReadyRead();
    void readAvailable();
    // Hands whole packets of the buffer to packetReceived(); `sliced`: yields to the event
    // loop after a few milliseconds and goes on from there.
    void deliver(bool sliced);
    void drop();

    LinkTarget target_;
    std::unique_ptr<QTcpSocket> socket_;
    bool connected_ = false;
    std::string buffer_;  // received bytes not yet delivered, from readAt_ on
    std::size_t readAt_ = 0;
    bool delivering_ = false;       // a packetReceived() handler runs
    bool paused_ = false;           // a delivery yielded to the event loop and resumes next
    std::uint64_t generation_ = 0;  // counts drops: a delivery loop stops when it changes
    QTimer retry_;
    std::chrono::steady_clock::time_point giveUpAt_{};
};

}  // namespace orvane::manager
