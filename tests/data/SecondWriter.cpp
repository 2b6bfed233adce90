// A second process writing the database, as the hosting manager does while the server runs:
// `data_second_writer COUNT` opens the configured database (the test's settings name it) and
// adds one Member row, waits (bounded) until the server
// has written a memo for user "kim", then adds the remaining rows. Exits 0 when all were
// written.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/db/CLeavedMemoMDBSet.h"
#include "common/db/CMemberMDBSet.h"

namespace {

void addMember(orvane::db::Database& db, int i) {
    orvane::db::CMemberMDBSet m(&db);
    m.setMaxRows(1);
    m.open();
    m.addNew();
    m.SiteID = "ambrel";
    m.ServerID = "veltrasoft";
    m.UserID = "w" + std::to_string(i);
    m.GroupID = "00";
    m.Position = i;
    m.update();
    m.close();
}

bool serverHasWritten(orvane::db::Database& db) {
    orvane::db::CLeavedMemoMDBSet memos(&db);
    memos.setFilter({{"SiteID", std::string("ambrel")},
                     {"ServerID", std::string("veltrasoft")},
                     {"UserID", std::string("kim")}});
    memos.setMaxRows(1);
    memos.open();
    return memos.recordCount() > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: data_second_writer COUNT\n");
        return 2;
    }
    int count = std::atoi(argv[1]);
    try {
        orvane::db::Database db(orvane::db::DatabaseLocation::configured());
        addMember(db, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!serverHasWritten(db)) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the server never wrote\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 1; i < count; ++i) {
            addMember(db, i);
        }
    } catch (const orvane::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.composed().c_str());
        return 1;
    }
    return 0;
}
