/*
 * Builds a new database of the current layout and refuses to touch one that already exists. create
 * picks the path by engine. For PostgreSQL, the tables are made inside the configured database and
 * dropped again when the fill throws. For SQLite, the whole file is built under a temporary name,
 * checkpointed and hard-linked to the target name. Both paths report failure through the error
 * string instead of throwing.
 */
#include "DatabaseCreator.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/db/Schema.h"
#include "common/db/SqlDialect.h"

namespace orvane::dbmend {
namespace {

// Removes a SQLite database file and each side file that may sit beside it. Errors are ignored, so
// a file that is missing is no failure.
void removeDatabaseFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(file.string() + suffix, ec);
    }
}

}  // namespace

bool DatabaseCreator::create(const Fill& fill, std::string& error) {
    return target_.engine == db::Engine::Postgres ? createTables(fill, error)
                                                  : createFile(fill, error);
}

bool DatabaseCreator::createTables(const Fill& fill, std::string& error) {
    try {
        db::Database db(target_);
        // The layout's first table serves as the sign that the tables already exist.
        if (db::schema::hasTable(db, db::schema::tables().front().name)) {
            error = target_.describe() + " already holds the tables; it is left unchanged";
            return false;
        }
        db::schema::create(db);
        try {
            if (fill) {
                fill(db);
            }
        } catch (const db::DbError&) {
            db::schema::drop(db);
            throw;
        }
    } catch (const db::DbError& e) {
        error = e.description();
        return false;
    }
    return true;
}

bool DatabaseCreator::createFile(const Fill& fill, std::string& error) {
    const std::filesystem::path& target = target_.file;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
        error = target.string() + " already exists; it is left unchanged";
        return false;
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    // The process id keeps two runs from building into the same file: target x.db in process 4711
    // builds in x.db.4711.new.
    std::filesystem::path temp = target.string() + "." + std::to_string(::getpid()) + ".new";
    removeDatabaseFiles(temp);
    try {
        db::Database db(temp, db::Database::Mode::Create);
        db::schema::create(db);
        if (fill) {
            fill(db);
        }
        // Folds the write-ahead log into the main file before the database closes at the end of
        // this block, since only the main file is linked to the target name.
        db.execute(db.dialect().checkpoint());
    } catch (const db::DbError& e) {
        removeDatabaseFiles(temp);
        error = e.description();
        return false;
    }
    // link() fails when the target appeared meanwhile: the other file wins and stays intact.
    if (::link(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        removeDatabaseFiles(temp);
        error = target.string() + ": " + std::strerror(err);
        return false;
    }
    // After the link the target name holds the file by itself, so dropping the temporary name and
    // its side files leaves the target whole.
    removeDatabaseFiles(temp);
    return true;
}

}  // namespace orvane::dbmend
