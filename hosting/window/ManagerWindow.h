#pragma once
// The manager window of the hosting manager ("Pellmar"): the server list and the status list on
// two tabs, the site selector, the status bar, the buttons and menus that register, show,
// modify and delete servers, start and stop them (one by one, all at once, now or after some
// minutes) and send notices to their users.
//
// The work is the core's: the registry over this window's own database connection, the server
// control and the notice board of the running program. The window keeps only what it shows and
// the delayed stop the operator chose here, which is its own and independent of one ordered
// over the network.
//
// A QMainWindow on the GUI thread. It borrows the services and the message boxes, which outlive
// it; it owns its dialogs, its notice popup and its database connection.

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "hosting/registry/SiteDirectory.h"
#include "hosting/window/ServerDialog.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace orvane::db {
class Database;
}
namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::hosting {
class Registry;
struct HostingServices;
struct ServerRecord;
}  // namespace orvane::hosting

namespace orvane::hosting::window {

class NoticeQueue;
class ServerRowsModel;

class ManagerWindow : public QMainWindow {
    Q_OBJECT

  public:
    struct Options {
        // Reads the site list; by default through ODBC as the settings say.
        std::function<SiteList()> readSites;
        // The length of a minute of the delayed stop (tests shorten it).
        int minuteMs = 60'000;
    };

    ManagerWindow(const HostingServices& services, ui::MessageBoxes& boxes, Options options,
                  QWidget* parent = nullptr);
    ~ManagerWindow() override;

    QTabWidget* tabs() const { return tabs_; }
    QTreeView* serverList() const { return serverList_; }
    QTreeView* statusList() const { return statusList_; }
    ServerRowsModel& serverRows() const { return *serverRows_; }
    ServerRowsModel& statusRows() const { return *statusRows_; }
    QComboBox* siteSelector() const { return sites_; }
    QMenu* shutdownMenu() const { return shutdownMenu_; }
    ServerDialog* addDialog() const { return addDialog_; }
    ServerDialog* infoDialog() const { return infoDialog_; }
    NoticeQueue& notices() const { return *notices_; }
    QString statusText(int part) const;
    bool delayedStopPending() const { return delayTimer_.isActive(); }

  public slots:
    // Fills both lists from the registry for the selected site.
    void refresh();
    void registerServer();
    void showServerInfo();
    void deleteServer();
    void startSelected();
    void stopSelected();
    void startAll();
    // Stops every server of the status list; a message box when a stop could not be delivered.
    void stopAllListed();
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
    QTreeView* makeList(ServerRowsModel* model, bool multiSelect);
    void fitColumns(QTreeView* list) const;

    void appendServer(const ServerRecord& record, bool running);
    void addServer();
    void modifyServer();
    void dropDialog(QPointer<ServerDialog>& dialog);
    void updateStatusBar();
    // The rows of the status list that are selected, in list order.
    QList<int> selectedStatusRows() const;
    QString label(int statusRow) const;
    void markRunning(int statusRow, int pid);
    void markStopped(int statusRow);
    // The notice input dialog; the text, or nothing when cancelled.
    std::optional<QString> askNotice();
    void notify(const QString& text);
    void warn(const QString& text);

    const HostingServices& services_;
    ui::MessageBoxes& boxes_;
    const Options options_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<Registry> registry_;

    QTabWidget* tabs_ = nullptr;
    QComboBox* sites_ = nullptr;
    ServerRowsModel* serverRows_ = nullptr;
    ServerRowsModel* statusRows_ = nullptr;
    QTreeView* serverList_ = nullptr;
    QTreeView* statusList_ = nullptr;
    QMenu* shutdownMenu_ = nullptr;
    QMenu* serverMenu_ = nullptr;
    QLabel* statusIcons_[2] = {nullptr, nullptr};
    QLabel* statusTexts_[2] = {nullptr, nullptr};
    QPointer<ServerDialog> addDialog_;
    QPointer<ServerDialog> infoDialog_;
    NoticeQueue* notices_ = nullptr;
    QTimer delayTimer_;
};

}  // namespace orvane::hosting::window
