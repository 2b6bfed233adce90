#include "ChartLoad.h"

#include <functional>
#include <set>
#include <tuple>
#include <utility>

#include "common/db/DbError.h"
#include "common/db/Transaction.h"
#include "hosting/registry/Registry.h"

namespace orvane::hosting {

namespace {

// What the statements' servers hold, read once inside the transaction and kept up to date
// as the statements apply: one scan per server instead of one lookup per statement, so the
// write lock is held for the writes and little else.
class Snapshot {
  public:
    Snapshot(db::Database& db, const std::vector<const ChartStatement*>& statements) {
        std::set<std::pair<std::string, std::string>> loaded;
        for (const ChartStatement* s : statements) {
            const db::SiteKey& site = s->site();
            if (loaded.emplace(site.siteID, site.serverID).second) {
                load(db, site, "SELECT UserID FROM Member WHERE SiteID = ? AND ServerID = ?", true);
                load(db, site, "SELECT GroupID FROM GroupTbl WHERE SiteID = ? AND ServerID = ?",
                     false);
            }
        }
    }

    ChartExists exists() const {
        return [this](bool member, const db::SiteKey& site, const std::string& id) {
            return present_.count(Key{member, site.siteID, site.serverID, id}) != 0;
        };
    }
    void note(const ChartStatement& s) {
        s.note(
            [&](bool member, const std::string& id, bool present) {
                Key key{member, s.site().siteID, s.site().serverID, id};
                if (present) {
                    present_.insert(std::move(key));
                } else {
                    present_.erase(key);
                }
            },
            exists());
    }

  private:
    using Key = std::tuple<bool, std::string, std::string, std::string>;

    void load(db::Database& db, const db::SiteKey& site, const char* sql, bool member) {
        db::Statement& st = db.prepare(sql);
        st.bind(0, site.siteID);
        st.bind(1, site.serverID);
        while (st.step()) {
            db::DbValue v = st.column(0);
            if (const auto* id = std::get_if<std::string>(&v)) {
                present_.insert(Key{member, site.siteID, site.serverID, *id});
            }
        }
        st.reset();
    }

    std::set<Key> present_;
};

// Applies statements inside one write transaction: all of them or none. On SQLite the write
// lock is taken once, for the length of the check, the writes and the commit only; on
// PostgreSQL only the rows written are locked, and readers never wait.
// `finish` runs last, in the same transaction; its reason fails it.
std::optional<std::string> applyAll(
    const std::vector<const ChartStatement*>& statements, db::Database& db,
    const std::function<std::optional<std::string>(db::Database&)>& finish = {}) {
    try {
        db::Transaction transaction(db);
        Snapshot snapshot(db, statements);
        ChartExists exists = snapshot.exists();
        for (const ChartStatement* s : statements) {
            if (std::optional<std::string> reason = s->conflict(exists)) {
                return reason;  // rolled back
            }
            snapshot.note(*s);
            s->apply(db);
        }
        if (finish) {
            if (std::optional<std::string> reason = finish(db)) {
                return reason;  // rolled back
            }
        }
        transaction.commit();
        return std::nullopt;
    } catch (const db::DbError& e) {
        return e.description();
    }
}

}  // namespace

void ChartLoad::begin(db::SiteKey site) {
    abandon();
    site_ = std::move(site);
    state_ = State::Open;
}

ChartExists ChartLoad::stagedLookup(db::Database& db) {
    ChartExists stored = databaseLookup(db);
    return [this, stored](bool member, const db::SiteKey& site, const std::string& id) {
        auto it = overlay_.find(Key{member, site.siteID, site.serverID, id});
        return it != overlay_.end() ? it->second : stored(member, site, id);
    };
}

std::optional<std::string> ChartLoad::stage(ChartStatement statement, db::Database& db) {
    if (state_ != State::Open) {
        return std::nullopt;
    }
    if (statements_.size() >= kMaxStatements) {
        markFailed();
        return "the load holds too many statements";
    }
    try {
        ChartExists exists = stagedLookup(db);
        if (std::optional<std::string> reason = statement.conflict(exists)) {
            markFailed();
            return reason;
        }
        const db::SiteKey& site = statement.site();
        statement.note(
            [&](bool member, const std::string& id, bool present) {
                overlay_[Key{member, site.siteID, site.serverID, id}] = present;
            },
            exists);
    } catch (const db::DbError& e) {
        markFailed();
        return e.description();
    }
    statements_.push_back(std::move(statement));
    return std::nullopt;
}

std::optional<std::string> ChartLoad::commit(db::Database& db) {
    if (state_ == State::None) {
        return "LOAD_END without an open load";
    }
    if (state_ == State::Failed) {
        abandon();
        return "LOAD_END of a failed load";
    }
    std::vector<const ChartStatement*> all;
    all.reserve(statements_.size());
    for (const ChartStatement& s : statements_) {
        all.push_back(&s);
    }
    // The chart version rises with the rows it describes: a load is never committed under the
    // old version (a server reloading in between would keep its clients' old chart).
    const db::SiteKey site = site_;
    std::optional<std::string> result = applyAll(all, db, [&site](db::Database& d) {
        Registry registry(d, std::string(), [](std::string_view) {});
        return registry.bumpGroupVersion(site.siteID, site.serverID)
                   ? std::nullopt
                   : std::optional<std::string>("the chart version cannot be raised: " +
                                                registry.lastError());
    });
    abandon();
    return result;
}

void ChartLoad::abandon() {
    state_ = State::None;
    statements_.clear();
    statements_.shrink_to_fit();
    overlay_.clear();
}

void ChartLoad::markFailed() {
    state_ = State::Failed;
    statements_.clear();
    overlay_.clear();
}

std::optional<std::string> ChartLoad::runAlone(const ChartStatement& statement, db::Database& db) {
    return applyAll({&statement}, db);
}

}  // namespace orvane::hosting
