#pragma once
// The HTML body of the install-notice mail: the connection data of one member in a framed
// table, the administrator's message above it and the instructions below. Pure functions.
//
// Every value taken from the chart or the machine (server name, address, ID, password) is
// HTML-escaped where it is inserted; the administrator's message goes in unchanged, because
// administrators write HTML there.

#include <string>
#include <string_view>

namespace orvane::manager {

struct InstallMailFacts {
    std::string serverName;
    std::string address;
    std::string port;
    std::string userID;
    std::string password;
    std::string message;  // inserted as it is
    // Where the pictures and the help page lie: the maker's web server, ending in "/".
    std::string webServer;
};

std::string installMailBody(const InstallMailFacts& facts);

// & < > " and ' as character references.
std::string escapeHtml(std::string_view text);

}  // namespace orvane::manager
