#include "ConsoleActions.h"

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

std::string siteOf(const std::string& selectorText) {
    return selectorText == texts::kAllSites ? std::string() : selectorText;
}

db::DbDate today() {
    db::DbDate now = db::DbDate::now();
    return db::DbDate::ofDay(now.year, now.month, now.day);
}

}  // namespace

ConsoleActions::ConsoleActions(Services services, ServerLists& lists)
    : services_(std::move(services)), lists_(lists), delayedStop_([this](const std::string&, bool) {
          services_.onWindowThread([this] { stopAll(); });
      }) {}

template <class F>
auto ConsoleActions::withRegistry(F f) {
    owner_.check();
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

bool ConsoleActions::refresh(const std::string& selectorText) {
    return withRegistry([&](Registry& r) {
        auto rows = r.listServers(siteOf(selectorText));
        if (!rows) {
            services_.ui.message(r.lastError());
            return false;
        }
        std::vector<bool> running;
        for (const ServerRecord& row : *rows) {
            running.push_back(services_.control.isServerRunning(row.siteID, row.serverID));
        }
        lists_.fill(*rows, running, db::DbDate::now());
        return true;
    });
}

std::optional<ServerForm> ConsoleActions::prepareAdd() {
    std::optional<int> port = withRegistry([](Registry& r) { return r.nextPort(); });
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
    return withRegistry([&](Registry& r) {
        if (!problem) {
            problem = r.registrationProblem(record, false);
        }
        if (problem) {
            services_.ui.message(problem->message);
            return false;
        }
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
        services_.onWindowThread([this, server] {
            bool deleted = withRegistry([&](Registry& r) {
                return services_.control.deleteServer(r, server.first, server.second);
            });
            if (deleted) {
                lists_.remove(server.first, server.second);
                services_.ui.notify(texts::deleted(server.second));
            }
        });
    });
}

std::string ConsoleActions::label(const Key& server) const {
    for (const StatusListRow& row : lists_.status()) {
        if (row.columns[0] == server.first && row.columns[1] == server.second) {
            return texts::serverLabel(row.columns[1], row.columns[2]);
        }
    }
    return texts::serverLabel(server.second, "");
}

void ConsoleActions::start(const Key& server, bool boxOnFailure) {
    owner_.check();
    HostedServerControl::Started s = services_.control.startServer(server.first, server.second);
    if (s.status < 0) {
        std::string text = texts::startFailed(label(server));
        boxOnFailure ? services_.ui.message(text) : services_.ui.notify(text);
    } else if (s.status == 0) {
        services_.ui.notify(texts::alreadyRunning(label(server)));
    } else {
        lists_.setRunning(server.first, server.second, true, s.pid);
    }
}

void ConsoleActions::startSelected(const std::vector<Key>& servers) {
    for (const Key& k : servers) {
        start(k, false);
    }
}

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
    withRegistry([&](Registry& r) {
        for (const Key& k : servers) {
            int result = services_.control.stopServer(r, k.first, k.second);
            if (result < 0) {
                services_.ui.notify(texts::stopFailed(label(k)));
                continue;
            }
            services_.ui.notify(result > 0 ? texts::stopped(label(k))
                                           : texts::alreadyStopped(label(k)));
            lists_.setRunning(k.first, k.second, false, 0);
        }
        return true;
    });
}

void ConsoleActions::stopAll() {
    std::vector<Key> all;
    for (const StatusListRow& row : lists_.status()) {
        all.emplace_back(row.columns[0], row.columns[1]);
    }
    bool failed = withRegistry([&](Registry& r) {
        bool any = false;
        for (const Key& k : all) {
            if (services_.control.stopServer(r, k.first, k.second) < 0) {
                any = true;
            } else {
                lists_.setRunning(k.first, k.second, false, 0);
            }
        }
        return any;
    });
    if (failed) {
        services_.ui.message(texts::kStopAllFailed);
    }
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
    if (minutes != 1 && minutes != 5 && minutes != 10 && minutes != 20) {
        minutes = 5;
    }
    if (!services_.notices.writeNoticeFile(texts::delayedStopNotice(minutes))) {
        services_.ui.message(texts::kNoticeFileFailed);
    }
    services_.ui.notify(texts::delayedStopPopup(minutes));
    delayedStop_.schedule({}, minutes * minute_, true);
    services_.notices.postNotice();
}

void ConsoleActions::cancelShutdown() {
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
    if (!services_.notices.writeNoticeFile(text)) {
        services_.ui.message(texts::kNoticeFileFailed);
    }
    for (const Key& k : servers) {
        std::string title = serverWindowTitle(k.first, k.second);
        if (services_.control.isServerRunning(k.first, k.second)) {
            services_.notices.postNotice(title);
        }
    }
}

}  // namespace orvane::hosting
