#pragma once
// The server's window on the local bus: an endpoint named after the window title, and what each
// message of the hosting manager and outside programs (common/platform/BusMessages.h) does there.
//
//   ASP_SERVER_EXIT            the exit command (asks first)
//   ASP_SERVER_ALLMSG          a MASTER_ALLMSG work item without body
//   ASP_SERVER_STARTLOADING    broadcast GROUPLIST_LOADING
//   ASP_SERVER_UPDATEGROUPMAP  reload chart and server information, broadcast GROUPLIST_UPDATE
//   ASP_SERVER_DBWRITEFAIL     broadcast CANCEL_UPDATEGROUPMAP
//   UM_SERVERINFO_CHANGED      reload the server information, broadcast GROUPLIST_UPDATE
//   ASP_SERVER_ALARMMESSAGE    the alarm text from the shared memory named after the window,
//                              as an ALARM_MESSAGE work item
//
// Queries (the administrator's tool asking for the server's state, or for a change that has a
// result) go to the query function, on the shell thread as well.
//
// Other names are ignored. The endpoint's thread takes each message and hands it to the shell
// thread, where messages are handled one at a time in arrival order; a sender that waits
// (LocalBus::send) is answered once its message has been handled. Destroying this closes the
// window first, so no message arrives after that.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/platform/BusMessages.h"

namespace orvane {
class LocalBusEndpoint;
}

namespace orvane::server {

class ChartActions;
class ExitCommand;
class MessengerServer;
class ShellThread;

class WindowMessages {
  public:
    struct Targets {
        MessengerServer& server;
        ChartActions& chart;
        ExitCommand& exit;
    };

    // Answers one query on the shell thread.
    using Query = std::function<std::string(const std::string& request)>;

    // Everything borrowed must outlive this. nullptr when the window cannot be opened (another
    // live program holds the title, or the runtime folder is unusable).
    static std::unique_ptr<WindowMessages> open(const std::string& title, ShellThread& shell,
                                                Targets targets, Query query = {});
    ~WindowMessages();
    WindowMessages(const WindowMessages&) = delete;
    WindowMessages& operator=(const WindowMessages&) = delete;

    // Shell thread: acts on one message.
    void handle(const std::string& message);

  private:
    WindowMessages(std::string title, ShellThread& shell, Targets targets);
    void takeAlarm();

    const std::string title_;
    ShellThread& shell_;
    Targets targets_;
    std::unique_ptr<LocalBusEndpoint> endpoint_;
};

}  // namespace orvane::server
