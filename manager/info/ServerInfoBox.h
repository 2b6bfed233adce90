#pragma once
// The server information box (서버 정보보기): the server's name, this machine's address and the
// port of the server's ServerInfo row, in a message box with an OK button.

#include <QString>

#include <filesystem>
#include <string>

#include "common/db/DatabaseLocation.h"
#include "common/db/SiteKey.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class ServerInfoBox {
  public:
    // The Port of the server's ServerInfo row in the database; 0 when it is missing, cannot be
    // read or holds no such row. Never creates a database file.
    static int storedPort(const db::DatabaseLocation& database, const db::SiteKey& site);

    static QString text(const std::string& serverName, const std::string& address, int port);

    // Shows the box (GUI thread).
    static void show(ui::MessageBoxes& boxes, const std::string& serverName,
                     const std::string& address, int port);
};

}  // namespace orvane::manager
