/*
 * Runs one chart-editor session: it checks that the edited server and the hosting manager run,
 * opens the hosting link, builds the chart from received packets and lets chart changes through
 * only in edit mode. Edit mode starts with LOAD_BEGIN and ends with LOAD_END, which is answered by
 * LOAD_OK or LOAD_FAILED; a lost link or a failed load also ends it. editor_ and reorder_ share
 * tree_ and send through link_, while views_ get received details and write their own packets.
 * generation_ grows on every reload and on exit, so a call that captured it before a modal
 * question can tell that its node may be gone. An exit in edit mode waits for the answer to
 * LOAD_END, with exitBound_ as a limit, before finishExit tears everything down once.
 */
#include "ChartSession.h"

#include <cassert>

#include "common/ui/MessageBoxes.h"
#include "hosting/protocol/HostingCommand.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/session/ChartCommand.h"

namespace orvane::manager {

using namespace hosting;
using namespace std::chrono_literals;

namespace {

// Reads the UTF-8 text constants into Qt strings for message boxes and notices.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// How long a just-started hosting manager may take to listen.
constexpr auto kPellmarStartPatience = 15s;

// These are the commands that change the chart and so need edit mode; close, start edit, info,
// install and about are allowed outside it.
bool changesTheChart(int command) {
    switch (command) {
        case CMD_APPLY:
        case CMD_ADD:
        case CMD_DELETE:
        case CMD_MODIFY:
        case CMD_SORT_ASCENDING:
        case CMD_SORT_DESCENDING:
        case CMD_MOVE_TOP:
        case CMD_MOVE_BOTTOM:
        case CMD_STEP_UP:
        case CMD_STEP_DOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The initialiser list dereferences link_ for editor_ and reorder_, so link_ must be declared
// before both of them.
ChartSession::ChartSession(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes,
                           InfoViews& views, QObject* parent)
    : QObject(parent),
      target_(std::move(target)),
      peers_(std::move(peers)),
      boxes_(boxes),
      views_(views),
      owner_(std::this_thread::get_id()),
      link_(std::make_unique<HostingLink>(target_)),
      editor_(tree_, *link_),
      reorder_(tree_, *link_) {
    connect(link_.get(), &HostingLink::connected, this, &ChartSession::onConnected);
    connect(link_.get(), &HostingLink::connectFailed, this, &ChartSession::onConnectFailed);
    connect(link_.get(), &HostingLink::closed, this, &ChartSession::onLinkClosed);
    connect(link_.get(), &HostingLink::packetReceived, this, &ChartSession::onPacket);
    // Info views write ready-built packets straight to the link; write returns false while there
    // is no connection.
    views_.setSender([link = link_.get()](std::string_view packet) { return link->write(packet); });

    // The timer is started only in start(); from then on, tick sends MANAGER_ALIVE every kAliveMs.
    alive_.setInterval(kAliveMs);
    connect(&alive_, &QTimer::timeout, this, &ChartSession::tick);
    // exitBound_ limits how long an exit waits for the answer to LOAD_END; when it fires,
    // finishExit runs anyway.
    exitBound_.setSingleShot(true);
    exitBound_.setInterval(kExitWaitMs);
    connect(&exitBound_, &QTimer::timeout, this, &ChartSession::finishExit);
}

ChartSession::~ChartSession() = default;

// The check is compiled out under NDEBUG; in debug builds it stops a call made from another
// thread.
void ChartSession::assertOwningThread() const {
    assert(std::this_thread::get_id() == owner_ && "ChartSession is used off its GUI thread");
}

// For example, CMD_ADD is refused outside edit mode while CMD_MEMBER_INFO is allowed, and once an
// exit has begun every command is refused.
bool ChartSession::allows(int command) const {
    assertOwningThread();
    return !exiting_ && (editMode_ || !changesTheChart(command));
}

// Fails only when the edited server's window is missing. A hosting manager that cannot be started
// is reported, but the link is still opened without patience, and the session always starts in
// view mode with the keep-alive running.
bool ChartSession::start() {
    assertOwningThread();
    if (!peers_.serverRunning()) {
        boxes_.error(q(texts::kWindowTitle), noServerText());
        return false;
    }
    bool justStarted = false;
    if (!peers_.pellmarRunning()) {
        justStarted = peers_.startPellmar();
        // Once true it stays true, so a later start that finds the manager already running still
        // knows this editor started it.
        startedPellmar_ = startedPellmar_ || justStarted;
        if (!justStarted) {
            boxes_.error(q(texts::kCaption), q(texts::k203PellmarFailed));
        }
    }
    openLink(justStarted);
    // SORT = 1 in the OPTION section makes a dropped item go first among the target's children.
    reorder_.setDropFirst(settings_.getInt("OPTION", "SORT", 0) == 1);
    alive_.start();
    setEditMode(false);
    return true;
}

// Used after a lost link when the manager's window is gone: it restarts the manager and gives its
// port the start patience. If the restart fails, the link is still tried once without patience.
void ChartSession::ensurePellmar() {
    if (peers_.pellmarRunning()) {
        return;
    }
    if (!peers_.startPellmar()) {
        boxes_.error(q(texts::kCaption), q(texts::k203PellmarFailed));
        openLink(false);
        return;
    }
    startedPellmar_ = true;
    openLink(true);
}

void ChartSession::openLink(bool pellmarJustStarted) {
    localAddress_ = target_.host;
    views_.setServer(serverName_, localAddress_);
    // Zero patience means a refused connect is not tried again; a just-started manager gets up to
    // 15 s to begin listening.
    link_->open(pellmarJustStarted ? std::chrono::milliseconds(kPellmarStartPatience) : 0ms);
}

// Every new connection asks for the whole chart map at once.
void ChartSession::onConnected() {
    link_->sendCommand(REQUEST_GROUPMAP);
}

// Only a notice is shown; no new attempt is made from here.
void ChartSession::onConnectFailed() {
    showNotice(texts::k105ConnectFailed);
}

// During an exit, a closed link ends the wait for LOAD_OK. Otherwise the session reconnects: at
// once when the manager still runs, or through ensurePellmar, which may start it again.
void ChartSession::onLinkClosed() {
    if (exiting_) {
        finishExit();
        return;
    }
    if (editMode_) {
        // Pellmar drops the load of a connection that ends: the session is lost.
        views_.transactionFailed();
        setEditMode(false);
    }
    boxes_.error(q(texts::kWindowTitle), q(texts::k106LinkLost));
    if (peers_.pellmarRunning()) {
        openLink(false);
    } else {
        ensurePellmar();
    }
}

// A packet whose body type does not match its command is ignored, except GROUPMAP_SERVER, which
// still resets the chart under the previous server name.
void ChartSession::onPacket(const Packet& packet) {
    assertOwningThread();
    switch (packet.command()) {
        case MEMBER_ADD:
            if (packet.bodyType() == BODY_MEMBER) {
                // A record that applyMember does not place gives null, and then nothing is
                // expanded.
                if (ChartNode* node = tree_.applyMember(MemberRecord::decode(packet.body))) {
                    emit expandRequested(node->parent);
                }
            }
            return;
        case GROUP_ADD:
            if (packet.bodyType() == BODY_GROUP) {
                ChartNode* node = tree_.applyGroup(GroupRecord::decode(packet.body));
                // The root has no parent, so there is nothing to expand.
                if (node != nullptr && node->parent != nullptr) {
                    emit expandRequested(node->parent);
                }
            }
            return;
        case SEARCH_MEMBER:
            if (packet.bodyType() == BODY_MEMBER_DETAIL) {
                views_.memberInfoArrived(MemberDetailRecord::decode(packet.body));
            }
            return;
        // A new chart map ends any edit mode, since the tree is about to be replaced.
        case GROUPMAP_BEGIN:
            setEditMode(false);
            return;
        case GROUPMAP_SERVER:
            if (packet.bodyType() == BODY_SUMMARY) {
                serverName_ = ServerSummary::decode(packet.body).serverName;
            }
            views_.setServer(serverName_, localAddress_);
            // Incremented before the reset, so modify and remove calls that still hold nodes of
            // the old tree are refused.
            ++generation_;
            tree_.reset(serverName_);
            emit chartReset();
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
            loadFailed();
            return;
        default:
            return;
    }
}

void ChartSession::loadFailed() {
    // Nothing of the session was stored: its added members get no mail, and no further change
    // goes into a load Pellmar has already given up.
    views_.transactionFailed();
    setEditMode(false);
    boxes_.error(q(texts::kWindowTitle), q(texts::k168LoadFailed));
    // During an exit there is nothing to reload; the exit completes after the error box.
    if (exiting_) {
        finishExit();
        return;
    }
    // Reloading the map replaces the tree, which still shows the changes that were never stored.
    link_->sendCommand(REQUEST_GROUPMAP);
}

void ChartSession::tick() {
    assertOwningThread();
    // exists() is also true while a connect is under way; the link drops requests sent without a
    // connection.
    if (link_->exists()) {
        link_->sendCommand(MANAGER_ALIVE);
    }
}

// Emits even when the mode does not change, so views that listen always show the current state.
void ChartSession::setEditMode(bool on) {
    editMode_ = on;
    emit editModeChanged(on);
}

void ChartSession::showNotice(const char* text) {
    emit notice(q(text));
}

// For example, the text ends in "\n(site|server)" with the target's two keys.
QString ChartSession::noServerText() const {
    // Several servers may be edited from one machine: the message names the one looked for.
    return q(texts::k212NoServer) + QStringLiteral("\n(%1|%2)")
                                        .arg(QString::fromStdString(target_.siteID),
                                             QString::fromStdString(target_.serverID));
}

// A missing server ends the session directly with finished(0); because finished_ is set, a later
// finishExit does nothing.
bool ChartSession::serverStillRuns() {
    assertOwningThread();
    if (peers_.serverRunning()) {
        return true;
    }
    boxes_.error(q(texts::kWindowTitle), noServerText());
    finished_ = true;
    exiting_ = true;
    emit finished(0);
    return false;
}

// The warning is asked only when HIDEDLG is 0 and a question callback is set, and the checkbox
// answer is saved whether the user goes on or not.
void ChartSession::startEdit() {
    assertOwningThread();
    if (editMode_ || !link_->isConnected()) {
        return;
    }
    if (settings_.getInt("OPTION", "HIDEDLG", 0) == 0 && askEditWarning_) {
        EditWarning warning = askEditWarning_();
        if (!warning.proceed) {
            return;
        }
        settings_.setInt("OPTION", "HIDEDLG", warning.hideNextTime ? 1 : 0);
        if (!link_->isConnected() || editMode_ || exiting_) {
            return;  // the link went (or the program is ending) while the question was open
        }
    }
    // LOAD_BEGIN opens the transaction that a later LOAD_END commits.
    link_->sendCommand(LOAD_BEGIN);
    setEditMode(true);
}

// Leaves edit mode before sending LOAD_END, so no further change can enter the load being closed;
// the answer arrives as LOAD_OK or LOAD_FAILED.
void ChartSession::apply() {
    assertOwningThread();
    if (!editMode_ || !serverStillRuns()) {
        return;
    }
    setEditMode(false);
    showNotice(texts::k167Updating);
    link_->sendCommand(LOAD_END);
}

ChartNode* ChartSession::addTarget(ChartNode* node) {
    assertOwningThread();
    // Only a department can receive a new item.
    if (node == nullptr || !node->isGroup()) {
        showNotice(texts::k152SelectParent);
        return nullptr;
    }
    return node;
}

bool ChartSession::add(ChartNode* target, bool department, const MemberInput& input) {
    assertOwningThread();
    if (!editMode_) {
        // Pellmar would write a change outside a load on its own: no new chart version, no
        // server told, no LOAD_OK.
        showNotice(texts::k32796EditModeOnly);
        return false;
    }
    // The result holds either the new node or a refusal text, which is shown as a notice.
    EditResult result =
        department ? editor_.addDepartment(target, input.name) : editor_.addMember(target, input);
    if (!result.done()) {
        showNotice(result.refusal);
        return false;
    }
    // Expands the parent so the new item is visible.
    emit expandRequested(result.node->parent);
    if (result.node->isMember()) {
        views_.memberAdded(result.node->member);
    }
    return true;
}

ChartNode* ChartSession::modifiable(ChartNode* node) {
    assertOwningThread();
    // The root cannot be modified.
    if (node == nullptr || node->isRoot()) {
        showNotice(texts::k155SelectItem);
        return nullptr;
    }
    return node;
}

// generation is the value the caller captured before opening its dialog; a reload or exit in
// between makes the node reference stale, so the call does nothing.
void ChartSession::modify(ChartNode& node, std::uint64_t generation, const MemberInput& input) {
    assertOwningThread();
    if (generation != generation_ || !editMode_) {
        return;  // the chart was reloaded while the dialog was open
    }
    if (node.isMember()) {
        editor_.modifyMember(node, input);
    } else {
        editor_.modifyDepartment(node, input.name);
    }
}

void ChartSession::remove(ChartNode* node) {
    assertOwningThread();
    if (node == nullptr) {
        showNotice(texts::k155SelectItem);
        return;
    }
    if (node->isRoot()) {
        showNotice(texts::k125DeleteRoot);
        return;
    }
    const QString text = QString::fromStdString(node->text());
    // The question depends on the node: a member, a department with children, or an empty
    // department.
    const char* question = node->isMember()         ? texts::k127DeleteMember
                           : node->childCount() > 0 ? texts::k126DeleteWithChildren
                                                    : texts::k32799DeleteDepartment;
    // Captured before the modal question, because a reload while it is open can destroy node; the
    // values are compared again afterwards.
    const std::uint64_t generation = generation_;
    if (boxes_.question(q(texts::kWindowTitle), q(question).arg(text)) !=
            ui::MessageBoxes::Answer::Yes ||
        generation != generation_ || !editMode_) {
        return;
    }
    editor_.remove(*node);
}

// Sorting returns null, so the selection stays as it is; a move returns the item to select, or
// null when nothing moved.
ChartNode* ChartSession::reorder(int command, ChartNode* node) {
    assertOwningThread();
    if (node == nullptr || !editMode_) {
        return nullptr;
    }
    switch (command) {
        case CMD_SORT_ASCENDING:
        case CMD_SORT_DESCENDING:
            reorder_.sortByName(*node, command == CMD_SORT_ASCENDING);
            return nullptr;
        case CMD_MOVE_TOP:
            return reorder_.moveToTop(*node);
        case CMD_MOVE_BOTTOM:
            return reorder_.moveToBottom(*node);
        case CMD_STEP_UP:
            return reorder_.stepUp(*node);
        case CMD_STEP_DOWN:
            return reorder_.stepDown(*node);
        default:
            return nullptr;
    }
}

bool ChartSession::dragAllowed(const ChartNode& node) {
    assertOwningThread();
    if (!editMode_) {
        showNotice(texts::k32796EditModeOnly);
        return false;
    }
    // The root can never be dragged; only the edit-mode refusal is explained to the user.
    return !node.isRoot();
}

DropOutcome ChartSession::drop(ChartNode& dragged, ChartNode* target) {
    assertOwningThread();
    if (!editMode_) {
        return {DropOutcome::Kind::Ignored, &dragged, {}};
    }
    // Ignored and Moved need no message here; SameText and TooMany are shown as errors.
    DropOutcome outcome = reorder_.drop(dragged, target);
    if (outcome.kind == DropOutcome::Kind::SameText) {
        boxes_.error(q(texts::kWindowTitle),
                     q(texts::k143SameText).arg(QString::fromStdString(outcome.text)));
    } else if (outcome.kind == DropOutcome::Kind::TooMany) {
        boxes_.error(q(texts::kWindowTitle), q(texts::k144TooMany));
    }
    return outcome;
}

void ChartSession::memberInfo(ChartNode* node) {
    assertOwningThread();
    if (node == nullptr || !node->isMember()) {
        showNotice(texts::k136SelectMember);
        return;
    }
    views_.showMemberInfo(node->member);
}

void ChartSession::install(ChartNode* node) {
    assertOwningThread();
    if (node == nullptr) {
        showNotice(texts::k155SelectItem);
        return;
    }
    // For the root, nothing happens.
    if (!node->isRoot()) {
        views_.installRequested(*node);
    }
}

void ChartSession::serverInfo() {
    assertOwningThread();
    views_.showServerInfo(serverName_, localAddress_);
}

// Only a Yes in edit mode over a connected link saves before exiting. A No, a lost link or view
// mode exit at once, and the hosting manager drops the unsaved load when the connection ends.
void ChartSession::exitSequence() {
    assertOwningThread();
    if (exiting_) {
        return;
    }
    if (editMode_) {
        ui::MessageBoxes::Answer answer =
            boxes_.question(q(texts::kWindowTitle), q(texts::k170ExitInEditMode));
        if (answer == ui::MessageBoxes::Answer::Yes && link_->isConnected()) {
            // A missing server ends the session without saving.
            if (!serverStillRuns()) {
                return;
            }
            setEditMode(false);
            link_->sendCommand(LOAD_END);
            showNotice(texts::k32807Saving);
            // The hosting manager is told to exit only once it has answered the LOAD_END:
            // exiting at once would drop the transaction it is writing.
            exiting_ = true;
            // If no answer arrives within kExitWaitMs, exitBound_ calls finishExit.
            exitBound_.start();
            return;
        }
    }
    finishExit();
}

// Runs once, whichever comes first: LOAD_OK, LOAD_FAILED, a closed link, the exit timer or a
// direct exit.
void ChartSession::finishExit() {
    if (finished_) {
        return;
    }
    finished_ = true;
    exitBound_.stop();
    exiting_ = true;
    alive_.stop();
    // shut() emits no closed(), so onLinkClosed does not run again during the teardown.
    link_->shut();
    // Incremented so that calls still holding nodes of the cleared tree are refused.
    ++generation_;
    tree_.clear();
    // A hosting manager that was running before the editor serves others too: only one started
    // for this editor ends with it.
    if (startedPellmar_) {
        peers_.closePellmar();
    }
    emit finished(0);
}

}  // namespace orvane::manager
