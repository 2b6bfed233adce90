#pragma once
// The server's daily log: folder Log_OrvaneServer in the data folder, one file a day named
// "<site>(<server>)_<server name>_Log_<yyyymmdd>.txt", the new day's file opened by the first
// line after midnight.
//
// The file is named after the server name of the server information, which is only known once
// the data layer (which logs) has loaded it: lines written before open() wait in memory.
// setServerName() and open() belong to the main thread at start; the log itself is safe from
// any thread.

#include <memory>
#include <mutex>
#include <string>

#include "common/DailyLog.h"

namespace orvane::server {

class ServerLog {
  public:
    ServerLog(const std::string& siteId, const std::string& serverId);
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // The name in the file names; a "/" in it would make a folder of it and becomes "_".
    void setServerName(const std::string& name);
    bool open() { return log_.open(); }

    DailyLog& log() { return log_; }

  private:
    struct Name {
        std::mutex mutex;
        std::string text;  // guarded by mutex
    };
    std::shared_ptr<Name> name_;
    DailyLog log_;
};

}  // namespace orvane::server
