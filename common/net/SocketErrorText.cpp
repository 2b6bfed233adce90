/*
 * Turns socket errors into message text in two steps: an errno is mapped to a wsaCode through one
 * fixed table, and that code is then looked up in a table of messages. The error_code overload
 * chooses the path by category. Resolver (netdb) errors go straight to codes 11001 to 11004,
 * system and generic errors go through the errno table, and any other category gets the fallback
 * text. Both lookups are linear scans that return the first match.
 */
#include "SocketErrorText.h"

#include <netdb.h>
#include <asio/error.hpp>
#include <cerrno>

namespace orvane::net {
namespace {

struct ErrnoCode {
    int linuxErrno;
    int wsaCode;
};

// Two entries share a code: EPIPE gives the same code as ESHUTDOWN, and ENFILE the same as EMFILE,
// so each pair yields the same text. An errno missing from this table falls through to 0.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},        {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},          {EAGAIN, 10035},
    {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},       {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},    {EPIPE, 10058},
    {ENFILE, 10024},       {ETIMEDOUT, 10060},
};

struct CodeText {
    int code;
    std::string_view text;
};

// Some codes here, such as 10067 or 10091, have no errno in kErrnoCodes and no netdb case. They
// are reached only when a caller passes the code directly.
constexpr CodeText kTexts[] = {
    {10004, "Interrupted function call."},
    {10013, "Permission denied. "},
    {10014, "Bad address."},
    {10022, "The socket has not been bound with Bind or is already connected."},
    {10024, "No more file descriptors are available."},
    {10035, "Resource temporarily unavailable. "},
    {10036, "Socket이 Blocking되었습니다."},
    {10037, "Operation already in progress. "},
    {10038, "The descriptor is not a socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket. "},
    {10042, "Bad protocol option. "},
    {10043, "Protocol not supported. "},
    {10044, "Socket type not supported. "},
    {10045, "The referenced socket is not of a type that supports the Listen operation. "},
    {10046, "Protocol family not supported. "},
    {10047, "Address family not supported by protocol family. "},
    {10048, "이미 대기중인 Socket이 있습니다."},
    {10049, "Cannot assign requested address. "},
    {10050, "The network subsystem이 실패하여 Windows Socket이 실행되지 않습니다."},
    {10051, "Network is unreachable. "},
    {10052, "Network dropped connection on reset. "},
    {10053, "Software caused connection abort. "},
    {10054, "Connection reset by peer. "},
    {10055, "유용한 Buffer Space가 없습니다."},
    {10056, "이미 연결되어 있는 Socket입니다."},
    {10057, "Socket is not connected. "},
    {10058, "Cannot send after socket shutdown. "},
    {10061, "Connection refused. "},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable. "},
    {10092, "WINSOCK.DLL version out of range. "},
    {10093, "Socket API를 사용하기 전에 초기화 함수를 사용해야 합니다."},
    {10101, "Graceful shutdown in progress. "},
    {11001, "Host not found. "},
    {11002, "Non-authoritative host not found. "},
    {11003, "This is a non-recoverable error. "},
    {11004, "Valid name, no data record of requested type. "},
};

// Returned for any code absent from kTexts, including the 0 that socketErrorCode gives for an
// unmapped errno.
constexpr std::string_view kUnknown = "Canot Found Error Message";

}  // namespace

// Linear search; for example, EINTR yields 10004.
int socketErrorCode(int linuxErrno) {
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.linuxErrno == linuxErrno) {
            return e.wsaCode;
        }
    }
    // 0 is not a key in kTexts, so passing this result to socketErrorText ends at kUnknown.
    return 0;
}

std::string_view socketErrorText(int wsaCode) {
    for (const CodeText& t : kTexts) {
        if (t.code == wsaCode) {
            return t.text;
        }
    }
    return kUnknown;
}

std::string_view socketErrorText(const std::error_code& error) {
    // The netdb values are resolver results, not errno values, so they are mapped here instead of
    // going through kErrnoCodes.
    if (error.category() == asio::error::get_netdb_category()) {
        switch (error.value()) {
            case HOST_NOT_FOUND:
                return socketErrorText(11001);
            case TRY_AGAIN:
                return socketErrorText(11002);
            case NO_RECOVERY:
                return socketErrorText(11003);
            case NO_DATA:
                return socketErrorText(11004);
            default:
                return kUnknown;
        }
    }
    // Both system categories and the generic one carry errno values on this platform, so the chain
    // goes errno, then code, then text. For example, ECONNRESET becomes 10054, which gives
    // "Connection reset by peer. ".
    if (error.category() == std::system_category() ||
        error.category() == asio::error::get_system_category() ||
        error.category() == std::generic_category()) {
        return socketErrorText(socketErrorCode(error.value()));
    }
    return kUnknown;
}

}  // namespace orvane::net
