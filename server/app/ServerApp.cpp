#include "ServerApp.h"

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "common/HostAddress.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "server/data/DataStore.h"
#include "server/handlers/HandlerServices.h"
#include "server/handlers/Handlers.h"
#include "server/sms/SpoolSmsSender.h"

namespace orvane::server {
namespace {

bool parsePort(const std::string& s, std::uint16_t& port) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        if (used != s.size() || v < 1 || v > 65535) {
            return false;
        }
        port = static_cast<std::uint16_t>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Many clients need many descriptors: take what the hard limit allows.
void raiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--port") {
            o.portGiven = true;
            const std::string* v = value();
            if (v == nullptr || !parsePort(*v, o.port)) {
                error = error.empty() ? "--port needs a number 1-65535" : error;
                return std::nullopt;
            }
        } else if (a == "--user-count") {
            o.userCountGiven = true;
            const std::string* v = value();
            try {
                o.userCount = v ? std::stoi(*v) : 0;
            } catch (const std::exception&) {
                v = nullptr;
            }
            if (v == nullptr) {
                error = "--user-count needs a number";
                return std::nullopt;
            }
        } else if (a == "--server-name") {
            const std::string* v = value();
            if (v == nullptr) {
                return std::nullopt;
            }
            o.serverName = *v;
            o.serverNameGiven = true;
        } else if (!a.empty() && a[0] != '-' && a.find('|') != std::string::npos) {
            std::size_t bar = a.find('|');
            o.siteId = a.substr(0, bar);
            o.serverId = a.substr(bar + 1);
            if (o.siteId.empty() || o.serverId.empty()) {
                error = "the identity is SITE|SERVER";
                return std::nullopt;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    if (o.serverName.empty()) {
        o.serverName = o.serverId;
    }
    return o;
}

std::string ServerOptions::windowTitle() const {
    return siteId + "_OrvaneServer(" + serverId + ")";
}

void ServerApp::createLog() {
    // The file is named after the server name of the server information, which is loaded
    // through the data layer, which logs: lines written before open() wait in memory.
    std::string site = options_.siteId;
    std::string server = options_.serverId;
    logName_ = std::make_shared<std::string>(options_.serverName);
    log_ = std::make_unique<DailyLog>(
        dataFolder() / "Log_OrvaneServer", [site, server, name = logName_](int y, int m, int d) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
            return site + "(" + server + ")_" + *name + "_Log_" + date + ".txt";
        });
}

void ServerApp::notify(const std::string& text) {
    log_->write(text);
    std::cout << text << std::endl;
}

void ServerApp::fail(const std::string& text) {
    if (log_) {
        log_->write(text);
        log_->flush();
    }
    std::cerr << text << std::endl;
}

std::string ServerApp::listenFailureText(const std::error_code& ec) const {
    if (ec == asio::error::address_in_use) {
        return "An attempt has been made to listen on an address in use.";
    }
    return "소켓에러";
}

int ServerApp::run() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    createLog();
    db::SiteKey site{options_.siteId, options_.serverId};
    data::DataStore store(db::Database::defaultFile(), site, *log_);
    data::ServerInfo serverInfo(site, hostAddress());
    store.LoadServerInfo(serverInfo);
    data::ServerInfoValues info = serverInfo.values();

    ServerConfig config;
    config.userCount =
        options_.userCountGiven || info.UserCount <= 0 ? options_.userCount : info.UserCount;
    config.serverName =
        options_.serverNameGiven || info.ServerName.empty() ? options_.serverName : info.ServerName;
    config.net = NetSettings::load(Settings("OrvaneServer"));
    *logName_ = config.serverName;
    if (!log_->open()) {
        fail("Log파일생성에 실패하였습니다.");
        return 1;
    }
    std::uint16_t port = options_.portGiven || info.Port <= 0 || info.Port > 65535
                             ? options_.port
                             : static_cast<std::uint16_t>(info.Port);
    auto logLine = [log = log_.get()](std::string_view line) { log->write(line); };
    MessengerServer server(config, handlers_, logLine);

    SpoolSmsSender sms;
    sms.initialise(config.serverName, 2, dataFolder());
    data::OrgChart chart;
    HandlerServices services{
        .server = server,
        .store = store,
        .chart = chart,
        .serverInfo = serverInfo,
        .sms = sms,
        .siteId = options_.siteId,
        .serverId = options_.serverId,
        .dataFolder = dataFolder(),
        .endProgram = [](std::string_view) { ::kill(::getpid(), SIGTERM); },
        .onlineUsers = {},
    };
    registerHandlers(handlers_, services);

    switch (server.start(port)) {
        case MessengerServer::StartResult::NoWorkThreads:
            fail("서버초기화에 실패하여 프로그램을 종료합니다.");
            return 1;
        case MessengerServer::StartResult::ListenFailed:
            fail(listenFailureText(server.listenError()));
            return 1;
        case MessengerServer::StartResult::Started:
            break;
    }
    notify(config.serverName + "서버가 포트 " + std::to_string(server.port()) +
           "번으로 대기합니다.");
    chart.SetVersion(info.GroupVersion);
    if (!store.LoadChart(chart, config.serverName)) {
        fail(options_.siteId + "_" + options_.serverId + " Server의 조직도 로딩실패");
        server.stop();
        return 1;
    }
    std::cout << options_.windowTitle() << " running; log: " << log_->currentPath().string()
              << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    log_->flush();
    return 0;
}

}  // namespace orvane::server
