/*
 * The chart editor's main window: fixed-position widgets; buttons, popup menu, view signals and
 * shortcuts routed to execute() with a command number; and the session's signals followed. Edit
 * mode swaps the start and apply buttons and starts the blinking indicator, a reset retitles the
 * window, notices go to the popup, and finished hides the window and passes the exit code on. A
 * close request never closes the window directly; it starts the session's exit sequence, and only
 * finished() hides it.
 */
#include "ChartWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "common/Paths.h"
#include "common/platform/EditorWindow.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NoticePopup.h"
#include "manager/chart/ChartPictures.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartView.h"
#include "manager/window/EditWarningDialog.h"

namespace orvane::manager {

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

// model_ is built over session_->tree(), so this depends on session_ being declared, and thus
// initialised, before model_.
ChartWindow::ChartWindow(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes,
                         InfoViews& views, QWidget* parent)
    : QWidget(parent),
      boxes_(boxes),
      session_(std::make_unique<ChartSession>(std::move(target), std::move(peers), boxes, views)),
      model_(std::make_unique<ChartModel>(session_->tree())) {
    setWindowTitle(q(texts::kWindowTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(420, 420);
    resize(520, 640);
    buildWidgets();
    bindSession();
    bindKeys();
    blink_.setInterval(kBlinkMs);
    connect(&blink_, &QTimer::timeout, this, &ChartWindow::onBlink);
}

ChartWindow::~ChartWindow() {
    // The view goes before the model it shows, the dialogs before the tree they point into.
    delete addDialog_;
    delete view_;
    view_ = nullptr;
}

void ChartWindow::buildWidgets() {
    menuButton_ = new QPushButton(q(texts::kMenuButton), this);
    menuButton_->setObjectName(QStringLiteral("menuButton"));
    menuButton_->setToolTip(q(texts::k32798MenuTip));
    startButton_ = new QPushButton(q(texts::kStartButton), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    applyButton_ = new QPushButton(applyIcon(), q(texts::kApplyButton), this);
    applyButton_->setObjectName(QStringLiteral("applyButton"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLabel"));
    indicator_ = new QLabel(this);
    indicator_->setObjectName(QStringLiteral("editIndicator"));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("titleLabel"));
    strip_ = new QLabel(QStringLiteral("OrvaneManager 2.0"), this);
    strip_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strip_->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120); font-size: 10px;"));
    upperLine_ = new QFrame(this);
    lowerLine_ = new QFrame(this);
    for (QFrame* line : {upperLine_, lowerLine_}) {
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
    }
    view_ = new ChartView(*model_, this);
    view_->setObjectName(QStringLiteral("chartView"));
    notice_ = new ui::NoticePopup(kNoticeMs, this);
    notice_->setObjectName(QStringLiteral("notice"));

    // The server check comes first; it shows message 212 and ends the program when the server's
    // window is gone. The menu then runs modally with no item, and the unique_ptr deletes it after
    // exec returns.
    connect(menuButton_, &QPushButton::clicked, this, [this] {
        if (!session_->serverStillRuns()) {
            return;
        }
        std::unique_ptr<QMenu> menu = buildMenu(nullptr, false);
        menu->exec(QCursor::pos());
    });
    connect(startButton_, &QPushButton::clicked, this, [this] { execute(CMD_START_EDIT); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { execute(CMD_APPLY); });
    connect(view_, &ChartView::contextMenuRequested, this, &ChartWindow::onContextMenu);
    connect(view_, &ChartView::nodeDoubleClicked, this,
            [this](ChartNode*) { execute(CMD_MEMBER_INFO); });
    connect(view_, &ChartView::dragRequested, this, &ChartWindow::onDragRequested);
    connect(view_, &ChartView::dropped, this, &ChartWindow::onDropped);
    // The view's constructor set the model, so its selection model exists by this point.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChartWindow::onSelectionChanged);
}

void ChartWindow::bindSession() {
    ChartSession* s = session_.get();
    // The session calls this hook before entering edit mode; askEditWarning runs a modal dialog
    // inside that call.
    s->setEditWarning([this] { return askEditWarning(); });
    connect(s, &ChartSession::editModeChanged, this, &ChartWindow::onEditModeChanged);
    connect(s, &ChartSession::chartReset, this, &ChartWindow::onChartReset);
    connect(s, &ChartSession::expandRequested, this,
            [this](const ChartNode* node) { view_->expand(model_->indexOf(node)); });
    connect(s, &ChartSession::notice, notice_, &ui::NoticePopup::showMessage);
    connect(s, &ChartSession::finished, this, &ChartWindow::onFinished);
}

void ChartWindow::bindKeys() {
    // Each key works only in the mode its command belongs to; Ctrl+S has no key.
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_E), CMD_START_EDIT},
        {QKeySequence(Qt::CTRL | Qt::Key_P), CMD_APPLY},
        {QKeySequence(Qt::CTRL | Qt::Key_A), CMD_ADD},
        {QKeySequence(Qt::CTRL | Qt::Key_D), CMD_DELETE},
        {QKeySequence(Qt::Key_Delete), CMD_DELETE},
        {QKeySequence(Qt::CTRL | Qt::Key_M), CMD_MODIFY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), CMD_MEMBER_INFO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), CMD_CLOSE},
    };
    // Each shortcut fires while this window is the active one; the command is captured by value
    // for its lambda.
    for (const auto& [sequence, command] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, c = command] { execute(c); });
    }
}

