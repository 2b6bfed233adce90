#pragma once
// The texts the servers log for socket errors. Codes are those of Windows Sockets, which the
// log texts were written for; a Linux errno is first mapped to the matching code. Any thread.

#include <string_view>
#include <system_error>

namespace orvane::net {

// The Windows Sockets code that matches a Linux errno; 0 when none does.
int socketErrorCode(int linuxErrno);

// The log text for a Windows Sockets code; "Canot Found Error Message" for any other code.
std::string_view socketErrorText(int wsaCode);

// The log text for an error reported by the socket layer.
std::string_view socketErrorText(const std::error_code& error);

}  // namespace orvane::net
