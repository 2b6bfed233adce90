#pragma once
// The messenger server program: start-up, serving, and the orderly shutdown.
//
// Start-up, on the main thread: the database layout check (hand-over to Dbmend), the
// administrator mail account, the server information, the instance locks (one process per
// identity; a server run by hand is also the only one of its machine), the component registration,
// the day's log, the engine sized from UserCount and its listener, the organisation chart, the
// window on the local bus, the first-run rule. Then the main thread waits for the end: SIGTERM or
// SIGINT, the exit command, or a fault the server cannot serve on (a failed chart reload).
//
// Threads while serving: the engine's I/O, work and send threads; the store thread (every
// database operation); the log's flusher; the local-bus thread, which hands each window message
// and each query of the administrator's tool to the shell thread, where it is handled; the
// metrics endpoint's thread, when one is set; the thread that hands free heap memory back. The
// shell's user-facing side (ShellUi) never blocks any of them. Headless, "the main thread" is the
// process's main thread; on the desktop it is a thread of its own beside the GUI thread
// (server/desktop).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "EditorLink.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "common/AdminMailAccount.h"
#include "common/Settings.h"
#include "common/platform/StopSignal.h"
#include "server/data/OrgChart.h"
#include "server/net/HandlerTable.h"
#include "server/sms/SpoolSmsSender.h"
#include "server/web/WebGateway.h"

namespace orvane {
class HeapReturn;
class InstanceLock;
}  // namespace orvane
namespace orvane::data {
class DataStore;
class ServerInfo;
}  // namespace orvane::data

namespace orvane::server {

class ChartActions;
class ControlRequests;
class ExitCommand;
class MessengerServer;
class MetricsService;
class ShellThread;
class ShellUi;
class WindowMessages;
struct HandlerServices;

class ShellCommands;

class ServerApp {
  public:
    // Makes the shell the operator sees, given the log and the settings file; the default is
    // the headless shell.
    using ShellFactory = std::function<std::unique_ptr<ShellUi>(
        DailyLog& log, const std::filesystem::path& settingsFile)>;

    explicit ServerApp(ServerOptions options, const ShellFactory& makeShell = {});
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Runs the program on the calling thread; the process exit code. Construct the app on the
    // process's main thread before starting any other thread.
    int run();
    // Asks run() to end with this exit code, as the exit command does once confirmed; from any
    // thread (a desktop shell whose event loop ends first).
    void requestStop(int exitCode) { stop_.request(exitCode); }

  private:
    // Each phase returns the exit code when the program ends there.
    std::optional<int> checkBeforeServing();
    std::optional<int> startServing();
    // The browser client's listener, when [Web] Port asks for one; its address is shown.
    std::optional<int> openWebListener();
    std::optional<int> openWindow();
    // The message box before the program ends, with the log written out.
    int fail(std::string_view text);
    // Another process holds a lock this one needs: a log line, and the program ends (0).
    int endBeside(std::string_view reason);
    // The name of the log file: the command line's, else the server information's.
    std::string serverName() const;
    // Opens the day's log once; later calls answer whether it opened.
    bool openLog();
    void shutDown();

    const ServerOptions options_;
    StopSignal stop_;  // first: blocks the stop signals before any thread starts
    ServerLog log_;
    Settings settings_;
    std::unique_ptr<ShellUi> ui_;
    EditorLink editor_;
    AdminMailAccount adminMail_;
    std::unique_ptr<data::DataStore> store_;
    std::unique_ptr<data::ServerInfo> serverInfo_;
    std::unique_ptr<InstanceLock> machineLock_;   // run by hand only
    std::unique_ptr<InstanceLock> instanceLock_;  // the identity's
    bool logOpen_ = false;
    std::string failure_;  // why start-up ended, once it has
    bool shutDown_ = false;
    HandlerTable handlers_;
    SpoolSmsSender sms_;
    data::OrgChart chart_;
    // The browser client's gateway (none unless [Web] Port is set); outlives the engine.
    std::unique_ptr<web::WebGateway> web_;
    std::unique_ptr<MessengerServer> server_;
    std::unique_ptr<HeapReturn> heapReturn_;  // gives back what the bursts of serving left free
    std::unique_ptr<HandlerServices> services_;
    std::unique_ptr<ChartActions> chartActions_;
    std::unique_ptr<ShellThread> shell_;
    std::unique_ptr<ExitCommand> exit_;
    std::shared_ptr<ShellCommands> commands_;
    std::unique_ptr<ControlRequests> control_;
    std::unique_ptr<WindowMessages> window_;
    std::unique_ptr<MetricsService> metrics_;  // none unless [Metrics] Port is set
};

}  // namespace orvane::server
