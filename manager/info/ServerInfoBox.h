#pragma once
// The server information box (서버 정보보기): the server's name, this machine's address and the
// port of the server's ServerInfo row, in a message box with an OK button.

#include <QString>

#include <filesystem>
#include <string>

#include "common/db/SiteKey.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class ServerInfoBox {
  public:
    // The Port of the server's ServerInfo row in the database file; 0 when the file is
    // missing, cannot be read or holds no such row. Never creates the file.
    static int storedPort(const std::filesystem::path& databaseFile, const db::SiteKey& site);

    static QString text(const std::string& serverName, const std::string& address, int port);

    // Shows the box (GUI thread).
    static void show(ui::MessageBoxes& boxes, const std::string& serverName,
                     const std::string& address, int port);
};

}  // namespace orvane::manager
