#pragma once
// The server information: the server's ServerInfo row as the server holds it in memory (name,
// planned user count, chart version, version and serial texts, listening port), with the
// operations that load and save it.
//
// The values are read by any thread as copies (values()); LoadServerInfo, SaveServerInfo and
// RenameRootGroup do database work and run on the store thread (through DataStore).

#include <mutex>
#include <string>
#include <string_view>

#include "OperationContext.h"
#include "StoreResult.h"
#include "common/db/SiteKey.h"

namespace orvane::data {

struct ServerInfoValues {
    std::string ServerName;
    int UserCount = 0;
    std::string GroupVersion;
    std::string Version = "0731";
    std::string Serial;
    int Port = 9201;
};

class ServerInfo {
  public:
    enum class SaveResult {
        Saved = 1,
        Failed = 0,         // engine error (logged)
        DuplicateRows = -1  // more than one row for the server: nothing written
    };

    // What to show the operator when SaveServerInfo finds duplicate rows.
    static constexpr std::string_view kDuplicateRowsText =
        "서버 정보 테이블에 Invalid 값이 존재합니다.\n관리자에게 문의 바랍니다.";

    ServerInfo(db::SiteKey site, std::string ownAddress)
        : site_(std::move(site)), ownAddress_(std::move(ownAddress)) {}
    ServerInfo(const ServerInfo&) = delete;
    ServerInfo& operator=(const ServerInfo&) = delete;

    const db::SiteKey& site() const { return site_; }
    const std::string& ownAddress() const { return ownAddress_; }

    // A copy of the current values; any thread.
    ServerInfoValues values() const;
    // The port the server now listens on (after the administrator changed it); any thread.
    void setPort(int port);

    // Copies ServerName, UserCount, GroupVersion, Version and Serial from the server's row (the
    // record set's empty values when there is none). An engine error is swallowed: values
    // copied before it stay.
    void LoadServerInfo(const OperationContext& ctx);

    // Writes the values to the server's row (adding it when missing), renames the root group
    // after the server, and adds the root group when the server has no group at all.
    SaveResult SaveServerInfo(const OperationContext& ctx);

    // Sets GroupName of the server's root group ("00"). Done; NotFound when there is no root
    // row; EngineError, logged in the long form.
    static StoreResult RenameRootGroup(const OperationContext& ctx, std::string_view name);

  private:
    const db::SiteKey site_;
    const std::string ownAddress_;
    mutable std::mutex mutex_;
    ServerInfoValues values_;  // guarded by mutex_
};

}  // namespace orvane::data
