#pragma once
// Reading one value back from a database file in a test: the first column of the first row of
// a query. Test setup and checks only; the caller's connection is borrowed for the call.

#include <cstdint>
#include <string>
#include <variant>

#include "common/db/Database.h"
#include "common/db/DbValue.h"

namespace orvane::test {

// The value as text: a text as it is, an integer in decimal, "" when there is no row (or the
// value is neither).
inline std::string scalar(db::Database& db, const std::string& query) {
    db::Statement& st = db.prepare(query);
    std::string out;
    if (st.step()) {
        db::DbValue v = st.column(0);
        if (auto* s = std::get_if<std::string>(&v)) {
            out = *s;
        } else if (auto* i = std::get_if<std::int64_t>(&v)) {
            out = std::to_string(*i);
        }
    }
    st.reset();
    return out;
}

// The first column of every row of a query, joined with ','.
inline std::string joined(db::Database& db, const std::string& query) {
    db::Statement& st = db.prepare(query);
    std::string out;
    for (bool first = true; st.step(); first = false) {
        db::DbValue v = st.column(0);
        out += first ? "" : ",";
        if (auto* s = std::get_if<std::string>(&v)) {
            out += *s;
        } else if (auto* i = std::get_if<std::int64_t>(&v)) {
            out += std::to_string(*i);
        }
    }
    st.reset();
    return out;
}

}  // namespace orvane::test
