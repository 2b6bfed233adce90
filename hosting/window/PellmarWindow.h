#pragma once
// The window of the hosting manager ("Pellmar"): the server list and the status list on
// two tabs, the site selector, the status bar, the buttons and menus that register, show,
// modify and delete servers, start and stop them (one by one, all at once, now or after some
// minutes) and send notices to their users.
//
// What the buttons and menus do is the core's ConsoleActions over the core's ServerLists; the
// window shows the lists, collects the dialogs' fields and answers the core's popups and
// questions (its notice popup, its message boxes). Starts, stops and deletes run on a thread of
// the window's own (they wait for processes); their results, and the delayed stop, are queued
// back to this window's event loop. A timer keeps the lists in step with the processes and the
// registry.
//
// A QMainWindow on the GUI thread. It borrows the services and the message boxes, which outlive
// it; it owns its dialogs, its notice popup, the lists and the actions.

#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "hosting/console/ConsoleActions.h"
#include "hosting/console/ServerLists.h"
#include "hosting/window/QtHostingUi.h"
#include "hosting/window/ServerDialog.h"

class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeView;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::hosting {
struct HostingServices;
}

namespace orvane::ui {
class NoticeQueue;
}

namespace orvane::hosting::window {

class ServerListsModel;

class PellmarWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The hosting manager's notices stay 2.5 s each.
    static constexpr int kNoticeMs = 2500;

    struct Options {
        // Reads the site list; by default through ODBC as the settings say.
        std::function<SiteList()> readSites;
        // The length of a minute of the delayed stop (tests shorten it).
        std::chrono::milliseconds minute = std::chrono::minutes(1);
        // How often the lists look for changes made elsewhere.
        std::chrono::milliseconds followInterval = std::chrono::seconds(1);
    };

    PellmarWindow(const HostingServices& services, ui::MessageBoxes& boxes, Options options,
                  QWidget* parent = nullptr);
    ~PellmarWindow() override;

    QTabWidget* tabs() const { return tabs_; }
    QTreeView* serverList() const { return serverList_; }
    QTreeView* statusList() const { return statusList_; }
    const ServerListsModel& serverRows() const { return *serverRows_; }
    const ServerListsModel& statusRows() const { return *statusRows_; }
    QComboBox* siteSelector() const { return sites_; }
    QMenu* shutdownMenu() const { return shutdownMenu_; }
    ServerDialog* addDialog() const { return addDialog_; }
    ServerDialog* infoDialog() const { return infoDialog_; }
    ui::NoticeQueue& notices() const { return *notices_; }
    QString statusText(int part) const;
    bool delayedStopPending() const { return actions_.shutdownPending(); }

  public slots:
    // Fills both lists from the registry for the selected site.
    void refresh();
    // refresh() when something changed since (a process or the registry).
    void follow();
    void registerServer();
    void showServerInfo();
    void deleteServer();
    void startSelected();
    void stopSelected();
    void startAll();
    void stopNow();
    void stopLater(int minutes);
    void cancelDelayedStop();
    void noticeToAll();
    void noticeToSelected();

  signals:
    // The operator ends the hosting manager (the close box, "종       료(&X)").
    void exitRequested();
    // The operator closes or minimises the window ("창    닫기(&C)").
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildMenus();
    QWidget* buildServerTab();
    QWidget* buildStatusTab();
    void buildStatusBar();
    // The sites of the central table after "전체보기"; a box with the error when unreadable.
    void loadSites();
    QTreeView* makeList(ServerListsModel* model, bool multiSelect);
    void fitColumns(QTreeView* list) const;
    void sortBy(QTreeView* list, int column);

    void addServer();
    void modifyServer();
    void dropDialog(QPointer<ServerDialog>& dialog);
    // The core changed the lists: show them again, keeping the selection on its servers.
    void syncLists();
    std::vector<ConsoleActions::Key> selected(QTreeView* list) const;
    // The notice input dialog; the text, or nothing when cancelled.
    std::optional<QString> askNotice();
    void notify(const QString& text);

    const HostingServices& services_;
    ui::MessageBoxes& boxes_;
    const Options options_;
    QtHostingUi ui_;  // the core's popups and questions, answered by this window
    ServerLists lists_;
    ConsoleActions actions_;

    QTabWidget* tabs_ = nullptr;
    QComboBox* sites_ = nullptr;
    ServerListsModel* serverRows_ = nullptr;
    ServerListsModel* statusRows_ = nullptr;
    QTreeView* serverList_ = nullptr;
    QTreeView* statusList_ = nullptr;
    QMenu* shutdownMenu_ = nullptr;
    QMenu* serverMenu_ = nullptr;
    QLabel* statusIcons_[2] = {nullptr, nullptr};
    QLabel* statusTexts_[2] = {nullptr, nullptr};
    QPointer<ServerDialog> addDialog_;
    QPointer<ServerDialog> infoDialog_;
    std::string infoSite_;  // the site of the server the info dialog shows
    ui::NoticeQueue* notices_ = nullptr;
    // Last: destroyed first, waiting for the job under way, whose result then finds no window.
    QThreadPool supervision_;
};

}  // namespace orvane::hosting::window
