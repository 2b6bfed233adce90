#include "LocalBusBridge.h"

#include <condition_variable>
#include <mutex>

#include "common/platform/LocalBus.h"

namespace orvane::ui {

// What the endpoint's thread and the bridge's thread share: the endpoint thread waits for the
// ticket of its message to be handled, or for the bridge to stop.
struct LocalBusBridge::Handoff {
    std::mutex mutex;
    std::condition_variable changed;
    quint64 issued = 0;                // endpoint thread only
    quint64 handled = 0;               // guarded by mutex
    bool stopping = false;             // guarded by mutex
    LocalBusBridge* bridge = nullptr;  // set once before the endpoint opens
};

std::unique_ptr<LocalBusBridge> LocalBusBridge::open(const QString& title) {
    auto handoff = std::make_shared<Handoff>();
    std::unique_ptr<LocalBusBridge> bridge(new LocalBusBridge(title, handoff));
    handoff->bridge = bridge.get();
    // Runs on the endpoint's thread. The bridge outlives every call: its destructor stops the
    // endpoint (joining this thread) before anything else goes.
    auto handler = [handoff](const std::string& name) {
        const quint64 ticket = ++handoff->issued;
        LocalBusBridge* target = handoff->bridge;
        const QString message = QString::fromStdString(name);
        QMetaObject::invokeMethod(
            target, [target, message, ticket] { target->deliver(message, ticket); },
            Qt::QueuedConnection);
        std::unique_lock lock(handoff->mutex);
        handoff->changed.wait(lock,
                              [&] { return handoff->stopping || handoff->handled >= ticket; });
    };
    bridge->endpoint_ = LocalBusEndpoint::open(title.toStdString(), handler);
    if (!bridge->endpoint_) {
        return nullptr;
    }
    return bridge;
}

LocalBusBridge::LocalBusBridge(QString title, std::shared_ptr<Handoff> handoff)
    : title_(std::move(title)), handoff_(std::move(handoff)) {}

LocalBusBridge::~LocalBusBridge() {
    {
        std::lock_guard lock(handoff_->mutex);
        handoff_->stopping = true;
    }
    handoff_->changed.notify_all();
    // Joins the endpoint thread; a delivery still queued to this object is dropped with it.
    endpoint_.reset();
}

void LocalBusBridge::deliver(const QString& message, quint64 ticket) {
    // Mark the message handled even when a slot throws, or the sender would wait for nothing.
    struct Done {
        Handoff& handoff;
        quint64 ticket;
        ~Done() {
            {
                std::lock_guard lock(handoff.mutex);
                handoff.handled = ticket;
            }
            handoff.changed.notify_all();
        }
    } done{*handoff_, ticket};
    emit messageReceived(message);
}

}  // namespace orvane::ui
