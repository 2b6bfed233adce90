#pragma once
// Reads what a test's database holds: every row of a query as its columns' texts, each ended by
// "|" (NULL as nothing), for comparisons with expected rows.

#include <filesystem>
#include <string>
#include <vector>

#include "common/db/Database.h"

namespace orvane::test {

inline std::vector<std::string> queryRows(const std::filesystem::path& file,
                                          const std::string& sql) {
    db::Database db(file);
    auto& query = db.prepare(sql);
    std::vector<std::string> out;
    while (query.step()) {
        std::string row;
        for (int i = 0; i < query.columnCount(); ++i) {
            auto v = query.column(i);
            if (auto* s = std::get_if<std::string>(&v)) {
                row += *s;
            } else if (auto* n = std::get_if<std::int64_t>(&v)) {
                row += std::to_string(*n);
            }
            row += "|";
        }
        out.push_back(row);
    }
    query.reset();
    return out;
}

}  // namespace orvane::test
