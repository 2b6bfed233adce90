#pragma once
// What the buttons and menus of the Pellmar window do, without widgets: refresh, register,
// show and modify, delete, start and stop (selected, all), the shutdown menu with its delays
// and cancel, and notices to all or to the selected servers. Results land in the ServerLists
// the window shows, popups and questions go through HostingUi.
//
// Belongs to the window's thread: every call comes from there. Starting and stopping servers
// waits for their processes (a start until it serves, a stop until it has ended, a systemd
// start for systemctl), so that work runs through `inBackground` and its result comes back
// through `onWindowThread` (the window posts it to its event loop), as does the Pellmar
// window's own delayed stop. Each call opens a database connection of its own for its length.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/OwningThread.h"
#include "common/db/DatabaseLocation.h"
#include "hosting/console/ServerForm.h"
#include "hosting/console/ServerLists.h"
#include "hosting/registry/SiteDirectory.h"
#include "hosting/supervision/DelayedStop.h"

namespace orvane::hosting {

class HostingUi;
class NoticeBoard;
class Registry;
class HostedServerControl;

class ConsoleActions {
  public:
    using Key = std::pair<std::string, std::string>;  // SiteID, ServerID
    struct Services {
        HostedServerControl& control;
        NoticeBoard& notices;
        HostingUi& ui;
        std::function<void(std::string_view)> log;
        std::string hostAddress;
        db::DatabaseLocation database;
        // Runs a task on the window's thread (queued; the window's event loop runs it).
        std::function<void(std::function<void()>)> onWindowThread;
        // Runs a job off the window's thread, one at a time in order; without one, at once.
        std::function<void(std::function<void()>)> inBackground;
    };

    ConsoleActions(Services services, ServerLists& lists);
    ConsoleActions(const ConsoleActions&) = delete;
    ConsoleActions& operator=(const ConsoleActions&) = delete;

    // The site selector: "전체보기", then the sites of the list (only it when the read failed,
    // whose text then goes to a message box).
    std::vector<std::string> siteSelector(const SiteList& sites) const;

    // Fills the lists with the servers of the selector's choice; false (lists left as they
    // were, the error in a message box) on a database error.
    bool refresh(const std::string& selectorText);
    // Takes in what changed in the registry or a server's process since the lists were made
    // (whoever changed it), keeping the rows' order; true when the lists changed. Errors leave
    // the lists as they are, without a box: the next look may succeed.
    bool refreshIfChanged(const std::string& selectorText);

    // The add dialog's first values: 50 users, the next port, the host address, today, one
    // month later. Nothing when no port or host address is known.
    std::optional<ServerForm> prepareAdd();
    // What the register refuses of the dialog's fields (Add: `site` is the selector's text;
    // Info: the server's site): keys registered already, a port another server uses, a
    // record that breaks the register's rules. The window asks before it closes the dialog.
    std::optional<FormProblem> registrationProblem(const ServerForm& form, const std::string& site,
                                                   FormMode mode);
    // The dialog's fields are valid: registers the server under the selected site ("ambrel"
    // for "전체보기") on a fresh next port, with its root group, and lists it. A refusal
    // (registered meanwhile) goes to a message box.
    bool add(const ServerForm& form, const std::string& selectorText);
    // The info dialog's first values for a listed server.
    std::optional<ServerForm> prepareInfo(const Key& server);
    // Refusals as for add.
    bool modify(const ServerForm& form, const std::string& siteID);
    // Asks, then stops the server, deletes its rows and unlists it.
    void remove(const Key& server);

    void startSelected(const std::vector<Key>& servers);
    void stopSelected(const std::vector<Key>& servers);
    void startAll();
    void stopAll();

    // The shutdown pop-up: 0 = "바로 종료" (asks first); 1, 5, 10 or 20 minutes (any other
    // number counts as 5); cancel.
    void shutdown(int minutes);
    void cancelShutdown();
    bool shutdownPending() const { return delayedStop_.pending(); }
    // The length of a minute of the shutdown delays (a test shortens it).
    void setMinuteLength(std::chrono::milliseconds minute) { minute_ = minute; }

    // The notice input dialog's text (at most 200 characters) to every window or to the
    // selected servers.
    void noticeToAll(const std::string& text);
    void noticeToSelected(const std::string& text, const std::vector<Key>& servers);

  private:
    template <class F>
    auto withRegistry(F f);  // on the window's thread
    // A job's registry, off the window's thread: a connection of its own, as every call's.
    template <class F>
    auto inJob(F f);
    // The lists as the registry and the processes say now; nothing on a database error (in
    // `error`).
    std::optional<ServerLists> current(const std::string& selectorText, std::string& error);
    // `job` through inBackground, then `done` on the window's thread.
    void offWindowThread(std::function<void()> job, std::function<void()> done);
    std::string label(const Key& server) const;
    static ServerRecord addRecord(const ServerForm& form, const std::string& selectorText);
    void start(const Key& server, bool boxOnFailure);

    Services services_;
    ServerLists& lists_;
    std::chrono::milliseconds minute_{std::chrono::minutes(1)};
    DelayedStop delayedStop_;
    OwningThread owner_;  // the window's thread; every action that reads the registry checks it
};

}  // namespace orvane::hosting
