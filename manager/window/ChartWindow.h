#pragma once
// The chart editor window "조직도 편집기": the tree, the edit buttons, the status text and the
// blinking edit-mode indicator; the hosting link and what arrives on it; view and edit mode;
// the popup menus and keys and the commands behind them; the loss of the link; the exit
// sequence. The changes themselves are ChartEditor's and ChartReorder's; the information views
// and the install mail are reached through InfoViews. ChartWindow.cpp holds the frame, the
// link, the modes and the exit; ChartWindowCommands.cpp the menus and the commands.
//
// Owns the link, the tree, its model and every child widget. GUI thread only; nothing in it
// waits for the network (the link is on the event loop).

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/Settings.h"
#include "hosting/protocol/Packet.h"
#include "manager/chart/ChartModel.h"
#include "manager/chart/ChartTree.h"
#include "manager/editor/ChartEditor.h"
#include "manager/link/HostingLink.h"
#include "manager/link/PeerPrograms.h"
#include "manager/reorder/ChartReorder.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartCommand.h"
#include "manager/window/InfoViews.h"

class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace orvane::ui {
class MessageBoxes;
class NoticePopup;
}  // namespace orvane::ui

namespace orvane::manager {

class ChartView;

class ChartWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kAliveMs = 30000;
    static constexpr int kBlinkMs = 400;
    static constexpr int kNoticeMs = 2000;

    // `boxes` and `views` are borrowed and must outlive the window.
    ChartWindow(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes, InfoViews& views,
                QWidget* parent = nullptr);
    ~ChartWindow() override;

    // The start-up checks and the link. False (message 212 shown) when the server's window is
    // missing: the program ends with exit code 0.
    bool start();

    // Runs a command as the menu would (the enabling rules are the menu's, see buildMenu).
    void execute(int command);
    // The popup menu for `node` (null: the 편집메뉴 button's menu, for the selection).
    std::unique_ptr<QMenu> buildMenu(ChartNode* node, bool fromTree);
    // The exit sequence (close, 닫기, Ctrl+X, ASP_MANAGER_EXIT).
    void exitSequence();
    // ASP_MANAGER_SHOW: the window restored and raised.
    void showRestored();

    bool editMode() const { return editMode_; }
    HostingLink& link() { return *link_; }
    ChartTree& tree() { return tree_; }
    ChartModel& model() { return *model_; }
    ChartView& view() const { return *view_; }
    ui::NoticePopup& notice() const { return *notice_; }
    AddDialog* addDialog() const { return addDialog_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* indicator() const { return indicator_; }
    int indicatorFrame() const { return frame_; }
    QPushButton* menuButton() const { return menuButton_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    const std::string& serverName() const { return serverName_; }

  signals:
    // The program is to end with this exit code.
    void finished(int exitCode);
    // A full load has been shown (GROUPMAP_END).
    void chartLoaded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildWidgets();
    void bindKeys();
    void layOut();
    bool loadIndicator();
    void ensurePellmar();
    void openLink(bool pellmarJustStarted);

    void onConnected();
    void onConnectFailed();
    void onLinkClosed();
    void onPacket(const hosting::Packet& packet);
    void onTick();
    void onBlink();

    void startEdit();
    void apply();
    void setEditMode(bool on);
    void showNotice(const char* text);
    void showNoticeText(const QString& text);
    bool serverStillRuns();

    void add();
    bool commitAdd(bool department, const MemberInput& input);
    void modify();
    void remove();
    void reorder(int command);
    void memberInfo();
    void install();
    void onDragRequested(ChartNode* node);
    void onDropped(ChartNode* dragged, ChartNode* target);
    void onContextMenu(ChartNode* node, const QPoint& globalPos);
    void onSelectionChanged();
    void finishExit();

    LinkTarget target_;
    PeerPrograms peers_;
    ui::MessageBoxes& boxes_;
    InfoViews& views_;
    Settings settings_{"OrvaneServer"};
    std::string localAddress_;
    std::string serverName_;

    ChartTree tree_;  // before the model, which observes it
    std::unique_ptr<ChartModel> model_;
    std::unique_ptr<HostingLink> link_;
    ChartEditor editor_;
    ChartReorder reorder_;

    ChartView* view_ = nullptr;  // child widgets, owned by the widget tree
    QPushButton* menuButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* indicator_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* strip_ = nullptr;
    QFrame* upperLine_ = nullptr;
    QFrame* lowerLine_ = nullptr;
    ui::NoticePopup* notice_ = nullptr;
    QPointer<AddDialog> addDialog_;

    QTimer alive_;
    QTimer blink_;
    QPixmap frames_[2];
    int frame_ = 0;
    bool editMode_ = false;
    bool started_ = false;
    bool exiting_ = false;   // the exit sequence waits for the answer to LOAD_END
    bool finished_ = false;  // finished() has been emitted
    QTimer exitBound_;
};

}  // namespace orvane::manager