void ChartWindow::layOut() {
    const int w = width();
    const int h = height();
    // Both buttons share one place; onEditModeChanged keeps exactly one of them visible.
    menuButton_->setGeometry(12, 20, 90, 30);
    startButton_->setGeometry(108, 20, 100, 30);
    applyButton_->setGeometry(108, 20, 100, 30);
    status_->setGeometry(216, 25, 130, 20);
    indicator_->setGeometry(w - 12 - 24, 23, 24, 24);
    upperLine_->setGeometry(12, 63, w - 24, 2);
    title_->setGeometry(12, 67, w - 24, 20);
    lowerLine_->setGeometry(12, 89, w - 24, 2);
    // For the initial 520 × 640 size, the view is 496 × 520 and the strip sits at y = 622, just
    // below it.
    view_->setGeometry(12, 100, w - 24, h - 120);
    strip_->setGeometry(12, 100 + (h - 120) + 2, w - 24, 16);
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing here (they never close the window).
    QWidget::keyPressEvent(event);
}

bool ChartWindow::start() {
    // A false start has already shown its message; the caller ends the program.
    if (!session_->start()) {
        return false;
    }
    startButton_->setToolTip(q(texts::k32800StartTip));
    applyButton_->setToolTip(q(texts::k32804ApplyTip));
    layOut();
    if (!loadIndicator()) {
        // Without its picture the window stays as it was made: indicator and status shown.
        return true;
    }
    // With the picture loaded, the indicator and status stay hidden until onBlink shows them in
    // edit mode.
    indicator_->hide();
    status_->hide();
    view_->setStyleSheet(QStringLiteral("QTreeView { background-color: rgb(255, 255, 234); }"));
    return true;
}

bool ChartWindow::loadIndicator() {
    // The data folder is tried before the executable's folder, and the first picture that loads
    // wins. It holds two frames side by side: a width of 48 gives two 24-pixel frames for the 24 ×
    // 24 indicator.
    for (const std::filesystem::path& folder : {dataFolder(), executableFolder()}) {
        QPixmap strip;
        if (strip.load(QString::fromStdString((folder / "image" / "mail.bmp").string()))) {
            const int half = strip.width() / 2;
            frames_[0] = strip.copy(0, 0, half, strip.height());
            frames_[1] = strip.copy(half, 0, half, strip.height());
            indicator_->setPixmap(frames_[0]);
            frame_ = 0;
            return true;
        }
    }
    return false;
}

void ChartWindow::onEditModeChanged(bool on) {
    startButton_->setVisible(!on);
    applyButton_->setVisible(on);
    if (on) {
        // The timer is only started here; onBlink stops it once the session has left edit mode.
        blink_.start();
    } else if (addDialog_ != nullptr) {
        // An add outside a load would be written by Pellmar on its own, unannounced.
        addDialog_->close();
    }
}

void ChartWindow::onChartReset() {
    const QString name = QString::fromStdString(session_->serverName());
    title_->setText(name);
    // The editor of a hosted server says whose chart it shows: several may be open at once.
    const LinkTarget& target = session_->target();
    // Only a server other than the default one has its name added to the window title.
    if (!bus::isDefaultServer({target.siteID, target.serverID})) {
        setWindowTitle(q(texts::kWindowTitle) + QStringLiteral(" - ") + name);
    }
    view_->expand(model_->indexOf(session_->tree().root()));
}

void ChartWindow::onBlink() {
    // The keep-alive tick rides on this timer, so it runs only in edit mode plus the one tick that
    // finds it ended.
    session_->tick();
    if (!session_->editMode()) {
        blink_.stop();
        indicator_->hide();
        status_->setText(q(texts::kStatusDone));
        return;
    }
    status_->setText(q(texts::kStatusEditing));
    indicator_->show();
    status_->show();
    // frame_ alternates between 0 and 1; a null frame, when no picture was loaded, leaves the
    // pixmap unchanged.
    frame_ = 1 - frame_;
    if (!frames_[frame_].isNull()) {
        indicator_->setPixmap(frames_[frame_]);
    }
}

ChartSession::EditWarning ChartWindow::askEditWarning() {
    EditWarningDialog warning(this);
    // hideNextTime is read after the dialog has closed, whatever the answer.
    const bool yes = warning.exec() == QDialog::Accepted;
    return {yes, warning.hideNextTime()};
}

void ChartWindow::exitSequence() {
    session_->exitSequence();
}

void ChartWindow::onFinished(int exitCode) {
    // The blinking stops and the add dialog goes before the window hides and reports the exit
    // code.
    blink_.stop();
    delete addDialog_;
    hide();
    emit finished(exitCode);
}

void ChartWindow::showRestored() {
    showNormal();
    raise();
    activateWindow();
}

void ChartWindow::closeEvent(QCloseEvent* event) {
    // Ignored, so the window stays until the exit sequence emits finished.
    event->ignore();
    exitSequence();
}

}  // namespace orvane::manager
