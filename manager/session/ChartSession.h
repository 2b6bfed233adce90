#pragma once
// The chart editor's session without widgets: the hosting link and what arrives on it (the
// full load, the answers to a load, member information), the tree with its changes and
// reordering, view and edit mode, the keep-alive, the loss of the link and the exit sequence.
// The window drives it with the selected item and shows what it reports: mode changes, the
// items to open, notices; message boxes go through the borrowed MessageBoxes, the warning
// before edit mode through the window's hook.
//
// Owns the link, the tree, its editor and reordering. Belongs to the GUI thread: every call
// comes from there (asserted in debug builds) and nothing in it waits for the network.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/Settings.h"
#include "hosting/protocol/Packet.h"
#include "manager/chart/ChartTree.h"
#include "manager/editor/ChartEditor.h"
#include "manager/editor/MemberInput.h"
#include "manager/link/HostingLink.h"
#include "manager/link/PeerPrograms.h"
#include "manager/reorder/ChartReorder.h"
#include "manager/session/InfoViews.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class ChartSession : public QObject {
    Q_OBJECT
  public:
    static constexpr int kAliveMs = 30000;
    // How long the exit sequence waits for the answer to the LOAD_END it sent.
    static constexpr int kExitWaitMs = 10000;

    // The warning before edit mode: whether to go on, and whether to warn again next time.
    struct EditWarning {
        bool proceed = false;
        bool hideNextTime = false;
    };
    using AskEditWarning = std::function<EditWarning()>;

    // `boxes` and `views` are borrowed and must outlive the session.
    ChartSession(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes, InfoViews& views,
                 QObject* parent = nullptr);
    ~ChartSession() override;
    ChartSession(const ChartSession&) = delete;
    ChartSession& operator=(const ChartSession&) = delete;

    void setEditWarning(AskEditWarning ask) { askEditWarning_ = std::move(ask); }

    // The start-up checks and the link. False (message 212 shown) when the server's window is
    // missing: the program ends with exit code 0.
    bool start();

    // Whether `command` (ChartCommand) may run now: the changes only in edit mode, nothing
    // once the exit sequence runs.
    bool allows(int command) const;
    bool editMode() const { return editMode_; }
    bool exiting() const { return exiting_; }

    const LinkTarget& target() const { return target_; }
    ChartTree& tree() { return tree_; }
    HostingLink& link() { return *link_; }
    const std::string& serverName() const { return serverName_; }

    // The commands, on the item selected in the window (null: none). Each shows its own
    // refusals (notice or message box).
    void startEdit();
    void apply();
    // The department (or root) to add to, or null after notice 152.
    ChartNode* addTarget(ChartNode* node);
    // A checked entry of the add dialog under `target`; false when refused (not in edit mode,
    // no department selected, the tree's refusals).
    bool add(ChartNode* target, bool department, const MemberInput& input);
    // The node to modify, or null after notice 155.
    ChartNode* modifiable(ChartNode* node);
    // The modify dialog's values for `node`, unless the chart was reloaded meanwhile.
    void modify(ChartNode& node, std::uint64_t generation, const MemberInput& input);
    // Asks, then deletes the item with everything below it.
    void remove(ChartNode* node);
    // A sort or move; the item to select afterwards, or null.
    ChartNode* reorder(int command, ChartNode* node);
    // Whether a drag of `node` may start (notice 32796 outside edit mode).
    bool dragAllowed(const ChartNode& node);
    // A drop; the outcome tells the window what to select (message 143 or 144 shown here).
    DropOutcome drop(ChartNode& dragged, ChartNode* target);
    void memberInfo(ChartNode* node);
    void install(ChartNode* node);
    void serverInfo();
    // The exit sequence (close, 닫기, Ctrl+X, ASP_MANAGER_EXIT).
    void exitSequence();
    // The server's window must still exist (message 212 and the end otherwise).
    bool serverStillRuns();
    // A timer tick of the window: the keep-alive.
    void tick();

    // Counts full loads: a node held across a nested event loop (a modal dialog) is still
    // valid when this has not changed.
    std::uint64_t generation() const { return generation_; }

  signals:
    void editModeChanged(bool on);
    // The tree was rebuilt for the server named serverName().
    void chartReset();
    // A department received an item: the window opens it.
    void expandRequested(const orvane::manager::ChartNode* node);
    // A full load has been shown (GROUPMAP_END).
    void chartLoaded();
    void notice(const QString& text);
    // The program is to end with this exit code.
    void finished(int exitCode);

  private:
    void assertOwningThread() const;
    void ensurePellmar();
    void openLink(bool pellmarJustStarted);
    void onConnected();
    void onConnectFailed();
    void onLinkClosed();
    void onPacket(const hosting::Packet& packet);
    void loadFailed();
    void setEditMode(bool on);
    void showNotice(const char* text);
    void finishExit();
    // Message 212 with the identity of the server looked for.
    QString noServerText() const;

    LinkTarget target_;
    PeerPrograms peers_;
    ui::MessageBoxes& boxes_;
    InfoViews& views_;
    Settings settings_{"OrvaneServer"};
    AskEditWarning askEditWarning_;
    std::string localAddress_;
    std::string serverName_;
    std::thread::id owner_;

    ChartTree tree_;
    std::unique_ptr<HostingLink> link_;
    ChartEditor editor_;
    ChartReorder reorder_;

    QTimer alive_;
    QTimer exitBound_;
    std::uint64_t generation_ = 0;
    bool editMode_ = false;
    bool exiting_ = false;         // the exit sequence waits for the answer to LOAD_END
    bool finished_ = false;        // finished() has been emitted
    bool startedPellmar_ = false;  // this editor started the hosting manager it talks to
};

}  // namespace orvane::manager
