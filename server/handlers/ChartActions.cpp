/*
 * Carries out the chart-edit actions. Most only broadcast a bare command. A reload first reloads
 * the chart and server information inside the online-user lock, then tells every client to update.
 */
#include "ChartActions.h"

#include <mutex>
#include <string>

#include "HandlerServices.h"
#include "server/data/DataStore.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"

namespace orvane::server {

void ChartActions::startLoading() {
    services_.server.broadcastJustCommand(protocol::GROUPLIST_LOADING);
}

void ChartActions::cancelUpdate() {
    services_.server.broadcastJustCommand(protocol::CANCEL_UPDATEGROUPMAP);
}

void ChartActions::reloadServerInfo() {
    services_.store.LoadServerInfo(services_.serverInfo);
    data::ServerInfoValues values = services_.serverInfo.values();
    services_.chart.SetVersion(values.GroupVersion);
    if (!values.ServerName.empty()) {
        services_.server.setServerName(values.ServerName);
    }
}

bool ChartActions::updateGroupMap() {
    {
        // Held through the store operation and the info reload so two reloads never interleave;
        // the broadcast waits until the lock is released.
        std::lock_guard online(services_.onlineUsers);
        std::string name = services_.serverInfo.values().ServerName;
        if (name.empty()) {
            // When no server name is stored, the configured name selects the chart to load.
            name = services_.server.config().serverName;
        }
        bool loaded = services_.store.run([&](const data::OperationContext& ctx) {
            // The old chart is released before loading, so a failed load leaves only what loaded.
            services_.chart.ReleaseChart();
            return services_.chart.LoadChart(ctx, name);
        });
        ServerMetrics::instance().chartReload(loaded);
        if (!loaded) {
            services_.server.log(kReloadFailedText);
            // Asks the shell to end the program; no update is broadcast.
            services_.endProgram(kReloadFailedText);
            return false;
        }
        reloadServerInfo();
    }
    services_.server.broadcastJustCommand(protocol::GROUPLIST_UPDATE);
    return true;
}

void ChartActions::serverInfoChanged() {
    reloadServerInfo();
    services_.server.broadcastJustCommand(protocol::GROUPLIST_UPDATE);
}

}  // namespace orvane::server
