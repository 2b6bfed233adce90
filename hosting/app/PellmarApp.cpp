/*
 * Runs the hosting manager from start to end on the main thread. It opens the daily log, steps
 * aside when another instance already holds the local-bus window, then builds the shell, the
 * window, the server control, the notices and the delayed stop, and bundles them into
 * HostingServices for the channel. Once the channel listens, the server watch and the settings
 * reload start, and the shell's run() holds the thread until a stop. Teardown stops the reload,
 * closes the window and then the channel, and returns the stop's exit code.
 */
#include "PellmarApp.h"

#include <cstdio>
#include <iostream>

#include "common/CFieldTokenizer.h"
#include "common/DailyLog.h"
#include "common/HostAddress.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/net/SocketErrorText.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "hosting/channel/HostingChannel.h"
#include "hosting/registry/Registry.h"
#include "hosting/supervision/DelayedStop.h"
#include "hosting/supervision/HostedServerControl.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/HostingUi.h"
#include "hosting/supervision/NoticeBoard.h"
#include "hosting/supervision/ServerLauncher.h"
#include "hosting/supervision/ServerWatch.h"

namespace orvane::hosting {

namespace {

// The year takes four digits and month and day two each, so month 3 and day 7 become "0307" after
// the year.
std::string logName(int year, int month, int day) {
    char name[64];
    std::snprintf(name, sizeof name, "Log_Pellward%04d%02d%02d.txt", year, month, day);
    return name;
}

// Items that come back empty are skipped, so "a;;b" gives two peers and an empty setting gives
// none.
std::vector<std::string> splitPeers(const std::string& text) {
    std::vector<std::string> peers;
    FieldReader items(text, ';', FieldLayout::Split);
    while (std::optional<std::string_view> item = items.next()) {
        if (!item->empty()) {
            peers.emplace_back(*item);
        }
    }
    return peers;
}

}  // namespace

PellmarApp::PellmarApp(PellmarOptions options, ShellFactory shell)
    : options_(options), shellFactory_(std::move(shell)) {}

PellmarApp::~PellmarApp() = default;

int PellmarApp::run() {
    DailyLog log(dataFolder() / "Log_Pellward", logName);
    // Pellmar has no display: the journal (or whoever started it) reads standard error.
    log.copyToStderr(true);
    // Nothing has started yet, so a log that cannot be opened ends the program at once with code
    // 1.
    if (!log.open()) {
        std::cerr << texts::kLogFileFailed << "\n";
        return 1;
    }
    auto write = [&log](std::string_view line) { log.write(line); };

    // A second start hands the request for the window to the running instance.
    if (LocalBus::exists(std::string(bus::kPellmarWindow))) {
        // This exits with 0 whether or not the show request was posted; the running instance keeps
        // its own state.
        if (options_.show) {
            LocalBus::post(std::string(bus::kPellmarWindow), std::string(bus::kPellmarShow));
        }
        std::cerr << "Pellmar runs already on this machine.\n";
        return 0;
    }

    // Both shells write through the same daily log as the rest of the program.
    std::unique_ptr<PellmarShell> operatorSide =
        shellFactory_ ? shellFactory_(write) : makeHeadlessShell(write);
    HostingUi& shell = operatorSide->ui();
    // The handler reaches the shell by reference, so the window is reset before operatorSide is
    // destroyed; the exit message asks for exit code 0.
    auto window =
        LocalBusEndpoint::open(std::string(bus::kPellmarWindow), [&](const std::string& message) {
            if (message == bus::kAspServerMServerExit) {
                stop_.request(0);
            } else if (message == bus::kPellmarShow) {
                shell.showManager();
            }
        });
    if (!window) {
        write("The window \"Pellmar\" cannot be opened on the local bus");
        shell.message(texts::kStartFailed);
        log.flush();
        return 1;
    }

    Settings settings("Pellmar");
    // Several hosting machines on one shared database are told apart by this address; a
    // machine whose host name resolves to the wrong one of its addresses names it here.
    const std::string host = settings.getString("Network", "HostAddress", hostAddress());
    const db::DatabaseLocation database = db::DatabaseLocation::configured();
    // Only a missing SQLite file is logged, and start-up goes on; the database is opened later,
    // when a stop or the watch needs it.
    if (database.engine == db::Engine::Sqlite && !std::filesystem::exists(database.file)) {
        write("The database " + database.file.string() +
              " does not exist; create it with Dbmend --create");
    }
    HostedServerControl control(executableFolder(), write);
    NoticeBoard notices(dataFolder(), write);
    // Each delayed stop opens its own database and registry, so no connection is kept between
    // calls; a database error becomes a message instead of escaping the callback.
    DelayedStop delayedStop([&](const std::string& siteID, bool allSites) {
        try {
            db::Database db(database);
            Registry registry(db, host, write);
            int failures = 0;
            if (!control.stopServers(registry, siteID, allSites, &failures)) {
                shell.message(registry.lastError());
            }
        } catch (const db::DbError& e) {
            shell.message(e.description());
        }
    });
    HostingServices services{control, notices, delayedStop, shell, write, host, database};

    // This runs once now and again on every reload; RestartCrashed defaults to 1, which is on.
    auto useLauncher = [&] {
        control.setLauncher(
            chooseServerLauncher(settings.getString("Hosting", "ServerStart"), executableFolder()));
        control.setRestartCrashed(settings.getInt("Hosting", "RestartCrashed", 1) != 0);
        write("Pellmar: servers start as " + std::string(control.launcher()->name()));
    };
    useLauncher();
    HostingChannel channel(services, splitPeers(settings.getString("Network", "AllowPeers")));
    channel.setAllowGroup(settings.getString("Network", "AllowGroup"));
    // On failure the socket error is shown first, then the start-failed message, and the program
    // exits with 1.
    if (std::error_code ec = channel.start(options_.port)) {
        shell.notify(net::socketErrorText(ec));
        shell.message(texts::kStartFailed);
        log.flush();
        return 1;
    }
    write("Pellmar: listening on port " + std::to_string(channel.port()) + ", host address " +
          (host.empty() ? std::string("(none)") : host));
    std::string discovery = settings.getString("Metrics", "DiscoveryFile");
    ServerWatch watch({control, database, host, write,
                       discovery.empty() ? dataFolder() / "prometheus" / "orvane-servers.json"
                                         : std::filesystem::path(discovery)});
    // A reload applies the launcher, peers and group again; the host address and the database stay
    // as they were read at start.
    reload_.start([&] {
        write("Pellmar: re-reading the settings");
        useLauncher();
        channel.setExtraPeers(splitPeers(settings.getString("Network", "AllowPeers")));
        channel.setAllowGroup(settings.getString("Network", "AllowGroup"));
    });
    StopSignal::Stop stop = operatorSide->run(services, stop_, options_.show);
    // The reload is stopped before the channel, so no re-read reaches the channel while it shuts
    // down.
    reload_.stop();
    write(stop.bySignal ? "Pellmar: ended by a signal" : "Pellmar: ended");
    window.reset();
    channel.stop();
    log.flush();
    return stop.exitCode;
}

}  // namespace orvane::hosting
