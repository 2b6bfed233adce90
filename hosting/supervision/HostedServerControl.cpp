/*
 * Tracks every server it launches or asks about in one map keyed "SITE|SERVER", guarded by one
 * mutex that it shares with the ChildWatch thread. A start launches the server, records the entry
 * with starting set, adds the child to the watch, polls the local bus for the window and then
 * settles the entry. A stop marks the entry stopping before posting the exit message. The watch's
 * thread reports each end to childEnded, which either forgets the entry or schedules restart on
 * that same thread after a doubling back-off; the starting and stopping flags decide whether an
 * end counts as a crash.
 */
#include "HostedServerControl.h"

#include <signal.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "common/NumberText.h"
#include "common/Paths.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessHandle.h"
#include "hosting/registry/ServerRules.h"
#include "hosting/supervision/ChildWatch.h"
#include "hosting/supervision/ServerLogTail.h"

namespace orvane::hosting {
namespace {

using namespace std::chrono_literals;

// Granularity of every polling loop here: each check of the bus is followed by a wait of at most
// this long.
constexpr auto kPollStep = 50ms;
// A crash this long after its start is a new one, not one of a row.
constexpr auto kQuickCrash = 60s;
// With this limit, the sixth quick crash in a row is the one that ends the retries.
constexpr int kMostQuickCrashes = 5;

std::string keyOf(const std::string& siteID, const std::string& serverID) {
    return siteID + "|" + serverID;
}

std::string nameOf(const std::string& key) {
    return "OrvaneServer(" + key + ")";
}

// The number of the "<name>=N" line of the server's STATUS answer; 0 without one.
int askStatusNumber(const std::string& title, const std::string& name) {
    // Waits up to 5 s for the answer; no answer reads as 0.
    std::optional<std::string> answer = LocalBus::query(title, "STATUS", 5s);
    if (!answer) {
        return 0;
    }
    // The leading newline anchors the match at a line start, so "pid" cannot match the tail of
    // another name; it also means a field on the answer's very first line is not found.
    const std::string field = "\n" + name + "=";
    std::size_t at = answer->find(field);
    if (at == std::string::npos) {
        return 0;
    }
    at += field.size();
    // With no newline after the value, npos minus at still reaches past the end, so substr takes
    // the rest. Example: "...\npid=4711\nmetrics_port=9100" with name "pid" gives "4711".
    std::string text = answer->substr(at, answer->find('\n', at) - at);
    int value = 0;
    // A value outside 1..INT32_MAX, or text parseNumber refuses, gives 0, which callers read as no
    // answer.
    return parseNumber(text, 1, INT32_MAX, value) ? value : 0;
}

// Polls `done` every kPollStep until it holds or `bound` has passed; `done` is checked before the
// deadline test, so a condition that is already true returns at once, even with a zero bound.
template <class F>
bool waitFor(F done, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

}  // namespace

// The window name by which this code finds a server on the local bus: siteID "a" and serverID "7"
// give "a_OrvaneServer(7)".
std::string serverWindowTitle(std::string_view siteID, std::string_view serverID) {
    return std::string(siteID) + "_OrvaneServer(" + std::string(serverID) + ")";
}

// The watch's callback captures `this`; children_ is initialised last, so every member that the
// callback touches already exists.
HostedServerControl::HostedServerControl(std::filesystem::path programFolder, LogFn log,
                                         Bounds bounds)
    : log_(std::move(log)),
      bounds_(bounds),
      launcher_(makeProcessLauncher(std::move(programFolder))),
      children_(std::make_unique<ChildWatch>(
          [this](pid_t pid, int status) { childEnded(static_cast<int>(pid), status); })) {}

HostedServerControl::~HostedServerControl() {
    children_.reset();  // first: its thread calls into the members
}

// Swaps the launcher for later launches; a launch already under way keeps the shared_ptr it copied
// through launcher().
void HostedServerControl::setLauncher(std::shared_ptr<const ServerLauncher> launcher) {
    std::lock_guard lock(mutex_);
    launcher_ = std::move(launcher);
}

std::shared_ptr<const ServerLauncher> HostedServerControl::launcher() const {
    std::lock_guard lock(mutex_);
    return launcher_;
}

void HostedServerControl::setRestartCrashed(bool on) {
    std::lock_guard lock(mutex_);
    restartCrashed_ = on;
}

ServerLauncher::Launched HostedServerControl::launch(const std::string& siteID,
                                                     const std::string& serverID, bool starting) {
    // Runs the launcher outside the mutex, through a copied shared_ptr, so a slow start blocks
    // neither other calls nor the watch's thread.
    ServerLauncher::Launched launched = launcher()->start(siteID, serverID);
    if (!launched.started) {
        return launched;
    }
    {
        std::lock_guard lock(mutex_);
        // operator[] reuses an existing entry, so crashes survives a relaunch while pid, flags and
        // start time are reset.
        Tracked& t = tracked_[keyOf(siteID, serverID)];
        t.pid = launched.pid;
        t.child = launched.child;
        t.starting = starting;
        t.stopping = false;
        t.started = std::chrono::steady_clock::now();
    }
    // Added after it is tracked, so its end (however soon) finds it.
    if (launched.child) {
        children_->add(launched.pid);
    }
    return launched;
}

HostedServerControl::Started HostedServerControl::startServer(const std::string& siteID,
                                                              const std::string& serverID) {
    // A row written before keys were checked may hold a '|' or control byte: its identity
    // could be another server's, so it is listed but never started.
    if (!rules::validKey(siteID) || !rules::validKey(serverID)) {
        // (The keys themselves stay out of the log: they may hold escape sequences.)
        log_("A server whose SiteID or ServerID holds '|', '/' or control bytes is not started");
        return {-1, 0, "its SiteID or ServerID holds '|', '/' or control bytes"};
    }
    // An identity already on the bus reports 0 without launching, whoever started it.
    if (isServerRunning(siteID, serverID)) {
        return {0, 0, {}};
    }
    ServerLauncher::Launched launched = launch(siteID, serverID, true);
    if (!launched.started) {
        log_(nameOf(keyOf(siteID, serverID)) + " could not be started: " + launched.error);
        return {-1, 0, launched.error};
    }
    // The wait runs unlocked; childEnded may reap the child meanwhile, and settle then accounts
    // for that.
    Started result = waitServing(siteID, serverID, launched.pid);
    settle(keyOf(siteID, serverID), launched.pid, result);
    return result;
}

// The pid check keeps an older start's result from settling a newer launch of the same key. On
// success only starting is cleared, so a later failing end counts as a crash.
void HostedServerControl::settle(const Key& key, int pid, const Started& result) {
    std::lock_guard lock(mutex_);
    auto it = tracked_.find(key);
    if (it != tracked_.end() && it->second.pid == pid) {
        it->second.starting = false;
        // A failed child stays until it is reaped; its end is no crash then (it is reported).
        if (result.status < 0 && !it->second.child) {
            tracked_.erase(it);
        } else if (result.status < 0) {
            it->second.stopping = true;
        }
    }
}

HostedServerControl::Started HostedServerControl::waitServing(const std::string& siteID,
                                                              const std::string& serverID,
                                                              int pid) {
    const std::string title = serverWindowTitle(siteID, serverID);
    const std::string name = nameOf(keyOf(siteID, serverID));
    // The handle lets each poll block for up to kPollStep on the process ending; when it cannot be
    // opened, the loop sleeps instead and relies on the bus check and the deadline alone.
    std::optional<ProcessHandle> process = ProcessHandle::open(pid);
    auto deadline = std::chrono::steady_clock::now() + bounds_.serve;
    while (std::chrono::steady_clock::now() < deadline) {
        if (LocalBus::exists(title)) {
            return {1, pid, {}};
        }
        bool ended = process ? process->waitEnded(kPollStep) : false;
        if (!process) {
            std::this_thread::sleep_for(kPollStep);
        }
        if (ended) {
            // Checked again because the window may have come up between the last poll and this
            // end.
            if (LocalBus::exists(title)) {
                return {0, 0, {}};  // another process of the identity serves
            }
            // The server's last log line gives the reason; when it is empty, a fixed text is used
            // instead.
            std::string reason = lastServerLogLine(dataFolder(), siteID, serverID);
            if (reason.empty()) {
                reason = "it ended before serving";
            }
            log_(name + " ended before serving: " + reason);
            return {-1, 0, reason};
        }
    }
    // Whole seconds, truncated: a 2500 ms bound reads "2 s".
    std::string reason =
        "it does not serve within " + std::to_string(bounds_.serve.count() / 1000) + " s";
    log_(name + ": " + reason);
    return {-1, 0, reason};
}

int HostedServerControl::runningPid(const std::string& siteID, const std::string& serverID) {
    const std::string title = serverWindowTitle(siteID, serverID);
    // No window means not running, whatever is tracked.
    if (!LocalBus::exists(title)) {
        return 0;
    }
    {
        std::lock_guard lock(mutex_);
        auto it = tracked_.find(keyOf(siteID, serverID));
        // A child is reaped (and forgotten) as it ends; any other process may have been
        // replaced meanwhile (systemd restarts its units).
        if (it != tracked_.end() && it->second.pid > 0 &&
            (it->second.child || ::kill(it->second.pid, 0) == 0)) {
            return it->second.pid;
        }
    }
    // Started by someone else (an earlier Pellmar, by hand): the server says who it is.
    int pid = askStatusNumber(title, "pid");
    // An answered pid is kept for later stops, but never over a child's pid, whose entry the watch
    // still needs in order to match that child's end.
    if (pid > 0) {
        std::lock_guard lock(mutex_);
        Tracked& t = tracked_[keyOf(siteID, serverID)];
        if (!t.child) {
            t.pid = pid;
        }
    }
    return pid;
}

int HostedServerControl::metricsPort(const std::string& siteID, const std::string& serverID) const {
    return askStatusNumber(serverWindowTitle(siteID, serverID), "metrics_port");
}

int HostedServerControl::stopServer(Registry& registry, const std::string& siteID,
                                    const std::string& serverID) {
    const std::string title = serverWindowTitle(siteID, serverID);
    const Key key = keyOf(siteID, serverID);
    // Not on the bus: the stored PID is cleared and the entry dropped without sending anything,
    // and the answer is 0.
    if (!LocalBus::exists(title)) {
        registry.clearPid(siteID, serverID);
        forget(key);
        return 0;
    }
    int pid = runningPid(siteID, serverID);
    // The handle is opened before the exit message, so the wait follows this very process and not
    // a later one.
    std::optional<ProcessHandle> process = ProcessHandle::open(pid);
    {
        std::lock_guard lock(mutex_);
        // Marked before the message goes out, so an end that follows at once is not taken for a
        // crash.
        tracked_[key].stopping = true;
    }
    if (!LocalBus::post(title, std::string(bus::kAspServerExit))) {
        std::lock_guard lock(mutex_);
        // Undelivered: the mark is undone, so a later crash of the server, which still runs, is
        // restarted.
        tracked_[key].stopping = false;
        return -1;
    }
    // Without a process handle, the window vanishing from the bus stands in for the process
    // ending.
    bool ended = process ? process->waitEnded(bounds_.stop)
                         : waitFor([&] { return !LocalBus::exists(title); }, bounds_.stop);
    if (!ended) {
        log_(nameOf(key) + " was asked to exit and still runs after " +
             std::to_string(bounds_.stop.count() / 1000) + " s");
        // On timeout, stopping stays set and the stored PID and the entry are kept, so a later end
        // of this process is not restarted.
        return -1;
    }
    registry.clearPid(siteID, serverID);
    forget(key);
    return 1;
}

// childEnded removes the entries kept here when their end arrives; stopping or starting then keeps
// that end from counting as a crash.
void HostedServerControl::forget(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = tracked_.find(key);
    // A child not yet reaped stays until the watch reports its end.
    if (it != tracked_.end() && !it->second.child) {
        tracked_.erase(it);
    }
}

void HostedServerControl::childEnded(int pid, int status) {
    std::string key;
    std::chrono::milliseconds delay{};
    {
        std::lock_guard lock(mutex_);
        // Searched by pid because the map is keyed by name; entries with pid 0, which wait for a
        // restart, never match a real process.
        auto it = std::find_if(tracked_.begin(), tracked_.end(),
                               [pid](const auto& t) { return t.second.pid == pid; });
        if (it == tracked_.end()) {
            return;
        }
        key = it->first;
        Tracked& t = it->second;
        // An end counts as a crash only when it failed and neither a stop nor a waiting start
        // accounts for it.
        const bool crashed = endedInFailure(status) && !t.stopping && !t.starting;
        log_(nameOf(key) + " (process " + std::to_string(pid) + ") ended: " + describeEnd(status));
        // Restarts happen only with the setting on and the launcher named "process"; any other end
        // drops the entry, unless a start is still waiting for it.
        if (!crashed || !restartCrashed_ || launcher_->name() != "process") {
            if (t.starting) {
                t.child = false;  // reaped: the waiting start reports the end and forgets it
            } else {
                tracked_.erase(it);
            }
            return;
        }
        auto now = std::chrono::steady_clock::now();
        // Example with kQuickCrash at 60 s: a crash 10 s after start that follows two quick ones
        // makes 3; a crash 90 s after start resets the count to 1.
        t.crashes = now - t.started < kQuickCrash ? t.crashes + 1 : 1;
        // The sixth quick crash in a row gives up and forgets the server.
        if (t.crashes > kMostQuickCrashes) {
            log_(nameOf(key) + " crashed " + std::to_string(kMostQuickCrashes) +
                 " times in a row soon after its start; it is not restarted again");
            tracked_.erase(it);
            return;
        }
        // pid 0 marks the entry as waiting for its restart; restart relies on this to see that
        // nobody started the server meanwhile.
        t.pid = 0;
        t.child = false;
        // The back-off doubles from firstRestart: with 1 s and a 30 s cap, crashes 1 to 5 wait 1,
        // 2, 4, 8 and 16 s, so the cap is not reached with the default bounds.
        delay = std::min(bounds_.longestRestart, bounds_.firstRestart * (1 << (t.crashes - 1)));
    }
    log_(nameOf(key) + " crashed; restarting in " + std::to_string(delay.count()) + " ms");
    // Splitting at the first '|' recovers both keys because servers whose keys hold '|' are never
    // started.
    std::size_t bar = key.find('|');
    // The task runs later on the watch's own thread, so the relaunch in restart happens there.
    children_->after(delay, [this, site = key.substr(0, bar), server = key.substr(bar + 1)] {
        restart(site, server);
    });
}

void HostedServerControl::restart(const std::string& siteID, const std::string& serverID) {
    const Key key = keyOf(siteID, serverID);
    {
        std::lock_guard lock(mutex_);
        auto it = tracked_.find(key);
        // Stopped, deleted or started by someone else in the meantime: nothing to restart.
        if (it == tracked_.end() || it->second.stopping || it->second.pid != 0) {
            return;
        }
    }
    // A server whose window came up from elsewhere is left alone, and its entry stays as it is.
    if (isServerRunning(siteID, serverID)) {
        return;
    }
    int crashes = 0;
    {
        std::lock_guard lock(mutex_);
        // Read under the lock before the call to launch, which takes the lock itself.
        crashes = tracked_[key].crashes;
    }
    // starting is false: no start waits for it, so an early end of this relaunch is judged a crash
    // and counted.
    ServerLauncher::Launched launched = launch(siteID, serverID, false);
    std::lock_guard lock(mutex_);
    if (!launched.started) {
        log_(nameOf(key) + " could not be restarted: " + launched.error);
        // A failed relaunch forgets the server, and no further retries follow.
        tracked_.erase(key);
        return;
    }
    // Written back after launch, because the entry may have been erased and created again with a
    // zero count between the two locks.
    tracked_[key].crashes = crashes;
    log_(nameOf(key) + " restarted as process " + std::to_string(launched.pid));
}

bool HostedServerControl::isServerRunning(const std::string& siteID,
                                          const std::string& serverID) const {
    return LocalBus::exists(serverWindowTitle(siteID, serverID));
}

bool HostedServerControl::startServers(Registry& registry, const std::string& siteID,
                                       bool allSites) {
    // The rows belong to `rows`, which outlives both loops, so the pointers kept in `launched`
    // stay valid.
    auto rows = registry.openServers(siteID, allSites);
    if (!rows) {
        return false;
    }
    // All are launched first, then waited for: they start side by side, not one after another.
    std::vector<std::pair<const ServerRecord*, int>> launched;
    for (const ServerRecord& r : *rows) {
        if (!rules::validKey(r.siteID) || !rules::validKey(r.serverID)) {
            log_("A server whose SiteID or ServerID holds '|', '/' or control bytes is not started");
            continue;
        }
        if (isServerRunning(r.siteID, r.serverID)) {
            continue;
        }
        ServerLauncher::Launched l = launch(r.siteID, r.serverID, true);
        if (!l.started) {
            log_(nameOf(keyOf(r.siteID, r.serverID)) + " could not be started: " + l.error);
            continue;
        }
        // Only servers that were actually launched are waited for; refused, running and failed
        // ones were handled above.
        launched.emplace_back(&r, l.pid);
    }
    // Each wait starts its own serve deadline when it is reached, so a server that came up
    // meanwhile returns on the first poll.
    for (const auto& [r, pid] : launched) {
        Started result = waitServing(r->siteID, r->serverID, pid);
        settle(keyOf(r->siteID, r->serverID), pid, result);
    }
    return true;
}

bool HostedServerControl::stopServers(Registry& registry, const std::string& siteID, bool allSites,
                                      int* failures) {
    auto rows = registry.openServers(siteID, allSites);
    if (!rows) {
        return false;
    }
    // Every server is tried even after a failure; only -1 counts, so a server that was not running
    // (0) is no failure.
    int failed = 0;
    for (const ServerRecord& r : *rows) {
        if (stopServer(registry, r.siteID, r.serverID) < 0) {
            ++failed;
        }
    }
    if (failures != nullptr) {
        *failures = failed;
    }
    return true;
}

bool HostedServerControl::deleteServer(Registry& registry, const std::string& siteID,
                                       const std::string& serverID) {
    // Its result is ignored: the rows are deleted even when the server could not be stopped.
    stopServer(registry, siteID, serverID);
    return registry.deleteServerRows(siteID, serverID);
}

bool HostedServerControl::tell(const std::string& siteID, const std::string& serverID,
                               std::string_view message) const {
    std::string title = serverWindowTitle(siteID, serverID);
    if (!LocalBus::exists(title)) {
        return false;
    }
    // A message that reached the window but came back unhandled is logged together with the window
    // name.
    bool handled = LocalBus::send(title, std::string(message));
    if (!handled) {
        log_(std::string(message) + " was not handled by " + title);
    }
    return handled;
}

}  // namespace orvane::hosting
