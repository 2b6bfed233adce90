/*
 * Relays the core's UTF-8 notices, messages, questions and show-manager requests to the window's
 * handlers on the context object's thread: run directly when already there, queued from any other
 * thread.
 */
#include "QtHostingUi.h"

#include <QThread>

namespace orvane::hosting::window {

namespace {
QString q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
}  // namespace

QtHostingUi::QtHostingUi(QObject* context, Handlers handlers)
    : context_(context), handlers_(std::move(handlers)) {}

void QtHostingUi::onGuiThread(std::function<void()> work) {
    QObject* context = context_.data();
    // Once the context object is destroyed, the QPointer reads null and the call is dropped.
    if (context == nullptr) {
        return;
    }
    if (QThread::currentThread() == context->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void QtHostingUi::notify(std::string_view text) {
    // The view is copied into a QString on the caller's thread, because the caller's buffer may be
    // gone when the queued work runs.
    onGuiThread([this, t = q(text)] { handlers_.notify(t); });
}

void QtHostingUi::message(std::string_view text) {
    onGuiThread([this, t = q(text)] { handlers_.message(t); });
}

void QtHostingUi::confirm(std::string_view text, std::function<void(bool yes)> answer) {
    onGuiThread([this, t = q(text), answer = std::move(answer)] { handlers_.confirm(t, answer); });
}

void QtHostingUi::showManager() {
    onGuiThread([this] { handlers_.showManager(); });
}

}  // namespace orvane::hosting::window
