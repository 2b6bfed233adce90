#pragma once
// The chart load of one connection: LOAD_BEGIN, statements, LOAD_END, all or nothing.
//
// The database shares its write lock with the running messenger servers, which write at every
// login and logout, so a load must never hold it for the length of an administrator's edit
// session. Each statement is therefore checked when it arrives against what the database holds
// now plus what the load has staged before it (reads only, no write lock), and kept; LOAD_END
// applies every staged statement in one short transaction, checking each again, and commits.
// A statement that fails its check fails the load at once, so the client still learns of it
// on that statement; nothing has been written then.
//
// Belongs to the connection's work thread; the database connection is borrowed per call.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/db/Database.h"
#include "common/db/SiteKey.h"
#include "hosting/chart/ChartStatement.h"

namespace orvane::hosting {

class ChartLoad {
  public:
    // A load stages at most this many statements; one more fails it.
    static constexpr std::size_t kMaxStatements = 500000;

    enum class State { None, Open, Failed };

    State state() const { return state_; }
    bool open() const { return state_ != State::None; }
    const db::SiteKey& site() const { return site_; }
    std::size_t staged() const { return statements_.size(); }

    // Starts a new load of the server (dropping whatever was staged).
    void begin(db::SiteKey site);
    // Checks and stages the statement of an open load. The reason when it fails (the load is
    // then failed and its statements are dropped); a failed load skips statements silently.
    std::optional<std::string> stage(ChartStatement statement, db::Database& db);
    // Applies the staged statements and raises the chart version (GroupVersion) of the load's
    // server in one transaction, and commits. The reason when there is no open load, the load
    // failed, or applying or committing failed (then nothing is written, the version stays).
    // The load is closed afterwards either way.
    std::optional<std::string> commit(db::Database& db);
    // Drops the load (a connection closed with it open).
    void abandon();
    // Fails an open load: its statements are dropped and later ones skipped until LOAD_END.
    void markFailed();

    // Runs one statement outside a load: checked and applied in its own short transaction.
    static std::optional<std::string> runAlone(const ChartStatement& statement, db::Database& db);

  private:
    using Key = std::tuple<bool, std::string, std::string, std::string>;
    ChartExists stagedLookup(db::Database& db);

    State state_ = State::None;
    db::SiteKey site_;
    std::vector<ChartStatement> statements_;
    std::map<Key, bool> overlay_;  // what the staged statements add or remove
};

}  // namespace orvane::hosting
