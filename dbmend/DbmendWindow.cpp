/*
 * Implements the progress dialog. The constructor lays out the icon, a wrapping status label and
 * the row bar, and the DbmendUi calls update them while the conversion runs on the same thread.
 * Because that work blocks the event loop, progress and pause let Qt process events themselves so
 * the window keeps drawing. Message boxes and the about box go through the borrowed MessageBoxes.
 */
#include "DbmendWindow.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "DbmendTexts.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::dbmend {
namespace {

// Converts using the view's explicit length, so the view does not need a terminating null.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

DbmendWindow::DbmendWindow(ui::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      boxes_(boxes),
      status_(new QLabel(this)),
      rows_(new QProgressBar(this)) {
    setWindowTitle(qs(texts::kTitle));
    setObjectName(QStringLiteral("DbmendWindow"));
    setStyleSheet(QStringLiteral("#DbmendWindow { border: 1px solid #808080; }"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(300);
    // Room for two lines keeps the dialog from growing when a status line wraps.
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 2);
    rows_->setObjectName(QStringLiteral("rows"));
    // Until the first progress call, the bar reads 0 / 1 through the %v / %m format.
    rows_->setRange(0, 1);
    rows_->setValue(0);
    rows_->setFormat(QStringLiteral("%v / %m"));
    auto* line = new QHBoxLayout;
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addLayout(line);
    layout->addWidget(rows_);
}

void DbmendWindow::open() {
    show();
    // Lets the window appear before the blocking work starts.
    QCoreApplication::processEvents();
}

void DbmendWindow::status(std::string_view text) {
    status_->setText(qs(text));
}

void DbmendWindow::progress(std::size_t done, std::size_t total) {
    // The counts are narrowed to int, as QProgressBar takes them.
    rows_->setRange(0, static_cast<int>(total));
    rows_->setValue(static_cast<int>(done));
    // Long conversions: let the window draw the row count now and then.
    if (done % 200 == 0 || done == total) {
        // User input stays queued, so clicks or keys cannot act in the middle of a conversion.
        // With 1000 rows, the window draws at rows 0, 200, 400 and so on up to 1000.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void DbmendWindow::message(std::string_view text, std::string_view caption, Icon icon) {
    QString title = caption.empty() ? windowTitle() : qs(caption);
    if (icon == Icon::Error) {
        boxes_.error(title, qs(text));
    } else {
        boxes_.information(title, qs(text));
    }
}

void DbmendWindow::pause(std::chrono::milliseconds time) {
    QEventLoop loop;
    // A local event loop, quit by a single-shot timer, waits the given time while the window goes
    // on repainting and handling events.
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

QString DbmendWindow::statusText() const {
    return status_->text();
}

QString DbmendWindow::aboutText() {
    return QStringLiteral("Dbmend\n") + qs(texts::kAboutVersion);
}

void DbmendWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted and dropped, so QDialog does not reject and close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DbmendWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is built for each right-click, and exec blocks until it closes.
    QMenu menu(this);
    QAction* about = menu.addAction(qs(texts::kAboutItem));
    connect(about, &QAction::triggered, this, &DbmendWindow::showAbout);
    menu.exec(event->globalPos());
}

void DbmendWindow::showAbout() {
    boxes_.information(windowTitle(), aboutText());
}

}  // namespace orvane::dbmend
