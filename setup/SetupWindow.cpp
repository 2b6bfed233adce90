/*
 * The Qt side of the launcher: the window implements SetupUi for its SetupFlow, drives the flow
 * from two timers and paints its own frameless picture. start() picks the timers from the plan. On
 * a download, a worker thread calls Launcher::download() and posts the code back with a queued
 * call, so apply() and every widget change stay on the GUI thread. After each status,
 * closeAfterStatus() stops the timers once the flow is closing, then closes the window and emits
 * finished() after zero or two seconds.
 */
#include "SetupWindow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include "common/ui/CloseKeys.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::setup {
namespace {

// The string is built from the bytes with an explicit length, because a string_view need not end
// in a null.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QColor kText(255, 0, 0);
const QColor kAmber(255, 206, 0);

}  // namespace

// flow_ gets this window as its SetupUi while the window is still being built; the flow's
// constructor only stores the references, so the label and bar need not exist yet.
SetupWindow::SetupWindow(Launcher& launcher, ui::MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window),
      launcher_(launcher),
      boxes_(boxes),
      flow_(launcher, *this),
      status_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("QuillSetup"));
    setFixedSize(kWidth, kHeight);
    status_->setObjectName(QStringLiteral("status"));
    status_->setGeometry(5, 33, kWidth - 10, 42);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    QFont small = status_->font();
    small.setPixelSize(10);
    status_->setFont(small);
    status_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: rgb(255, 206, 0);"));
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setGeometry(6, 77, kWidth - 12, 8);
    // Same 0 to kProgressEnd range that the flow counts in, so a full flow fills the bar exactly.
    bar_->setRange(0, kProgressEnd);
    bar_->setTextVisible(false);
    blink_.setInterval(700);
    tick_.setInterval(1000);
    // Connected once here, but only started for a download, so the restart path shows a steady
    // line.
    connect(&blink_, &QTimer::timeout, this, [this] { status_->setText(qs(flow_.blinkTick())); });
}

SetupWindow::~SetupWindow() {
    // The worker captures this, so the destructor waits for a download still running before the
    // members it uses go away.
    if (download_.joinable()) {
        download_.join();
    }
}

void SetupWindow::start() {
    // flow_.start() runs prepare() before the worker thread is created, so carriesServer_ is set
    // before download() reads it.
    if (flow_.start() == Launcher::Plan::Download) {
        connect(&tick_, &QTimer::timeout, this, [this] { flow_.downloadTick(); });
        blink_.start();
        tick_.start();
        download_ = std::thread([this] {
            std::string detail;
            int code = static_cast<int>(launcher_.download(detail));
            // The queued call runs applyStatus on the thread that owns this window, so the worker
            // never touches the flow or the widgets.
            QMetaObject::invokeMethod(
                this, [this, code] { applyStatus(code); }, Qt::QueuedConnection);
        });
    } else {
        // A restart tick can end in a closing status (1006 or 1007 once the bar is full), so the
        // close check follows every tick.
        connect(&tick_, &QTimer::timeout, this, [this] {
            flow_.restartTick();
            closeAfterStatus();
        });
        tick_.start();
    }
}

void SetupWindow::applyStatus(int code) {
    flow_.apply(code);
    closeAfterStatus();
}

void SetupWindow::closeAfterStatus() {
    if (!flow_.closing()) {
        return;
    }
    // Stopping both timers first keeps later ticks from applying more status during the wait
    // before closing.
    blink_.stop();
    tick_.stop();
    // 1006 and 1007 set waitBeforeClose and leave the last line on screen for two seconds; the
    // other closing codes close on the next pass of the event loop.
    QTimer::singleShot(flow_.waitBeforeClose() ? 2000 : 0, this, [this] {
        close();
        emit finished();
    });
}

void SetupWindow::status(std::string_view text) {
    status_->setText(qs(text));
}

void SetupWindow::progress(int value) {
    bar_->setValue(value);
}

void SetupWindow::message(std::string_view text, std::string_view caption) {
    boxes_.warning(qs(caption), qs(text));
}

QString SetupWindow::statusText() const {
    return status_->text();
}

int SetupWindow::progressValue() const {
    return bar_->value();
}

// Static, so it can be drawn without a window, and built again on each paint; the gradient runs
// down to kAmber, the colour behind the status label.
QPixmap SetupWindow::picture() {
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(255, 232, 120));
    sky.setColorAt(1, kAmber);
    p.fillRect(pixmap.rect(), sky);
    // A quill: a feather and its shaft.
    QPainterPath feather;
    feather.moveTo(14, 30);
    feather.cubicTo(16, 14, 28, 4, 40, 3);
    feather.cubicTo(36, 14, 26, 26, 14, 30);
    p.fillPath(feather, QColor(128, 64, 0));
    p.setPen(QPen(QColor(80, 40, 0), 1.5));
    p.drawLine(QPointF(11, 33), QPointF(34, 8));
    QFont title = p.font();
    title.setPixelSize(15);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(96, 48, 0));
    p.drawText(QRect(44, 6, kWidth - 48, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Quill Messenger"));
    p.setPen(QColor(160, 100, 0));
    // Adjusted by one pixel so that the outline's right and bottom edges fall inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

void SetupWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture());
}

// swallowCloseKey tells whether it consumed the key; every other key goes on to QWidget.
void SetupWindow::keyPressEvent(QKeyEvent* event) {
    // The launcher ends by itself, never by a key.
    if (!ui::swallowCloseKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void SetupWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The grab point's offset from the frame's top-left is kept, so dragging moves the window
        // without jumping under the cursor.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void SetupWindow::mouseMoveEvent(QMouseEvent* event) {
    // buttons() gives the held buttons; button() is empty in a move event.
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - dragOffset_);
    }
}

void SetupWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* about = menu.addAction(qs(texts::kAboutItem));
    connect(about, &QAction::triggered, this, [this] {
        boxes_.information(QStringLiteral("QuillSetup"),
                           QStringLiteral("QuillSetup\n") + qs(texts::kAboutVersion));
    });
    // exec() blocks until the menu closes, so the stack-owned menu and action outlive the about
    // box opened from its slot.
    menu.exec(event->globalPos());
}

}  // namespace orvane::setup
