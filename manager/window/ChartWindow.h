#pragma once
// The chart editor window "조직도 편집기": the tree view, the edit buttons, the status text and
// the blinking edit-mode indicator, the popup menus and keys, and the add, modify, delete and
// edit-warning dialogs. What the commands do, the link and the modes are the ChartSession's;
// the window hands it the selected item and shows what it reports. ChartWindow.cpp holds the
// frame and the session's reports, ChartWindowCommands.cpp the menus and the commands.
//
// Owns the session, the tree's model and every child widget (found by object name: chartView,
// menuButton, startButton, applyButton, statusLabel, editIndicator, titleLabel, notice,
// addDialog). GUI thread only; nothing in it waits for the network.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/Settings.h"
#include "manager/chart/ChartModel.h"
#include "manager/session/ChartCommand.h"
#include "manager/session/ChartSession.h"
#include "manager/session/InfoViews.h"
#include "manager/window/AddDialog.h"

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
    static constexpr int kBlinkMs = 400;
    static constexpr int kNoticeMs = 2000;

    // `boxes` and `views` are borrowed and must outlive the window.
    ChartWindow(LinkTarget target, PeerPrograms peers, ui::MessageBoxes& boxes, InfoViews& views,
                QWidget* parent = nullptr);
    ~ChartWindow() override;

    // The start-up checks and the link. False (message 212 shown) when the server's window is
    // missing: the program ends with exit code 0.
    bool start();

    ChartSession& session() { return *session_; }

    // Runs a command as the menu would (the enabling rules are the menu's, see buildMenu).
    void execute(int command);
    // The popup menu for `node` (null: the 편집메뉴 button's menu, for the selection).
    std::unique_ptr<QMenu> buildMenu(ChartNode* node, bool fromTree);
    // The exit sequence (close, 닫기, Ctrl+X, ASP_MANAGER_EXIT).
    void exitSequence();
    // ASP_MANAGER_SHOW: the window restored and raised.
    void showRestored();

  signals:
    // The program is to end with this exit code.
    void finished(int exitCode);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildWidgets();
    void bindSession();
    void bindKeys();
    void layOut();
    bool loadIndicator();

    void onEditModeChanged(bool on);
    void onChartReset();
    void onBlink();
    void onFinished(int exitCode);
    ChartSession::EditWarning askEditWarning();

    void add();
    void modify();
    void onDragRequested(ChartNode* node);
    void onDropped(ChartNode* dragged, ChartNode* target);
    void onContextMenu(ChartNode* node, const QPoint& globalPos);
    void onSelectionChanged();

    ui::MessageBoxes& boxes_;
    std::unique_ptr<ChartSession> session_;  // before the model, which observes its tree
    std::unique_ptr<ChartModel> model_;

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
    Settings settings_{"OrvaneServer"};  // the add dialog's remembered mode

    QTimer blink_;
    QPixmap frames_[2];
    int frame_ = 0;
};

}  // namespace orvane::manager
