#pragma once
// The kinds of listener the messenger server opens, copied onto each connection.

namespace orvane::server {

enum Channel : int {
    kMessengerChannel = 0,   // BASE framing, greeting, pooled, login filter
    kWebGatewayChannel = 1,  // 12-byte header, raw body, no logged-in user
    kBrowserChannel = 2,     // the browser client: HTTP and WebSocket, JSON (BrowserLink)
};

// Ports 1-8999 serve web-gateway connections (0 asks for any free port: messenger).
inline bool isWebGatewayPort(unsigned port) {
    return port != 0 && port <= 8999;
}

}  // namespace orvane::server
