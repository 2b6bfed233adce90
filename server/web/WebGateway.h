#pragma once
// The browser client's gateway: serves the page's files and the WebSocket endpoint of the web
// listener, and makes a browser connection a messenger user like any other. A request of the
// page becomes the messenger text a desktop client would send and runs the same handler
// (MessengerServer::dispatchText); what the handlers send the connection comes back through
// deliver() and leaves as the page's events, numbered per connection. See
// docs/web-protocol.md.
//
// Threads: onPacket and onClose run on the connection's work thread (one at a time per
// connection, so a connection's frame reader needs no lock); deliver runs on any thread and
// takes the connection's own lock, under which events are numbered and queued, so the page
// sees them in the order of their numbers. The table of connections has a lock of its own,
// never held while a handler runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <optional>

#include "server/net/BrowserLink.h"
#include "server/web/Handshake.h"
#include "server/web/WebFraming.h"
#include "server/web/WebSettings.h"

namespace orvane::server {
class MessengerServer;
}

namespace orvane::web {

struct WebRequest;

class WebGateway final : public server::BrowserLink {
  public:
    using Clock = std::chrono::steady_clock;
    // How long a session waits for its page to come back after its connection dropped.
    static constexpr std::chrono::seconds kResumeBound{120};

    // Reads the page's files from the settings' folder (or `defaultFolder`). The server is
    // borrowed and must outlive the gateway's use.
    WebGateway(server::MessengerServer& server, WebSettings settings,
               const std::filesystem::path& defaultFolder);
    WebGateway(const WebGateway&) = delete;
    WebGateway& operator=(const WebGateway&) = delete;

    const net::Framing& framing() const { return framing_; }
    // How many of the page's files were found.
    std::size_t pageFiles() const { return files_.size(); }

    void onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                  std::string_view packet) override;
    void onClose(const std::shared_ptr<net::Connection>& c) override;
    bool deliver(const std::shared_ptr<net::Connection>& c, std::uint64_t generation,
                 std::uint8_t command, std::string_view wireText,
                 net::UndeliveredPtr ifUndelivered) override;

  private:
    struct Link;
    // A logged-in page's session: outlives its connection for the resume bound, so that a page
    // whose connection dropped logs in again with its token alone.
    struct Session {
        std::string user;            // as typed
        std::string password;        // as typed; never logged, dropped with the session
        std::shared_ptr<Link> link;  // the connection serving it now
        std::shared_ptr<net::Connection> connection;
        Clock::time_point expires = Clock::time_point::max();  // while connected: never
        std::int64_t lastSeq = 0;  // the number of the last event sent, once the link ended
    };
    struct File {
        std::string contentType;
        std::string body;
    };

    std::shared_ptr<Link> linkOf(const std::shared_ptr<net::Connection>& c, bool create);
    void onRequestHead(const std::shared_ptr<net::Connection>& c, Link& link,
                       std::string_view head);
    void onFrame(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                 std::string_view frame);
    void onRequest(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                   const WebRequest& request);
    void login(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
               const WebRequest& request);
    void resume(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                const WebRequest& request);
    // Runs the messenger login for the link (after login or resume checked their request).
    void logIn(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
               std::int64_t id, const std::string& user, const std::string& password, bool takeOver,
               std::string token, std::int64_t firstSeq = 0);
    // notice: reads one notice; noticeWrite: writes one (with the notice right).
    void notice(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                const WebRequest& request);
    void noticeWrite(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                     const WebRequest& request);
    void acknowledge(const std::shared_ptr<net::Connection>& c, Link& link,
                     const WebRequest& request);
    void endSession(const std::string& token);
    void memo(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
              const WebRequest& request);
    void presence(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                  const WebRequest& request, bool away);
    // The connection closes with the code after the close frame.
    void fail(const std::shared_ptr<net::Connection>& c, Link& link, std::uint16_t code);

    // Under link.mutex: a reply, or an event numbered next.
    void sendLocked(const std::shared_ptr<net::Connection>& c, Link& link,
                    const nlohmann::json& message, std::uint64_t generation,
                    net::UndeliveredPtr ifUndelivered = {});
    void reply(const std::shared_ptr<net::Connection>& c, Link& link, std::int64_t id,
               nlohmann::json fields);
    void refuse(const std::shared_ptr<net::Connection>& c, Link& link, std::int64_t id,
                std::string_view error, std::string_view text);
    // Under link.mutex: the event for one text during the login's download or after it.
    bool translateLocked(const std::shared_ptr<net::Connection>& c, Link& link,
                         std::uint64_t generation, std::uint8_t command, std::string_view wireText,
                         net::UndeliveredPtr& ifUndelivered, std::string& endSessionLater);
    void loginRefusedLocked(const std::shared_ptr<net::Connection>& c, Link& link,
                            std::string_view wireText);

    server::MessengerServer& server_;
    const WebSettings settings_;
    const OriginRule origins_;
    const WebFraming framing_;
    std::map<std::string, File> files_;  // by path; fixed after construction

    std::mutex sessionsMutex_;
    std::unordered_map<std::string, Session> sessions_;  // by token; guarded by sessionsMutex_

    std::mutex linksMutex_;
    std::unordered_map<const net::Connection*, std::shared_ptr<Link>> links_;  // guarded
};

}  // namespace orvane::web
