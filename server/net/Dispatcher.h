#pragma once
// The procedure a work thread runs for every work item: parse the body by its kind, log the
// command, apply the filters (a messenger connection that is not logged in may only log in;
// a web-gateway connection is served for MEMO_MULTICOMMAND and WEB_PUBLICMSG only; a handler
// that needs a body is skipped without one), call the handler the code selects and log the
// end. Close events run the disconnect procedure and release the connection.
//
// Runs on the work threads; it keeps no state of its own between items.

#include <memory>
#include <string_view>

#include "common/net/WorkHandler.h"
#include "server/net/HandlerTable.h"
#include "server/net/WorkItem.h"

namespace orvane::server {

class MessengerServer;

class Dispatcher final : public net::WorkHandler {
  public:
    Dispatcher(MessengerServer& server, const HandlerTable& handlers)
        : server_(server), handlers_(handlers) {}

    void onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& connection,
                  std::string_view packet) override;
    void onClose(net::CSThread& thread,
                 const std::shared_ptr<net::Connection>& connection) override;

    // I/O loop: handles a received packet right there when its handler can (see
    // LoopTextHandler), with the same lines and filters as on a work thread. False when the
    // packet is to be posted as usual; nothing was done then.
    bool handleOnLoop(const std::shared_ptr<net::Connection>& connection,
                      std::string_view packet) const;
    // I/O loop: the packets of one read are handled; what the handlers kept for them is let go.
    static void readHandled();

    // One item: a received packet (body in wire form), a web-gateway packet or an injected
    // item (body ready).
    void dispatch(net::CSThread& thread, const WorkItem& item);

  private:
    friend struct LoopContext;
    void dispatch(net::CSThread& thread, const std::shared_ptr<net::Connection>& connection,
                  const protocol::BASE& header, const std::string_view* body, bool ready,
                  std::string_view packet = {});
    // "Analysis 시작합니다." and, once the body is read, "<code>(<name>) 명령분석전".
    void logCommand(std::uint8_t command) const;
    bool allowed(const std::shared_ptr<net::Connection>& connection, std::uint8_t code) const;
    void callHandler(HandlerContext& context, const HandlerTable::Entry& entry,
                     const std::string_view* body, bool ready, protocol::Record* record);

    MessengerServer& server_;
    const HandlerTable& handlers_;
};

}  // namespace orvane::server
