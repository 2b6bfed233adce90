#pragma once
// The two lists of the Pellmar window as plain rows of texts: the server list ("서버 정보")
// and the status list ("서버 상태"), kept in step (a server has one row in each), sorted by a
// column's text compared byte by byte with one direction flag per list that flips on every
// sort, and the counts of the status bar. A Qt model shows these rows; it holds no logic of
// its own. Belongs to the window's thread.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/db/DbValue.h"
#include "hosting/protocol/ServerRecord.h"

namespace orvane::hosting {

// Icons of the rows and the status bar (the window's resources carry these numbers).
enum ListIcon {
    ICON_RUNNING = 137,      // status list: the server ran when the row was made
    ICON_VALID = 139,        // server list: validity date not passed
    ICON_EXPIRED = 140,      // server list: validity date passed
    ICON_ATTENTION = 141,    // status bar: something expired or not running
    ICON_ALL_WELL = 142,     // status bar
    ICON_NOT_RUNNING = 143,  // status list
};

struct ServerListRow {
    // 관리Site, 서버ID, 서버명, 사용자수, PORT, 등록일, 유효기한
    std::array<std::string, 7> columns;
    int icon = ICON_VALID;
    bool expired = false;
};

struct StatusListRow {
    // 관리Site, 서버ID, 서버명, PID, 상태
    std::array<std::string, 5> columns;
    int icon = ICON_NOT_RUNNING;
    bool running() const { return columns[4] == "RUN"; }
};

struct ColumnSpec {
    const char* title;
    int width;
};
inline constexpr std::array<ColumnSpec, 7> kServerColumns{{{"관리Site", 120},
                                                           {"서버ID", 60},
                                                           {"서버명", 120},
                                                           {"사용자수", 75},
                                                           {"PORT", 45},
                                                           {"등록일", 75},
                                                           {"유효기한", 75}}};
inline constexpr std::array<ColumnSpec, 5> kStatusColumns{
    {{"관리Site", 120}, {"서버ID", 100}, {"서버명", 120}, {"PID", 60}, {"상태", 90}}};

struct StatusBar {
    std::string listed;   // "등록 서버 : %d"
    std::string running;  // "실행 서버 : %d"
    int listedIcon = ICON_ALL_WELL;
    int runningIcon = ICON_ALL_WELL;
};

class ServerLists {
  public:
    // Empties both lists and fills them from the rows, in their order; `running` tells for
    // each row whether its server runs now.
    void fill(const std::vector<ServerRecord>& rows, const std::vector<bool>& running,
              const db::DbDate& now);
    void append(const ServerRecord& row, bool running, const db::DbDate& now);
    // Rewrites name, user count, port and dates (server list) and the name (status list).
    void rewrite(const ServerRecord& row, const db::DbDate& now);
    void remove(const std::string& siteID, const std::string& serverID);
    // A start or stop: the PID column and the state.
    void setRunning(const std::string& siteID, const std::string& serverID, bool running, int pid);

    // Replaces both lists by those of `other` (the sort directions stay).
    void takeRows(const ServerLists& other);
    // Takes the rows of `other` but keeps the order the operator sees: rows still there keep
    // their places with the new texts, gone ones leave, new ones follow in `other`'s order.
    void mergeRows(const ServerLists& other);
    // Whether both lists hold the same rows as `other`'s, in whatever order.
    bool sameRows(const ServerLists& other) const;

    void sortServers(std::size_t column);
    void sortStatus(std::size_t column);

    const std::vector<ServerListRow>& servers() const { return servers_; }
    const std::vector<StatusListRow>& status() const { return status_; }
    StatusBar statusBar() const;

  private:
    ServerListRow serverRow(const ServerRecord& r, const db::DbDate& now) const;
    std::optional<std::size_t> findServer(const std::string& site, const std::string& id) const;
    std::optional<std::size_t> findStatus(const std::string& site, const std::string& id) const;

    std::vector<ServerListRow> servers_;
    std::vector<StatusListRow> status_;
    bool serversDescending_ = true;  // flipped before each sort: the first sort ascends
    bool statusDescending_ = true;
};

// "%04d-%02d-%02d", empty for an empty date.
std::string listDate(const db::DbDate& date);

}  // namespace orvane::hosting
