/*
 * Keeps a first-in, first-out list of texts and feeds them to one popup. post() appends a text and
 * starts the popup when it is not showing. Each closed() from the popup runs next(), which shows
 * the following text or emits drained() once the list is empty.
 */
#include "NoticeQueue.h"

namespace orvane::ui {

NoticeQueue::NoticeQueue(int durationMs, QWidget* owner, QObject* parent)
    : QObject(parent), popup_(new NoticePopup(durationMs, owner)) {
    connect(popup_.data(), &NoticePopup::closed, this, &NoticeQueue::next);
}

NoticeQueue::~NoticeQueue() {
    delete popup_.data();
}

void NoticeQueue::post(const QString& text) {
    waiting_.append(text);
    emit posted(text);
    if (popup_ && !popup_->isShowing()) {
        next();
    }
}

bool NoticeQueue::idle() const {
    return waiting_.isEmpty() && (!popup_ || !popup_->isShowing());
}

void NoticeQueue::next() {
    if (waiting_.isEmpty()) {
        emit drained();
        return;
    }
    // The popup can be destroyed along with its owner window. Texts then stay waiting, and idle()
    // stays false.
    if (!popup_) {
        return;
    }
    const QString text = waiting_.takeFirst();
    popup_->showMessage(text);
    emit shown(text);
}

}  // namespace orvane::ui
