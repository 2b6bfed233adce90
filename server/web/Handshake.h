#pragma once
// The answer to one request head on the web listener: the page's files, or the WebSocket
// upgrade (RFC 6455 4.2) when the request asks for it at /ws from an allowed Origin. Socket-free
// and stateless; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "server/web/HttpRequest.h"

namespace orvane::web {

// The Sec-WebSocket-Accept value for a client's key.
std::string acceptKey(std::string_view clientKey);

struct HandshakeResult {
    bool upgraded = false;  // the response switches the connection to WebSocket
    std::string response;   // the whole response (status line, headers and body)
};

struct OriginRule {
    bool secure = false;                    // the page is served over TLS
    std::vector<std::string> allowOrigins;  // [Web] AllowOrigins, besides the page's own
};

// The Origin a browser sends for a page served from this Host.
bool originAllowed(const HttpRequest& request, const OriginRule& rule);

// Answers a WebSocket upgrade at /ws; any other request is left to the file server
// (`upgraded` false and `response` empty). A refused upgrade has its 400/403/426 response.
HandshakeResult answerUpgrade(const HttpRequest& request, const OriginRule& rule);

// The security headers every response of the web listener carries.
std::string_view securityHeaders();

// A complete response with a body.
std::string httpResponse(int status, std::string_view reason, std::string_view contentType,
                         std::string_view body, bool headOnly = false);

}  // namespace orvane::web
