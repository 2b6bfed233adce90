#include "DatabaseCreator.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/db/Schema.h"
#include "common/db/SqlDialect.h"

namespace orvane::dbmend {
namespace {

void removeDatabaseFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(file.string() + suffix, ec);
    }
}

}  // namespace

bool DatabaseCreator::create(const Fill& fill, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(target_, ec)) {
        error = target_.string() + " already exists; it is left unchanged";
        return false;
    }
    std::filesystem::create_directories(target_.parent_path(), ec);
    std::filesystem::path temp = target_.string() + "." + std::to_string(::getpid()) + ".new";
    removeDatabaseFiles(temp);
    try {
        db::Database db(temp, db::Database::Mode::Create);
        db::schema::create(db);
        if (fill) {
            fill(db);
        }
        db.execute(db::dialect::checkpoint());
    } catch (const db::DbError& e) {
        removeDatabaseFiles(temp);
        error = e.description();
        return false;
    }
    // link() fails when the target appeared meanwhile: the other file wins and stays intact.
    if (::link(temp.c_str(), target_.c_str()) != 0) {
        int err = errno;
        removeDatabaseFiles(temp);
        error = target_.string() + ": " + std::strerror(err);
        return false;
    }
    removeDatabaseFiles(temp);
    return true;
}

}  // namespace orvane::dbmend
