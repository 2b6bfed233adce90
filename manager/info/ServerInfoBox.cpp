/*
 * Reads the site's stored port from the database without writing to it and formats the server
 * name, address and port into a fixed message. The message is shown through the caller's
 * MessageBoxes.
 */
#include "ServerInfoBox.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/StoredPort.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::manager {

int ServerInfoBox::storedPort(const db::DatabaseLocation& location, const db::SiteKey& site) {
    try {
        // Any DbError, from opening or from reading, becomes port 0; other exceptions are not
        // caught here.
        db::Database database(location, db::Database::Mode::ReadOnly);
        return db::storedPort(database, site);
    } catch (const db::DbError&) {
        return 0;
    }
}

QString ServerInfoBox::text(const std::string& serverName, const std::string& address, int port) {
    // The two strings fill %1 and %2 in one arg() call, then the int fills %3, the lowest
    // placeholder left.
    return QStringLiteral(
               "오르반 서버가 다음과 같이 동작하고 있습니다.\n\n서버 이름 : %1\n서버   IP  : "
               "%2\n대기 포트 : %3")
        .arg(QString::fromStdString(serverName), QString::fromStdString(address))
        .arg(port);
}

void ServerInfoBox::show(ui::MessageBoxes& boxes, const std::string& serverName,
                         const std::string& address, int port) {
    boxes.information(QStringLiteral("조직도 편집기"), text(serverName, address, port));
}

}  // namespace orvane::manager
