#include "ChartLoad.h"

#include "common/db/DbError.h"

namespace orvane::hosting {

namespace {

// Applies statements inside one IMMEDIATE transaction: the write lock is taken once, for the
// length of the apply and the commit only.
std::optional<std::string> applyAll(const std::vector<const ChartStatement*>& statements,
                                    db::Database& db) {
    try {
        db.execute("BEGIN IMMEDIATE");
    } catch (const db::DbError& e) {
        return e.description();
    }
    try {
        ChartExists exists = databaseLookup(db);
        for (const ChartStatement* s : statements) {
            if (std::optional<std::string> reason = s->conflict(exists)) {
                db.execute("ROLLBACK");
                return reason;
            }
            s->apply(db);
        }
        db.execute("COMMIT");
        return std::nullopt;
    } catch (const db::DbError& e) {
        try {
            db.execute("ROLLBACK");
        } catch (const db::DbError&) {
            // The engine rolled back already (a failed commit does).
        }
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
    std::optional<std::string> result = applyAll(all, db);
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
