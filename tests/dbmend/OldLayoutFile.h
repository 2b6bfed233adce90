#pragma once
// Writes an SQLite file of the old single-server layout as the old installation kept it: the
// six old tables, texts as CP949 bytes. Rows are given in UTF-8 (converted here) or as raw
// bytes (to plant bytes that are not CP949).

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/CodePage.h"
#include "common/db/Database.h"

namespace orvane::test {

// A text value as the old file holds it.
struct OldText {
    std::string bytes;
};
inline OldText cp949(std::string_view utf8) {
    return {CodePage::toWire(utf8)};
}
inline OldText raw(std::string bytes) {
    return {std::move(bytes)};
}

class OldLayoutFile {
  public:
    // Tables to leave out (to make a step fail).
    explicit OldLayoutFile(std::filesystem::path file, std::vector<std::string> without = {})
        : db_(std::move(file), db::Database::Mode::Create) {
        const char* tables[][2] = {
            {"GroupVersion",
             "GroupVersion BLOB, Serial BLOB, ServerName BLOB, Version BLOB, UserCount INTEGER, "
             "Port INTEGER"},
            {"GroupTable", "GroupName BLOB, GroupIndex BLOB"},
            {"MemberTable",
             "UserID BLOB, Passwd BLOB, Name BLOB, Email BLOB, Introduce BLOB, Sex INTEGER, IPAdd "
             "BLOB, Proxy BLOB, OffMsg BLOB, bOnLine INTEGER, bSetOffMsg INTEGER, LoginTime BLOB, "
             "bWritePublicMsg INTEGER, bUseFirewall INTEGER, LogOutTime BLOB, bOpen INTEGER, "
             "Phone BLOB, Birthday BLOB, Hp_Bp BLOB, DoAddress BLOB, Address BLOB, LastAnn "
             "INTEGER, GroupIndex BLOB, Position INTEGER"},
            {"antenna",
             "id BLOB, server BLOB, groupname BLOB, listid BLOB, gender INTEGER, bantenna "
             "INTEGER"},
            {"LeavedMemo", "GetID BLOB, SendedID BLOB, Time BLOB, Memo BLOB, bMemo INTEGER"},
            {"PublicMsg", "writer BLOB, id_date BLOB, title BLOB, content BLOB, id_key INTEGER"},
        };
        for (auto& t : tables) {
            if (std::find(without.begin(), without.end(), t[0]) == without.end()) {
                db_.execute(std::string("CREATE TABLE ") + t[0] + " (" + t[1] + ");");
            }
        }
    }

    // Values in column order; OldText for texts, numbers for the rest.
    template <class... V>
    void add(std::string_view table, const V&... values) {
        std::string markers;
        for (std::size_t i = 0; i < sizeof...(V); ++i) {
            markers += i == 0 ? "?" : ", ?";
        }
        db::Statement& st =
            db_.prepare("INSERT INTO " + std::string(table) + " VALUES (" + markers + ")");
        std::size_t i = 0;
        (st.bind(i++, value(values)), ...);
        st.step();
        st.reset();
    }

    // The old installation's files were never in WAL mode.
    void close() {
        db_.execute("PRAGMA journal_mode=DELETE;");
        db_.close();
    }

  private:
    static db::DbValue value(const OldText& t) { return t.bytes; }
    static db::DbValue value(long n) { return static_cast<std::int64_t>(n); }
    static db::DbValue value(int n) { return static_cast<std::int64_t>(n); }
    static db::DbValue value(bool b) { return static_cast<std::int64_t>(b ? 1 : 0); }

    db::Database db_;
};

}  // namespace orvane::test
