#include "ChartWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "common/Paths.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NoticePopup.h"
#include "hosting/protocol/HostingCommand.h"
#include "manager/chart/ChartPictures.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartView.h"
#include "manager/window/EditWarningDialog.h"

namespace orvane::manager {

using namespace hosting;
using namespace std::chrono_literals;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// How long the exit sequence waits for the answer to the LOAD_END it sent.
constexpr int kExitWaitMs = 10000;
// How long a just-started hosting manager may take to listen.
constexpr auto kPellmarStartPatience = 15s;

}  // namespace

ChartWindow::ChartWindow(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes,
                         InfoViews& views, QWidget* parent)
    : QWidget(parent),
      target_(std::move(target)),
      peers_(std::move(peers)),
      boxes_(boxes),
      views_(views),
      model_(std::make_unique<ChartModel>(tree_)),
      link_(std::make_unique<HostingLink>(target_)),
      editor_(tree_, *link_),
      reorder_(tree_, *link_) {
    setWindowTitle(q(texts::kWindowTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(420, 420);
    resize(520, 640);
    buildWidgets();
    bindKeys();

    connect(link_.get(), &HostingLink::connected, this, &ChartWindow::onConnected);
    connect(link_.get(), &HostingLink::connectFailed, this, &ChartWindow::onConnectFailed);
    connect(link_.get(), &HostingLink::closed, this, &ChartWindow::onLinkClosed);
    connect(link_.get(), &HostingLink::packetReceived, this, &ChartWindow::onPacket);
    views_.setSender([link = link_.get()](std::string_view packet) { return link->write(packet); });

    alive_.setInterval(kAliveMs);
    connect(&alive_, &QTimer::timeout, this, &ChartWindow::onTick);
    blink_.setInterval(kBlinkMs);
    connect(&blink_, &QTimer::timeout, this, &ChartWindow::onBlink);
    exitBound_.setSingleShot(true);
    exitBound_.setInterval(kExitWaitMs);
    connect(&exitBound_, &QTimer::timeout, this, &ChartWindow::finishExit);
}

ChartWindow::~ChartWindow() {
    // The view goes before the model it shows, the dialogs before the tree they point into.
    delete addDialog_;
    delete view_;
    view_ = nullptr;
}

void ChartWindow::buildWidgets() {
    menuButton_ = new QPushButton(q(texts::kMenuButton), this);
    menuButton_->setToolTip(q(texts::k32798MenuTip));
    startButton_ = new QPushButton(q(texts::kStartButton), this);
    applyButton_ = new QPushButton(applyIcon(), q(texts::kApplyButton), this);
    status_ = new QLabel(this);
    indicator_ = new QLabel(this);
    title_ = new QLabel(this);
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
    notice_ = new ui::NoticePopup(kNoticeMs, this);

    connect(menuButton_, &QPushButton::clicked, this, [this] {
        if (!serverStillRuns()) {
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
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChartWindow::onSelectionChanged);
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
    for (const auto& [sequence, command] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, c = command] { execute(c); });
    }
}

void ChartWindow::layOut() {
    const int w = width();
    const int h = height();
    menuButton_->setGeometry(12, 20, 90, 30);
    startButton_->setGeometry(108, 20, 100, 30);
    applyButton_->setGeometry(108, 20, 100, 30);
    status_->setGeometry(216, 25, 130, 20);
    indicator_->setGeometry(w - 12 - 24, 23, 24, 24);
    upperLine_->setGeometry(12, 63, w - 24, 2);
    title_->setGeometry(12, 67, w - 24, 20);
    lowerLine_->setGeometry(12, 89, w - 24, 2);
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
    if (!peers_.serverRunning()) {
        boxes_.error(q(texts::kWindowTitle), q(texts::k212NoServer));
        return false;
    }
    bool justStarted = false;
    if (!peers_.pellmarRunning()) {
        justStarted = peers_.startPellmar();
        if (!justStarted) {
            boxes_.error(q(texts::kCaption), q(texts::k203PellmarFailed));
        }
    }
    openLink(justStarted);
    startButton_->setToolTip(q(texts::k32800StartTip));
    applyButton_->setToolTip(q(texts::k32804ApplyTip));
    reorder_.setDropFirst(settings_.getInt("OPTION", "SORT", 0) == 1);
    alive_.start();
    setEditMode(false);
    layOut();
    started_ = true;
    if (!loadIndicator()) {
        // Without its picture the window stays as it was made: indicator and status shown.
        return true;
    }
    indicator_->hide();
    status_->hide();
    view_->setStyleSheet(QStringLiteral("QTreeView { background-color: rgb(255, 255, 234); }"));
    return true;
}

bool ChartWindow::loadIndicator() {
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

void ChartWindow::ensurePellmar() {
    if (peers_.pellmarRunning()) {
        return;
    }
    if (!peers_.startPellmar()) {
        boxes_.error(q(texts::kCaption), q(texts::k203PellmarFailed));
        openLink(false);
        return;
    }
    openLink(true);
}

void ChartWindow::openLink(bool pellmarJustStarted) {
    localAddress_ = target_.host;
    views_.setServer(serverName_, localAddress_);
    link_->open(pellmarJustStarted ? std::chrono::milliseconds(kPellmarStartPatience) : 0ms);
}

void ChartWindow::onConnected() {
    link_->sendCommand(REQUEST_GROUPMAP);
}

void ChartWindow::onConnectFailed() {
    showNotice(texts::k105ConnectFailed);
}

void ChartWindow::onLinkClosed() {
    if (exiting_) {
        finishExit();
        return;
    }
    boxes_.error(q(texts::kWindowTitle), q(texts::k106LinkLost));
    if (peers_.pellmarRunning()) {
        openLink(false);
    } else {
        ensurePellmar();
    }
}

void ChartWindow::onPacket(const Packet& packet) {
    switch (packet.command()) {
        case MEMBER_ADD: {
            if (packet.bodyType() != BODY_MEMBER) {
                return;
            }
            if (ChartNode* node = tree_.applyMember(MemberRecord::decode(packet.body))) {
                view_->expand(model_->indexOf(node->parent));
            }
            return;
        }
        case GROUP_ADD: {
            if (packet.bodyType() != BODY_GROUP) {
                return;
            }
            ChartNode* node = tree_.applyGroup(GroupRecord::decode(packet.body));
            if (node != nullptr && node->parent != nullptr) {
                view_->expand(model_->indexOf(node->parent));
            }
            return;
        }
        case SEARCH_MEMBER:
            if (packet.bodyType() == BODY_MEMBER_DETAIL) {
                views_.memberInfoArrived(MemberDetailRecord::decode(packet.body));
            }
            return;
        case GROUPMAP_BEGIN:
            setEditMode(false);
            return;
        case GROUPMAP_SERVER:
            if (packet.bodyType() == BODY_SUMMARY) {
                serverName_ = ServerSummary::decode(packet.body).serverName;
            }
            title_->setText(QString::fromStdString(serverName_));
            views_.setServer(serverName_, localAddress_);
            tree_.reset(serverName_);
            view_->expand(model_->indexOf(tree_.root()));
            return;
        case GROUPMAP_END:
            showNotice(texts::k108Started);
            emit chartLoaded();
            return;
        case LOAD_OK:
            if (exiting_) {
                finishExit();
            } else if (!views_.transactionCommitted()) {
                boxes_.information(q(texts::kWindowTitle), q(texts::k200Saved));
            }
            return;
        case LOAD_FAILED:
            if (exiting_) {
                finishExit();
                return;
            }
            boxes_.error(q(texts::kWindowTitle), q(texts::k168LoadFailed));
            link_->sendCommand(REQUEST_GROUPMAP);
            return;
        default:
            return;
    }
}

void ChartWindow::onTick() {
    if (link_->exists()) {
        link_->sendCommand(MANAGER_ALIVE);
    }
}

void ChartWindow::onBlink() {
    onTick();
    if (!editMode_) {
        blink_.stop();
        indicator_->hide();
        status_->setText(q(texts::kStatusDone));
        return;
    }
    status_->setText(q(texts::kStatusEditing));
    indicator_->show();
    status_->show();
    frame_ = 1 - frame_;
    if (!frames_[frame_].isNull()) {
        indicator_->setPixmap(frames_[frame_]);
    }
}

void ChartWindow::setEditMode(bool on) {
    editMode_ = on;
    startButton_->setVisible(!on);
    applyButton_->setVisible(on);
}

void ChartWindow::showNotice(const char* text) {
    showNoticeText(q(text));
}

void ChartWindow::showNoticeText(const QString& text) {
    notice_->showMessage(text);
}

bool ChartWindow::serverStillRuns() {
    if (peers_.serverRunning()) {
        return true;
    }
    boxes_.error(q(texts::kWindowTitle), q(texts::k212NoServer));
    finished_ = true;
    exiting_ = true;
    hide();
    emit finished(0);
    return false;
}

void ChartWindow::startEdit() {
    if (!link_->isConnected()) {
        return;
    }
    if (settings_.getInt("OPTION", "HIDEDLG", 0) == 0) {
        EditWarningDialog warning(this);
        if (warning.exec() != QDialog::Accepted) {
            return;
        }
        settings_.setInt("OPTION", "HIDEDLG", warning.hideNextTime() ? 1 : 0);
        if (!link_->isConnected()) {
            return;  // the link went while the question was open
        }
    }
    link_->sendCommand(LOAD_BEGIN);
    setEditMode(true);
    blink_.start();
}

void ChartWindow::apply() {
    if (!serverStillRuns()) {
        return;
    }
    setEditMode(false);
    showNotice(texts::k167Updating);
    link_->sendCommand(LOAD_END);
}

void ChartWindow::exitSequence() {
    if (exiting_) {
        return;
    }
    if (editMode_) {
        ui::MessageBoxes::Answer answer =
            boxes_.question(q(texts::kWindowTitle), q(texts::k170ExitInEditMode));
        if (answer == ui::MessageBoxes::Answer::Yes && link_->isConnected()) {
            if (!serverStillRuns()) {
                return;
            }
            setEditMode(false);
            link_->sendCommand(LOAD_END);
            showNotice(texts::k32807Saving);
            // The hosting manager is told to exit only once it has answered the LOAD_END:
            // exiting at once would drop the transaction it is writing.
            exiting_ = true;
            exitBound_.start();
            return;
        }
    }
    finishExit();
}

void ChartWindow::finishExit() {
    if (finished_) {
        return;
    }
    finished_ = true;
    exitBound_.stop();
    exiting_ = true;
    delete addDialog_;
    link_->shut();
    tree_.clear();
    peers_.closePellmar();
    hide();
    emit finished(0);
}

void ChartWindow::showRestored() {
    showNormal();
    raise();
    activateWindow();
}

void ChartWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    exitSequence();
}

}  // namespace orvane::manager
