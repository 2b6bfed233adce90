#include "ServerApp.h"

#include <signal.h>
#include <sys/resource.h>

#include <iostream>

#include "ComponentRegistration.h"
#include "ControlRequests.h"
#include "DatabaseVersionCheck.h"
#include "ExitCommand.h"
#include "FirstRun.h"
#include "HeadlessShellUi.h"
#include "MetricsService.h"
#include "ShellCommands.h"
#include "ShellTexts.h"
#include "ShellThread.h"
#include "WindowMessages.h"
#include "common/HostAddress.h"
#include "common/Paths.h"
#include "common/db/Database.h"
#include "common/db/StoredPort.h"
#include "common/platform/HeapReturn.h"
#include "common/platform/InstanceLock.h"
#include "server/data/DataStore.h"
#include "server/data/OnlineReset.h"
#include "server/data/ServerInfo.h"
#include "server/handlers/ChartActions.h"
#include "server/handlers/HandlerServices.h"
#include "server/handlers/Handlers.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {
namespace {

// A server run by hand is the only one of its machine, whatever its identity; hosted servers
// (run by the hosting manager) share the machine, one process per identity.
constexpr const char* kMachineLockName = "Asp_Orvane";

// Many clients need many descriptors: take what the hard limit allows.
void raiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// ServerInfo.Port of the server's row; 0 when there is none or it cannot be read.
int storedPort(data::DataStore& store) {
    return store.run(
        [](const data::OperationContext& ctx) { return db::storedPort(ctx.db, ctx.site); });
}

}  // namespace

ServerApp::ServerApp(ServerOptions options, const ShellFactory& makeShell)
    : options_(std::move(options)),
      log_(options_.siteId, options_.serverId),
      settings_("OrvaneServer"),
      ui_(makeShell ? makeShell(log_.log(), settings_.path())
                    : std::make_unique<HeadlessShellUi>(log_.log(), settings_.path())),
      editor_(*ui_, db::SiteKey{options_.siteId, options_.serverId}, options_.hosted),
      sms_(options_.hosted ? std::filesystem::path("sms") / options_.fileIdentity()
                           : std::filesystem::path("sms")) {
    // Without a display the journal (or whoever started the server) reads standard error.
    log_.log().copyToStderr(!makeShell);
}

ServerApp::~ServerApp() {
    shutDown();
}

int ServerApp::run() {
    signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    for (auto phase :
         {&ServerApp::checkBeforeServing, &ServerApp::startServing, &ServerApp::openWindow}) {
        if (std::optional<int> ended = (this->*phase)()) {
            shutDown();
            if (!failure_.empty()) {
                // Last in the log, where whoever started the server looks for the reason.
                log_.log().write("start-up failed: " + failure_);
                log_.log().flush();
            }
            return *ended;
        }
    }
    std::cout << options_.windowTitle() << " running; log: " << log_.log().currentPath().string()
              << std::endl;

    StopSignal::Stop stop = stop_.wait();
    if (stop.bySignal) {
        // A stop signal is an exit the operator has already confirmed. (A hosted server's
        // editor is shared: EditorLink leaves it open.)
        editor_.close();
    }
    shutDown();
    return stop.exitCode;
}

std::optional<int> ServerApp::checkBeforeServing() {
    if (DatabaseVersionCheck::run(settings_, *ui_) == DatabaseVersionCheck::Result::HandedOver) {
        return 0;
    }
    adminMail_.load();
    db::SiteKey site{options_.siteId, options_.serverId};
    store_ =
        std::make_unique<data::DataStore>(db::DatabaseLocation::configured(), site, log_.log());
    serverInfo_ = std::make_unique<data::ServerInfo>(site, hostAddress());
    store_->LoadServerInfo(*serverInfo_);
    if (!options_.hosted) {
        machineLock_ = InstanceLock::tryAcquire(kMachineLockName);
        if (!machineLock_) {
            return endBeside("another messenger server runs on this machine");
        }
    }
    instanceLock_ = InstanceLock::tryAcquire(options_.windowTitle());
    if (!instanceLock_) {
        return endBeside("a server of this identity runs already");
    }
    if (!ComponentRegistration::run(settings_, *ui_, log_.log())) {
        return fail({});
    }
    return std::nullopt;
}

