#pragma once
// The actions that accompany an edit of the organisation chart, shared by the clients'
// commands (GROUPLIST_LOADING, GROUPLIST_UPDATE, CANCEL_UPDATEGROUPMAP) and the shell's window
// messages:
//
//   ASP_SERVER_STARTLOADING    -> startLoading()        broadcast GROUPLIST_LOADING
//   ASP_SERVER_UPDATEGROUPMAP  -> updateGroupMap()      reload the chart and the server
//                                                       information, broadcast GROUPLIST_UPDATE
//   ASP_SERVER_DBWRITEFAIL     -> cancelUpdate()        broadcast CANCEL_UPDATEGROUPMAP
//   UM_SERVERINFO_CHANGED      -> serverInfoChanged()   reload the server information,
//                                                       broadcast GROUPLIST_UPDATE
//
// For the shell: construct one over the same HandlerServices that registerHandlers got (it
// holds nothing but that reference, so any number of instances act alike) and call these from
// the thread that receives the window messages. Every call blocks until its broadcast is
// queued; a reload waits for the store thread. Safe from any thread, concurrently too: reloads
// take the online-user lock, so no login or logout changes presence in the middle of one.
//
// A failed reload logs "조직도 메모리 로딩에 실패하여 종료합니다." and calls
// services.endProgram with that text; the chart is then left as far as it loaded.

#include <string_view>

namespace orvane::server {

struct HandlerServices;

class ChartActions {
  public:
    static constexpr std::string_view kReloadFailedText =
        "조직도 메모리 로딩에 실패하여 종료합니다.";

    explicit ChartActions(HandlerServices& services) : services_(services) {}

    void startLoading();
    // True when the chart was reloaded; false when the program is being ended.
    bool updateGroupMap();
    void cancelUpdate();
    void serverInfoChanged();

  private:
    // LoadServerInfo, then the new chart version and server name into the chart and packets.
    void reloadServerInfo();

    HandlerServices& services_;
};

}  // namespace orvane::server
