#include "HostingLink.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include "LinkFraming.h"
#include "hosting/protocol/HostingCommand.h"

namespace orvane::manager {

using namespace hosting;

namespace {
constexpr int kRetryMs = 200;
// The longest run of deliveries before the event loop gets its turn.
constexpr int kSliceMs = 15;
}  // namespace

HostingLink::HostingLink(LinkTarget target, QObject* parent)
    : QObject(parent), target_(std::move(target)) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &HostingLink::startConnect);
}

HostingLink::~HostingLink() {
    drop();
}

void HostingLink::open(std::chrono::milliseconds patience) {
    drop();
    giveUpAt_ = std::chrono::steady_clock::now() + patience;
    startConnect();
}

void HostingLink::shut() {
    retry_.stop();
    drop();
}

bool HostingLink::isConnected() const {
    return socket_ != nullptr && connected_;
}

void HostingLink::startConnect() {
    drop();
    socket_ = std::make_unique<QTcpSocket>();
    connect(socket_.get(), &QTcpSocket::connected, this, &HostingLink::onConnected);
    connect(socket_.get(), &QTcpSocket::errorOccurred, this, &HostingLink::onError);
    connect(socket_.get(), &QTcpSocket::readyRead, this, &HostingLink::onReadyRead);
    socket_->connectToHost(QString::fromStdString(target_.host), target_.port);
}

void HostingLink::onConnected() {
    connected_ = true;
    emit connected();
}

void HostingLink::onError() {
    if (!connected_) {
        drop();
        if (std::chrono::steady_clock::now() < giveUpAt_) {
            retry_.start();
        } else {
            emit connectFailed();
        }
        return;
    }
    // Whatever the peer sent before it closed is still handled first, all of it.
    const std::uint64_t generation = generation_;
    if (!delivering_) {
        readAvailable();
        deliver(false);
    }
    if (generation != generation_) {
        return;  // a handler dropped or reopened the link already
    }
    drop();
    emit closed();
}

void HostingLink::drop() {
    if (socket_ == nullptr) {
        return;
    }
    // The socket may be the sender of the signal being handled: it goes once control is back
    // in the event loop.
    QTcpSocket* socket = socket_.release();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connected_ = false;
    buffer_.clear();
    readAt_ = 0;
    delivering_ = false;
    paused_ = false;
    ++generation_;
}

void HostingLink::send(std::uint8_t command, std::uint8_t bodyType, std::string body) {
    if (!isConnected()) {
        return;
    }
    HostingHeader header =
        command == MANAGER_ALIVE
            ? HostingHeader(command)
            : HostingHeader::forTarget(command, target_.siteID, target_.serverID);
    write(pack(header, bodyType, body));
}

bool HostingLink::write(std::string_view packet) {
    if (!isConnected()) {
        return false;
    }
    socket_->write(packet.data(), static_cast<qint64>(packet.size()));
    if (std::optional<Packet> sent = parse(packet)) {
        emit packetSent(*sent);
    }
    return true;
}

void HostingLink::readAvailable() {
    QByteArray bytes = socket_->readAll();
    buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void HostingLink::onReadyRead() {
    if (socket_ == nullptr) {
        return;
    }
    readAvailable();
    // A handler may run a nested event loop (a message box), or a long delivery may have
    // paused for the window's sake: the bytes wait in the buffer for that delivery.
    if (delivering_ || paused_) {
        return;
    }
    deliver(true);
}

void HostingLink::deliver(bool sliced) {
    paused_ = false;
    delivering_ = true;
    const std::uint64_t generation = generation_;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        for (;;) {
            std::string_view rest = std::string_view(buffer_).substr(readAt_);
            std::size_t length = LinkFraming::wholePacketLength(rest);
            if (length == 0) {
                break;
            }
            std::optional<Packet> packet = parse(rest.substr(0, length));
            readAt_ += length;
            if (packet) {
                emit packetReceived(*packet);
                if (generation != generation_) {
                    return;  // a handler dropped or reopened the link: its bytes are gone
                }
            }
            if (sliced && slice.elapsed() >= kSliceMs) {
                // A whole chart arrives in one burst: let the window paint and take input
                // between slices; the rest follows in order.
                paused_ = true;
                delivering_ = false;
                QTimer::singleShot(0, this, [this, generation] {
                    if (generation == generation_ && paused_) {
                        deliver(true);
                    }
                });
                return;
            }
        }
        // The socket does not signal again while a handler's nested loop runs: what arrived
        // meanwhile is read here.
        if (socket_->bytesAvailable() == 0) {
            break;
        }
        readAvailable();
    }
    buffer_.erase(0, readAt_);
    readAt_ = 0;
    delivering_ = false;
}

}  // namespace orvane::manager
