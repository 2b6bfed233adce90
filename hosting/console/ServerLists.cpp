/*
 * Builds and maintains the text rows of the server and status lists from registry records. fill()
 * rebuilds both lists, while append/rewrite/remove/setRunning change single rows, found by the
 * site and server columns. takeRows and mergeRows copy in the rows of a freshly built ServerLists;
 * mergeRows keeps the order on screen, and sameRows tells whether anything differs. Sorting
 * compares column texts as bytes and flips a per-list direction flag on each call.
 */
#include "ServerLists.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace orvane::hosting {

namespace {

// Compares every field down to the second. An end date whose time fields are zero is therefore
// already before any later moment of that same day.
bool before(const db::DbDate& a, const db::DbDate& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// `fresh` in the order of `shown` (new rows last), for rows keyed by site and server.
template <class Row>
std::vector<Row> inShownOrder(const std::vector<Row>& shown, const std::vector<Row>& fresh) {
    auto sameServer = [](const Row& a, const Row& b) {
        return a.columns[0] == b.columns[0] && a.columns[1] == b.columns[1];
    };
    // Quadratic in the row counts. Shown A,B,C with fresh C,D,A gives A,C,D: A and C take their
    // shown places with the fresh texts, B is dropped, and D follows.
    std::vector<Row> merged;
    for (const Row& old : shown) {
        auto it = std::find_if(fresh.begin(), fresh.end(),
                               [&](const Row& r) { return sameServer(r, old); });
        if (it != fresh.end()) {
            merged.push_back(*it);
        }
    }
    for (const Row& row : fresh) {
        if (std::none_of(shown.begin(), shown.end(),
                         [&](const Row& old) { return sameServer(row, old); })) {
            merged.push_back(row);
        }
    }
    return merged;
}

// The flag flips before the sort, so repeated clicks on a column alternate the direction.
// stable_sort keeps the previous order among equal texts. at() throws std::out_of_range for a
// column past the row.
template <class Row>
void sortRows(std::vector<Row>& rows, std::size_t column, bool& descending) {
    descending = !descending;
    bool down = descending;
    std::stable_sort(rows.begin(), rows.end(), [column, down](const Row& a, const Row& b) {
        // Byte by byte, as the texts are stored.
        int c = a.columns.at(column).compare(b.columns.at(column));
        // Numbers are compared as text, so user counts "100" and "50" ascend as "100", "50".
        return down ? c > 0 : c < 0;
    });
}

}  // namespace

std::string listDate(const db::DbDate& date) {
    if (date.empty()) {
        return {};
    }
    char text[16];
    // The buffer has room for the ten characters of a four-digit year date. snprintf truncates
    // rather than overflowing if a field is wider.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

ServerListRow ServerLists::serverRow(const ServerRecord& r, const db::DbDate& now) const {
    ServerListRow row;
    // An empty end date is never expired.
    row.expired = !r.endDate.empty() && before(r.endDate, now);
    row.icon = row.expired ? ICON_EXPIRED : ICON_VALID;
    row.columns = {r.siteID,
                   r.serverID,
                   r.serverName,
                   std::to_string(r.userCount),
                   std::to_string(r.port),
                   listDate(r.startDate),
                   listDate(r.endDate)};
    return row;
}

void ServerLists::fill(const std::vector<ServerRecord>& rows, const std::vector<bool>& running,
                       const db::DbDate& now) {
    servers_.clear();
    status_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row with no `running` entry counts as stopped.
        append(rows[i], i < running.size() && running[i], now);
    }
}

// The sort direction flags are not copied, so the next click keeps the current alternation.
void ServerLists::takeRows(const ServerLists& other) {
    servers_ = other.servers_;
    status_ = other.status_;
}

void ServerLists::mergeRows(const ServerLists& other) {
    servers_ = inShownOrder(servers_, other.servers_);
    status_ = inShownOrder(status_, other.status_);
}

bool ServerLists::sameRows(const ServerLists& other) const {
    auto sorted = [](const auto& rows) {
        std::vector<std::string> keys;
        for (const auto& row : rows) {
            // Each key is the icon number followed by every column, each column preceded by a NUL
            // so that adjacent texts cannot run together. Sorting the keys makes the comparison
            // ignore order but not duplicates. `expired` is left out of the key, but it decides
            // the server icon, which is in it.
            std::string key = std::to_string(row.icon);
            for (const std::string& c : row.columns) {
                key += '\0' + c;
            }
            keys.push_back(std::move(key));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    return sorted(servers_) == sorted(other.servers_) && sorted(status_) == sorted(other.status_);
}

void ServerLists::append(const ServerRecord& r, bool running, const db::DbDate& now) {
    servers_.push_back(serverRow(r, now));
    StatusListRow s;
    // The state text written here is what running() reads. The icon records the state only at the
    // moment the row was built.
    s.columns = {r.siteID, r.serverID, r.serverName, std::to_string(r.pid),
                 running ? "RUN" : "STOP"};
    s.icon = running ? ICON_RUNNING : ICON_NOT_RUNNING;
    status_.push_back(s);
}

void ServerLists::rewrite(const ServerRecord& r, const db::DbDate& now) {
    if (auto i = findServer(r.siteID, r.serverID)) {
        ServerListRow fresh = serverRow(r, now);
        // Columns 0 and 1, site and server, are the row's key and are left untouched. Everything
        // from the name onward is replaced, and the expired flag and icon are recomputed against
        // `now`.
        for (std::size_t c = 2; c < fresh.columns.size(); ++c) {
            servers_[*i].columns[c] = fresh.columns[c];
        }
        servers_[*i].expired = fresh.expired;
        servers_[*i].icon = fresh.icon;
    }
    if (auto i = findStatus(r.siteID, r.serverID)) {
        // The status list changes only its name column. PID and state change through setRunning.
        status_[*i].columns[2] = r.serverName;
    }
}

void ServerLists::remove(const std::string& siteID, const std::string& serverID) {
    if (auto i = findServer(siteID, serverID)) {
        servers_.erase(servers_.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    if (auto i = findStatus(siteID, serverID)) {
        status_.erase(status_.begin() + static_cast<std::ptrdiff_t>(*i));
    }
}

void ServerLists::setRunning(const std::string& siteID, const std::string& serverID, bool running,
                             int pid) {
    if (auto i = findStatus(siteID, serverID)) {
        // The icon is left as append set it. running() and the status bar follow the "RUN"/"STOP"
        // text instead.
        status_[*i].columns[3] = std::to_string(pid);
        status_[*i].columns[4] = running ? "RUN" : "STOP";
    }
}

void ServerLists::sortServers(std::size_t column) {
    sortRows(servers_, column, serversDescending_);
}

void ServerLists::sortStatus(std::size_t column) {
    sortRows(status_, column, statusDescending_);
}

StatusBar ServerLists::statusBar() const {
    std::size_t expired = static_cast<std::size_t>(
        std::count_if(servers_.begin(), servers_.end(), [](const auto& r) { return r.expired; }));
    std::size_t running = static_cast<std::size_t>(
        std::count_if(status_.begin(), status_.end(), [](const auto& r) { return r.running(); }));
    StatusBar bar;
    bar.listed = "등록 서버 : " + std::to_string(servers_.size());
    bar.running = "실행 서버 : " + std::to_string(running);
    bar.listedIcon = expired > 0 ? ICON_ATTENTION : ICON_ALL_WELL;
    // Attention as soon as fewer status rows read "RUN" than there are listed servers. For
    // example, 3 listed with 2 running shows it.
    bar.runningIcon = running < servers_.size() ? ICON_ATTENTION : ICON_ALL_WELL;
    return bar;
}

std::optional<std::size_t> ServerLists::findServer(const std::string& site,
                                                   const std::string& id) const {
    // This is a linear search that returns the first row whose site and server columns match.
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        if (servers_[i].columns[0] == site && servers_[i].columns[1] == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ServerLists::findStatus(const std::string& site,
                                                   const std::string& id) const {
    for (std::size_t i = 0; i < status_.size(); ++i) {
        if (status_[i].columns[0] == site && status_[i].columns[1] == id) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace orvane::hosting
