#include "NoticePopup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace orvane::ui {
namespace {

constexpr int kIconSize = 32;
constexpr int kScreenMargin = 16;

}  // namespace

NoticePopup::NoticePopup(int durationMs, QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus),
      icon_(new QLabel(this)),
      text_(new QLabel(this)) {
    // A tool-tip window: the window systems never give it the focus nor activate it, so a notice
    // does not interrupt typing in another window.
    setObjectName(QStringLiteral("NoticePopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    icon_->setPixmap(style()
                         ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                         .pixmap(kIconSize, kIconSize));
    text_->setTextFormat(Qt::PlainText);
    text_->setObjectName(QStringLiteral("NoticeText"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(10);
    layout->addWidget(icon_);
    layout->addWidget(text_, 1);

    timer_.setSingleShot(true);
    // Precise: a notice never goes before its time, even a short one.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(durationMs);
    connect(&timer_, &QTimer::timeout, this, &NoticePopup::expire);
}

void NoticePopup::showMessage(const QString& text) {
    // One line: a line break in a message would make the box grow in height.
    text_->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed());
    adjustSize();
    place();
    show();
    raise();
    timer_.start();
}

QString NoticePopup::text() const {
    return text_->text();
}

void NoticePopup::expire() {
    hide();
    emit closed();
}

void NoticePopup::place() {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible()) {
        move(owner->frameGeometry().center() - rect().center());
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - kScreenMargin, area.bottom() - height() - kScreenMargin);
}

}  // namespace orvane::ui