std::optional<int> ServerApp::startServing() {
    // This is the only process of its identity now (the instance lock): nobody is logged in.
    store_->run([](const data::OperationContext& ctx) { return data::MarkAllMembersOffline(ctx); });
    data::ServerInfoValues info = serverInfo_->values();
    ServerConfig config;
    config.userCount =
        options_.userCountGiven || info.UserCount <= 0 ? options_.userCount : info.UserCount;
    config.serverName = serverName();
    config.net = NetSettings::load(settings_);
    if (!openLog()) {
        return fail(texts::kLogFileFailed);
    }
    int stored = options_.portGiven ? 0 : storedPort(*store_);
    std::uint16_t port =
        stored > 0 && stored <= 65535 ? static_cast<std::uint16_t>(stored) : options_.port;
    DailyLog* log = &log_.log();
    server_ = std::make_unique<MessengerServer>(
        config, handlers_, [log](std::string_view line) { log->write(line); },
        [log](bool starting) { starting ? log->holdLines() : log->releaseLines(); });
    heapReturn_ = std::make_unique<HeapReturn>();

    if (!sms_.initialise(config.serverName, 2, dataFolder())) {
        ui_->message(std::string(texts::kComponentError) + "\n80004005\n" +
                     std::string(texts::kMissing) + "\nSpoolSmsSender\n" +
                     std::string(texts::kMissing));
        return fail({});
    }
    services_ = std::unique_ptr<HandlerServices>(new HandlerServices{
        .server = *server_,
        .store = *store_,
        .chart = chart_,
        .serverInfo = *serverInfo_,
        .sms = sms_,
        .siteId = options_.siteId,
        .serverId = options_.serverId,
        .dataFolder = dataFolder(),
        .endProgram = [this](std::string_view) { stop_.request(1); },
        .onlineUsers = {},
    });
    registerHandlers(handlers_, *services_);

    switch (server_->start(port)) {
        case MessengerServer::StartResult::NoWorkThreads:
            return fail(texts::kServerInitFailed);
        case MessengerServer::StartResult::ListenFailed:
            return fail(texts::listenFailureText(server_->listenError()));
        case MessengerServer::StartResult::Started:
            break;
    }
    ui_->notify(texts::listeningText(config.serverName, server_->port()));
    if (std::optional<int> failed = openWebListener()) {
        return failed;
    }
    chart_.SetVersion(info.GroupVersion);
    if (!store_->LoadChart(chart_, config.serverName)) {
        return fail(options_.siteId + "_" + options_.serverId + " Server의 조직도 로딩실패");
    }
    return std::nullopt;
}

std::optional<int> ServerApp::openWebListener() {
    web::WebSettings settings = web::WebSettings::load(settings_);
    if (options_.webPort) {
        settings.port = *options_.webPort;
    }
    if (settings.port == 0) {
        return std::nullopt;
    }
    web_ = std::make_unique<web::WebGateway>(*server_, settings, executableFolder() / "web");
    std::uint16_t bound = 0;
    if (std::error_code ec = server_->listenBrowser(settings.port, web_->framing(), *web_, bound)) {
        return fail(texts::listenFailureText(ec));
    }
    std::string line = "Web client: http://127.0.0.1:" + std::to_string(bound) + "/";
    if (web_->pageFiles() == 0) {
        line += " (the page's files are missing)";
    }
    log_.log().write(line);
    ui_->notify(line);
    return std::nullopt;
}

std::optional<int> ServerApp::openWindow() {
    chartActions_ = std::make_unique<ChartActions>(*services_);
    shell_ = std::make_unique<ShellThread>();
    exit_ = std::make_unique<ExitCommand>(*ui_, *shell_, editor_, [this] { stop_.request(0); });
    commands_ = std::make_shared<ShellCommands>(ShellCommands::Parts{
        *server_, *store_, *serverInfo_, adminMail_, editor_, *shell_, *exit_, *ui_});
    metrics_ = MetricsService::start(settings_, options_.hosted, *server_, *store_, log_.log());
    control_ = std::make_unique<ControlRequests>(ControlRequests::Parts{
        options_, *server_, *commands_, *serverInfo_, adminMail_, *chartActions_, log_.log(),
        [this] { return metrics_ ? metrics_->port() : std::uint16_t{0}; }});
    window_ =
        WindowMessages::open(options_.windowTitle(), *shell_, {*server_, *chartActions_, *exit_},
                             [control = control_.get()](const std::string& request) {
                                 return control->answer(request);
                             });
    if (!window_) {
        return fail("The window " + options_.windowTitle() + " cannot be opened in " +
                    runtimeFolder().string());
    }
    ui_->serving(commands_);
    // The editor looks for the server's window, so it is shown only once the window is open. A
    // hosted server leaves it to the hosting manager's administrator: fifty servers starting
    // would otherwise bring it up fifty times.
    if (!options_.hosted) {
        FirstRun::run(adminMail_, *ui_, editor_);
    }
    return std::nullopt;
}

std::string ServerApp::serverName() const {
    std::string stored = serverInfo_ ? serverInfo_->values().ServerName : std::string();
    return options_.serverNameGiven || stored.empty() ? options_.serverName : stored;
}

bool ServerApp::openLog() {
    if (!logOpen_) {
        log_.setServerName(serverName());
        logOpen_ = log_.open();
    }
    return logOpen_;
}

int ServerApp::endBeside(std::string_view reason) {
    // Whoever started this process (the hosting manager, a unit) finds the reason in the log.
    openLog();
    log_.log().write(options_.windowTitle() + ": " + std::string(reason) + "; this process ends");
    log_.log().flush();
    return 0;
}

int ServerApp::fail(std::string_view text) {
    // The reason goes to the day's file even when the program ends before serving: the
    // hosting manager reports it from there.
    openLog();
    if (!text.empty()) {
        ui_->message(text);
        failure_ = text;
    }
    log_.log().flush();
    return 1;
}

void ServerApp::shutDown() {
    // run() shuts down before it returns and the destructor again: the second finds nothing
    // left to close, and must not report connections it cannot close.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    // The metrics endpoint and the window close first, so no request starts work while the rest
    // goes; then the shell thread, whose jobs use the engine; then every connection, whose
    // disconnect logs its user out; then the engine, whose handlers use the store. The shell's
    // commands go before all of them.
    if (commands_) {
        commands_->detach();
    }
    metrics_.reset();
    window_.reset();
    if (shell_) {
        shell_->stop();
    }
    if (server_) {
        server_->closeAllConnections();
        server_->stop();
    }
    log_.log().flush();
}

}  // namespace orvane::server
