/*
 * Builds the web listener's HTTP answers without touching a socket. answerUpgrade() checks a
 * request for a WebSocket upgrade at /ws and returns one of three things: the 101 response with
 * the computed accept key, a 400, 426 or 403 refusal, or an empty result that leaves the request
 * to the caller. originAllowed() makes the Origin decision. httpResponse() assembles the other
 * responses, each prefixed by the fixed security headers.
 */
#include "Handshake.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>

namespace orvane::web {
namespace {

// The fixed GUID that RFC 6455 appends to the client's key before hashing. It must stay exactly as
// written, or no client accepts the computed Sec-WebSocket-Accept.
constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string base64(const unsigned char* data, int n) {
    // EVP_EncodeBlock writes 4 characters for each started 3 bytes, then a NUL. For the 20-byte
    // SHA-1 digest that is 4*((20+2)/3) = 28 characters in a 29-byte buffer, and resize then drops
    // the NUL.
    std::string out(static_cast<std::size_t>(4 * ((n + 2) / 3)) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, n);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Only the shape is checked, not the decoded bytes. Any key of another length, or with a character
// outside the base64 alphabet, leads to the 400 refusal.
bool validKey(std::string_view key) {
    // 16 random bytes in base64: 22 characters and "==".
    if (key.size() != 24 || key.substr(22) != "==") {
        return false;
    }
    return std::all_of(key.begin(), key.begin() + 22, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/';
    });
}

std::string refuse(int status, std::string_view reason, std::string_view text) {
    return httpResponse(status, reason, "text/plain; charset=utf-8", text);
}

}  // namespace

std::string acceptKey(std::string_view clientKey) {
    // The key as sent plus the GUID is SHA-1 hashed, and the 20-byte digest is base64 encoded into
    // the 28-character accept value.
    std::string joined = std::string(clientKey) + std::string(kGuid);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    return base64(digest, SHA_DIGEST_LENGTH);
}

bool originAllowed(const HttpRequest& request, const OriginRule& rule) {
    std::string_view origin = request.header("origin");
    std::string_view host = request.header("host");
    if (origin.empty()) {
        return false;  // browsers always send it; a page elsewhere must not be let in unseen
    }
    if (!host.empty() && origin == (rule.secure ? "https://" : "http://") + std::string(host)) {
        return true;
    }
    return std::find(rule.allowOrigins.begin(), rule.allowOrigins.end(), origin) !=
           rule.allowOrigins.end();
}

HandshakeResult answerUpgrade(const HttpRequest& request, const OriginRule& rule) {
    HandshakeResult r;
    // The query is cut off, so "/ws?v=1" still counts as the upgrade path. Any other path returns
    // the empty result, meaning "not mine".
    std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    if (path != "/ws") {
        return r;
    }
    // The checks run in the order 400, then 426, then 403. A request with both a bad key and a
    // wrong version therefore gets the 400.
    if (request.method != "GET" || !request.headerHasToken("upgrade", "websocket") ||
        !request.headerHasToken("connection", "upgrade") ||
        !validKey(request.header("sec-websocket-key"))) {
        r.response = refuse(400, "Bad Request", "WebSocket upgrade expected\n");
        return r;
    }
    // The 426 names the only version this code accepts, so the client can retry with it.
    if (request.header("sec-websocket-version") != "13") {
        r.response =
            "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\n"
            "Content-Length: 0\r\n\r\n";
        return r;
    }
    if (!originAllowed(request, rule)) {
        r.response = refuse(403, "Forbidden", "Origin not allowed\n");
        return r;
    }
    r.upgraded = true;
    // Unlike httpResponse(), this response carries neither the security headers nor a
    // Content-Length, since the bytes after it are WebSocket frames.
    r.response =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
        acceptKey(request.header("sec-websocket-key")) + "\r\n\r\n";
    return r;
}

std::string_view securityHeaders() {
    return "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
           "img-src 'self' data:; connect-src 'self'; manifest-src 'self'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "X-Frame-Options: DENY\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Cache-Control: no-store\r\n";
}

std::string httpResponse(int status, std::string_view reason, std::string_view contentType,
                         std::string_view body, bool headOnly) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    out += securityHeaders();
    out += "Content-Type: " + std::string(contentType) + "\r\n";
    // Content-Length is the body's size even when headOnly leaves the body out, as an answer to
    // HEAD needs.
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!headOnly) {
        out.append(body);
    }
    return out;
}

}  // namespace orvane::web
