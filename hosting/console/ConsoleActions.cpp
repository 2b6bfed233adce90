/*
 * Carries out the hosting console's commands on the registry database and the hosted server
 * processes. Slow work such as starting, stopping and deleting runs as a job through
 * offWindowThread. Its result passes through a shared_ptr to a done callback that updates lists_
 * and the ui on the window thread. Each registry use opens its own db::Database and Registry
 * through inJob, so jobs share no connection. Delayed shutdown writes a notice, then arms
 * delayedStop_, whose callback posts stopAll back to the window thread.
 */
#include "ConsoleActions.h"

#include <memory>

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "hosting/registry/Registry.h"
#include "hosting/registry/ServerRules.h"
#include "hosting/supervision/HostedServerControl.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/HostingUi.h"
#include "hosting/supervision/NoticeBoard.h"

namespace orvane::hosting {

namespace {

// The all-sites entry becomes an empty site, which current passes to listServers and addRecord
// replaces with the default site.
std::string siteOf(const std::string& selectorText) {
    return selectorText == texts::kAllSites ? std::string() : selectorText;
}

// This rebuilds the date from year, month and day alone, so the form's start date carries no time
// of day.
db::DbDate today() {
    db::DbDate now = db::DbDate::now();
    return db::DbDate::ofDay(now.year, now.month, now.day);
}

}  // namespace

ConsoleActions::ConsoleActions(Services services, ServerLists& lists)
    : services_(std::move(services)), lists_(lists), delayedStop_([this](const std::string&, bool) {
          // The timer's arguments are ignored. The stop is always queued onto the window thread
          // rather than run from the timer callback.
          services_.onWindowThread([this] { stopAll(); });
      }) {}

template <class F>
auto ConsoleActions::withRegistry(F f) {
    // withRegistry runs owner_.check() first. Background jobs call inJob directly and skip that
    // check.
    owner_.check();
    return inJob(f);
}

template <class F>
auto ConsoleActions::inJob(F f) {
    // A new connection and Registry are made for each call and released when f returns.
    db::Database db(services_.database);
    Registry registry(db, services_.hostAddress, services_.log);
    return f(registry);
}

std::vector<std::string> ConsoleActions::siteSelector(const SiteList& sites) const {
    std::vector<std::string> entries{std::string(texts::kAllSites)};
    if (!sites.ok()) {
        services_.ui.message(sites.error);
        return entries;
    }
    entries.insert(entries.end(), sites.siteIDs.begin(), sites.siteIDs.end());
    return entries;
}

std::optional<ServerLists> ConsoleActions::current(const std::string& selectorText,
                                                   std::string& error) {
    try {
        // A row counts as running when it has a pid or when the control reports it running without
        // one.
        return withRegistry([&](Registry& r) -> std::optional<ServerLists> {
            auto rows = r.listServers(siteOf(selectorText));
            if (!rows) {
                error = r.lastError();
                return std::nullopt;
            }
            std::vector<bool> running;
            for (ServerRecord& row : *rows) {
                row.pid = services_.control.runningPid(row.siteID, row.serverID);
                running.push_back(row.pid > 0 ||
                                  services_.control.isServerRunning(row.siteID, row.serverID));
            }
            ServerLists fresh;
            fresh.fill(*rows, running, db::DbDate::now());
            return fresh;
        });
    } catch (const db::DbError& e) {
        error = e.description();
        return std::nullopt;
    }
}

bool ConsoleActions::refresh(const std::string& selectorText) {
    std::string error;
    std::optional<ServerLists> fresh = current(selectorText, error);
    if (!fresh) {
        services_.ui.message(error);
        return false;
    }
    lists_.takeRows(*fresh);
    return true;
}

bool ConsoleActions::refreshIfChanged(const std::string& selectorText) {
    std::string error;
    std::optional<ServerLists> fresh = current(selectorText, error);
    // A failed read is silent here and reports no change, unlike refresh, which shows the error.
    if (!fresh || fresh->sameRows(lists_)) {
        return false;
    }
    lists_.mergeRows(*fresh);
    return true;
}

void ConsoleActions::offWindowThread(std::function<void()> job, std::function<void()> done) {
    // Without a background runner, the job and then done run at once on the caller's thread.
    if (!services_.inBackground) {
        job();
        done();
        return;
    }
    services_.inBackground([this, job = std::move(job), done = std::move(done)]() mutable {
        job();
        services_.onWindowThread(std::move(done));
    });
}

std::optional<ServerForm> ConsoleActions::prepareAdd() {
    std::optional<int> port = withRegistry([](Registry& r) { return r.nextPort(); });
    // There is no form when the registry gives no port or the host has no address.
    if (!port || services_.hostAddress.empty()) {
        return std::nullopt;
    }
    ServerForm f;
    f.port = *port;
    f.ipAddr = services_.hostAddress;
    f.startDate = today();
    f.endDate = oneMonthLater(f.startDate);
    return f;
}

ServerRecord ConsoleActions::addRecord(const ServerForm& form, const std::string& selectorText) {
    std::string site = siteOf(selectorText);
    return form.toRecord(site.empty() ? std::string(texts::kDefaultSite) : site);
}

std::optional<FormProblem> ConsoleActions::registrationProblem(const ServerForm& form,
                                                               const std::string& site,
                                                               FormMode mode) {
    // The local rules run first, and only a record that passes them is checked against the
    // registry.
    ServerRecord record = mode == FormMode::Add ? addRecord(form, site) : form.toRecord(site);
    if (std::optional<FormProblem> p = rules::checkServerRecord(record)) {
        return p;
    }
    return withRegistry(
        [&](Registry& r) { return r.registrationProblem(record, mode == FormMode::Add); });
}

bool ConsoleActions::add(const ServerForm& form, const std::string& selectorText) {
    ServerRecord record = addRecord(form, selectorText);
    if (std::optional<FormProblem> p = rules::checkServerRecord(record)) {
        services_.ui.message(p->message);
        return false;
    }
    return withRegistry([&](Registry& r) {
        // A fresh next port: the one the dialog showed may be taken by now.
        record.ipAddr = r.hostAddress();
        if (std::optional<std::string> refusal = r.registerServer(record)) {
            services_.ui.message(*refusal);
            return false;
        }
        // The list gets the masked inumber, so the full value is not shown in the list rows.
        record.inumber = rules::maskInumber(record.inumber);
        lists_.append(record, false, db::DbDate::now());
        return true;
    });
}

std::optional<ServerForm> ConsoleActions::prepareInfo(const Key& server) {
    std::optional<ServerRecord> r =
        withRegistry([&](Registry& reg) { return reg.readServer(server.first, server.second); });
    if (!r) {
        return std::nullopt;
    }
    return ServerForm::fromRecord(*r);
}

bool ConsoleActions::modify(const ServerForm& form, const std::string& siteID) {
    ServerRecord record = form.toRecord(siteID);
    std::optional<FormProblem> problem = rules::checkServerRecord(record);
    // A rules problem skips the registry check. Either problem is shown and nothing is written.
    return withRegistry([&](Registry& r) {
        if (!problem) {
            problem = r.registrationProblem(record, false);
        }
        if (problem) {
            services_.ui.message(problem->message);
            return false;
        }
        // A failure in either registry call returns false without a message, and the list is left
        // as it was.
        if (!r.modifyServer(record) ||
            !r.renameRootGroup(record.siteID, record.serverID, record.serverName)) {
            return false;
        }
        lists_.rewrite(record, db::DbDate::now());
        return true;
    });
}

void ConsoleActions::remove(const Key& server) {
    if (server.first.empty() || server.second.empty()) {
        return;
    }
    services_.ui.confirm(texts::askDelete(server.second), [this, server](bool yes) {
        if (!yes) {
            return;
        }
        // deleted starts false, so the list keeps the row unless the job reports success.
        auto deleted = std::make_shared<bool>(false);
        offWindowThread(
            [this, server, deleted] {
                *deleted = inJob([&](Registry& r) {
                    return services_.control.deleteServer(r, server.first, server.second);
                });
            },
            [this, server, deleted] {
                if (*deleted) {
                    lists_.remove(server.first, server.second);
                    services_.ui.notify(texts::deleted(server.second));
                }
            });
    });
}

std::string ConsoleActions::label(const Key& server) const {
    for (const StatusListRow& row : lists_.status()) {
        // columns[0] and columns[1] hold the site and server IDs, and columns[2] is passed along
        // as the label's second part.
        if (row.columns[0] == server.first && row.columns[1] == server.second) {
            return texts::serverLabel(row.columns[1], row.columns[2]);
        }
    }
    return texts::serverLabel(server.second, "");
}

void ConsoleActions::start(const Key& server, bool boxOnFailure) {
    owner_.check();
    auto started = std::make_shared<HostedServerControl::Started>();
    offWindowThread(
        [this, server, started] {
            *started = services_.control.startServer(server.first, server.second);
        },
        [this, server, started, boxOnFailure] {
            const HostedServerControl::Started& s = *started;
            // A negative status is a failure, zero means it was already running, and a positive
            // status means it started, so the row then gets its pid.
            if (s.status < 0) {
                std::string text = texts::startFailed(label(server));
                if (!s.reason.empty()) {
                    text += "\n" + s.reason;
                }
                boxOnFailure ? services_.ui.message(text) : services_.ui.notify(text);
            } else if (s.status == 0) {
                services_.ui.notify(texts::alreadyRunning(label(server)));
            } else {
                lists_.setRunning(server.first, server.second, true, s.pid);
            }
        });
}

void ConsoleActions::startSelected(const std::vector<Key>& servers) {
    for (const Key& k : servers) {
        start(k, false);
    }
}

// The keys are copied before any start so that list changes made by done callbacks cannot disturb
// the loop.
void ConsoleActions::startAll() {
    std::vector<Key> all;
    for (const StatusListRow& row : lists_.status()) {
        all.emplace_back(row.columns[0], row.columns[1]);
    }
    for (const Key& k : all) {
        start(k, true);
    }
}

void ConsoleActions::stopSelected(const std::vector<Key>& servers) {
    // One server at a time, each shown STOP once its process has ended.
    for (const Key& k : servers) {
        // -1 is the preset value. After the job, a negative result means failure, a positive one
        // means stopped, and zero means already stopped.
        auto result = std::make_shared<int>(-1);
        offWindowThread(
            [this, k, result] {
                *result = inJob([&](Registry& r) {
                    return services_.control.stopServer(r, k.first, k.second);
                });
            },
            [this, k, result] {
                if (*result < 0) {
                    services_.ui.notify(texts::stopFailed(label(k)));
                    return;
                }
                services_.ui.notify(*result > 0 ? texts::stopped(label(k))
                                                : texts::alreadyStopped(label(k)));
                lists_.setRunning(k.first, k.second, false, 0);
            });
    }
}

void ConsoleActions::stopAll() {
    std::vector<Key> all;
    for (const StatusListRow& row : lists_.status()) {
        all.emplace_back(row.columns[0], row.columns[1]);
    }
    auto stopped = std::make_shared<std::vector<Key>>();
    auto failed = std::make_shared<bool>(false);
    offWindowThread(
        [this, all, stopped, failed] {
            // A single job and a single registry stop every server in turn. One failure does not
            // stop the rest, and only the stopped servers are marked down.
            inJob([&](Registry& r) {
                for (const Key& k : all) {
                    if (services_.control.stopServer(r, k.first, k.second) < 0) {
                        *failed = true;
                    } else {
                        stopped->push_back(k);
                    }
                }
                return true;
            });
        },
        [this, stopped, failed] {
            for (const Key& k : *stopped) {
                lists_.setRunning(k.first, k.second, false, 0);
            }
            if (*failed) {
                // All failures together produce one message, not one per server.
                services_.ui.message(texts::kStopAllFailed);
            }
        });
}

void ConsoleActions::shutdown(int minutes) {
    if (minutes == 0) {
        services_.ui.confirm(texts::kAskStopNow, [this](bool yes) {
            if (yes) {
                services_.onWindowThread([this] { stopAll(); });
            }
        });
        return;
    }
    // Any other nonzero count becomes 5. For example, 3 minutes is stored as 5, and the delay
    // becomes 5 * minute_.
    if (minutes != 1 && minutes != 5 && minutes != 10 && minutes != 20) {
        minutes = 5;
    }
    // A failed notice write is reported, but the stop is still scheduled and announced.
    if (!services_.notices.writeNoticeFile(texts::delayedStopNotice(minutes))) {
        services_.ui.message(texts::kNoticeFileFailed);
    }
    services_.ui.notify(texts::delayedStopPopup(minutes));
    delayedStop_.schedule({}, minutes * minute_, true);
    services_.notices.postNotice();
}

void ConsoleActions::cancelShutdown() {
    // cancel reports whether a delayed stop was pending, and that chooses which text to show.
    services_.ui.notify(delayedStop_.cancel() ? texts::kDelayedStopCancelled
                                              : texts::kNoDelayedStop);
}

void ConsoleActions::noticeToAll(const std::string& text) {
    if (!services_.notices.writeNoticeFile(text)) {
        services_.ui.message(texts::kNoticeFileFailed);
        return;
    }
    services_.notices.postNotice();
}

void ConsoleActions::noticeToSelected(const std::string& text, const std::vector<Key>& servers) {
    // Unlike noticeToAll, a failed write is reported and the notice is still posted.
    if (!services_.notices.writeNoticeFile(text)) {
        services_.ui.message(texts::kNoticeFileFailed);
    }
    for (const Key& k : servers) {
        // Posting is by window title and only to servers that are running now.
        std::string title = serverWindowTitle(k.first, k.second);
        if (services_.control.isServerRunning(k.first, k.second)) {
            services_.notices.postNotice(title);
        }
    }
}

}  // namespace orvane::hosting
