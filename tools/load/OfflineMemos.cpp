/*
 * Logs the senders in and gives each one a burst of identical memos to one user who stays offline.
 * Every burst is written at once, then the site's LeavedMemo row count is polled until it has
 * grown by the total sent or the deadline passes. The rate runs from the first write to the last
 * observed change in the count.
 */
#include "OfflineMemos.h"

#include <thread>

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "server/protocol/CommandTable.h"
#include "tools/ClientTexts.h"

namespace orvane::tools {

// The database is opened on first use and kept. Any DbError, including one while opening, yields
// nothing, as does a count query that returns no row.
std::optional<long long> OfflineMemos::storedMemos() {
    try {
        if (!db_) {
            db_ = std::make_unique<db::Database>(db::DatabaseLocation::configured());
        }
        db::Statement& count =
            db_->prepare("SELECT COUNT(*) FROM LeavedMemo WHERE SiteID = ? AND ServerID = ?");
        count.bind(0, options_.site.siteID);
        count.bind(1, options_.site.serverID);
        return count.step() ? std::optional<long long>(count.columnInt(0)) : std::nullopt;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

int OfflineMemos::run() {
    const auto& users = directory_.users();
    const int senders = userCount(options_.users > 0 ? options_.users : 1000);
    // The users after the senders receive the memos and never log in.
    const int absent = static_cast<int>(users.size()) - senders;
    std::printf("offline memos: %d senders, %d memos each, to users who are not logged in\n",
                senders, options_.memos);
    if (senders < 1 || absent < 1 || !loginAll(senders)) {
        std::fprintf(stderr, "orvane-load: offline memos need more users than senders\n");
        return 1;
    }
    settle();
    std::optional<long long> before = storedMemos();
    if (!before) {
        std::fprintf(stderr, "orvane-load: cannot read LeavedMemo\n");
        return 1;
    }
    std::vector<std::string> bursts;
    for (int i = 0; i < senders; ++i) {
        // Receivers are spread round-robin over the absent users: with 1000 users and 900 senders,
        // sender 250 writes to user 900 + 250 % 100 = 950.
        const LoadUser& to = users[static_cast<std::size_t>(senders + i % absent)];
        MemoFields m{users[static_cast<std::size_t>(i)].userID,
                     "부하시험",
                     to.userID,
                     {},
                     "부재중 메모 부하시험 " + std::to_string(i)};
        std::string packet = LoadLoop::textPacket(protocol::MEMO_COMMAND, ClientTexts::memo(m));
        std::string burst;
        for (int k = 0; k < options_.memos; ++k) {
            burst += packet;
        }
        bursts.push_back(std::move(burst));
    }
    // Computed in long long so that senders times memos is not limited to the range of int.
    const long long total = static_cast<long long>(senders) * options_.memos;

    std::optional<double> cpu0 = probe_.cpuSeconds();
    auto t0 = Clock::now();
    for (int i = 0; i < senders; ++i) {
        loop_.send(*crowd_.connection(i), bursts[static_cast<std::size_t>(i)]);
    }
    long long stored = 0;
    auto lastChange = t0;
    auto until = deadline();
    while (Clock::now() < until) {
        // Keep writing what the sockets did not take at once, and look at the table.
        loop_.runUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(20));
        std::optional<long long> now = storedMemos();
        // The count is taken relative to the baseline. lastChange moves only when the count
        // changes, so idle polling after the last store does not lower the rate.
        if (now && *now - *before != stored) {
            stored = *now - *before;
            lastChange = Clock::now();
        }
        if (stored >= total) {
            break;
        }
    }
    std::optional<double> cpu1 = probe_.cpuSeconds();
    double secs = std::chrono::duration<double>(lastChange - t0).count();

    figure("memos sent / stored", std::to_string(total) + " / " + std::to_string(stored));
    figure("memos stored per second", number(static_cast<double>(stored) / std::max(secs, 1e-9)));
    if (cpu0 && cpu1 && stored > 0) {
        figure("server CPU per memo",
               number((*cpu1 - *cpu0) * 1e6 / static_cast<double>(stored), "%.2f") + " us");
    }
    return stored >= total ? 0 : 1;
}

}  // namespace orvane::tools
