/*
 * Runs the commands that need no window: creating the configured database with optional demo rows,
 * importing an Access file, and copying between two databases. When the target has no file or
 * tables yet, the work runs as DatabaseCreator's fill, so an import or copy that throws leaves
 * nothing created; an existing target is written directly. Progress reaches a HeadlessDbmendUi
 * through ImportDisplay. Every DbError becomes a line on standard error and exit code 1.
 */
#include "DbmendCommands.h"

#include <cstdio>
#include <string_view>

#include "AccessImport.h"
#include "ConversionProgress.h"
#include "DatabaseCopy.h"
#include "DatabaseCreator.h"
#include "DemoOrganisation.h"
#include "HeadlessDbmendUi.h"
#include "MdbSource.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"

namespace orvane::dbmend {
namespace {

void listAccounts() {
    std::printf("Demo accounts (user ID / password / name / department):\n");
    for (const auto& a : DemoOrganisation::accounts()) {
        std::printf("  %-8s %-10s %s / %s\n", a.userID.c_str(), a.password.c_str(),
                    a.userName.c_str(), a.groupName.c_str());
    }
}

// Shows each table as it is copied and the rows done.
class ImportDisplay : public ConversionProgress {
  public:
    explicit ImportDisplay(DbmendUi& ui) : ui_(ui) {}
    // Each table's name becomes the status line, and row counts go straight to the UI's progress.
    void stepStarted(std::string_view table) override { ui_.status(table); }
    void rowsDone(std::size_t done, std::size_t total) override { ui_.progress(done, total); }

  private:
    DbmendUi& ui_;
};

// A side of --copy: a connection string names a PostgreSQL database, anything else a file.
db::DatabaseLocation copySide(const std::string& text) {
    // Either URI prefix, or any '=' as in the key=value form (host=db dbname=site), marks a
    // PostgreSQL connection string; any other text is taken as a file path.
    bool postgres = text.starts_with("postgresql://") || text.starts_with("postgres://") ||
                    text.find('=') != std::string::npos;
    if (!postgres) {
        return db::DatabaseLocation(std::filesystem::path(text));
    }
    (void)db::DatabaseLocation::configured();  // seals a password left in the clear
    // The password is taken from the server settings' protected Database Password and passed
    // beside the connection text.
    return db::DatabaseLocation::postgres(
        text, Settings("OrvaneServer").getProtected("Database", "Password"));
}

// Whether the target already holds the server's tables (a SQLite file: whether it exists, as
// an existing file is never created over).
bool targetExists(const db::DatabaseLocation& target) {
    if (target.engine == db::Engine::Sqlite) {
        return std::filesystem::exists(target.file);
    }
    // Opening the probe throws DbError when the connection fails; otherwise the presence of the
    // layout's first table decides between creating and filling.
    db::Database probe(target);
    return db::schema::hasTable(probe, db::schema::tables().front().name);
}

}  // namespace

int createDatabase(bool demo) {
    db::DatabaseLocation target = db::DatabaseLocation::configured();
    DemoOrganisation organisation(db::SiteKey::defaultServer());
    DatabaseCreator creator(target);
    std::string error;
    // Without --demo the fill does nothing, so the database gets only the empty tables.
    bool created = creator.create(
        [&](db::Database& db) {
            if (demo) {
                organisation.write(db);
            }
        },
        error);
    if (!created) {
        std::fprintf(stderr, "Dbmend: %s\n", error.c_str());
        return 1;
    }
    // The layout version is stored only after the database exists. If this write fails, the
    // command exits with 1 although the database stays created.
    if (!Settings("OrvaneServer").setString("DeskTop", "Version", db::schema::kLayoutVersion)) {
        std::fprintf(stderr, "Dbmend: the settings file cannot be written\n");
        return 1;
    }
    std::printf("Created %s\n", target.describe().c_str());
    if (demo) {
        listAccounts();
    }
    return 0;
}

int importAccessFile(const std::filesystem::path& file) {
    HeadlessDbmendUi ui;
    ImportDisplay display(ui);
    // The database every other program reads: PostgreSQL when the settings name one.
    db::DatabaseLocation target = db::DatabaseLocation::configured();
    ImportResult result;
    try {
        // The Access file is opened before the target is touched, so an unreadable file fails with
        // nothing created.
        MdbSource source(file);
        if (targetExists(target)) {
            db::Database db(target);
            result = AccessImport(source, db).run(display);
        } else {
            std::string error;
            // The import runs as the creator's fill: if it throws, the new file or tables are
            // removed again. The creator's message is then rethrown below as a DbError with code
            // 0.
            bool created = DatabaseCreator(target).create(
                [&](db::Database& db) { result = AccessImport(source, db).run(display); }, error);
            if (!created) {
                throw db::DbError(0, error);
            }
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "Dbmend: nothing imported: %s\n", e.what());
        return 1;
    }
    if (!Settings("OrvaneServer").setString("DeskTop", "Version", db::schema::kLayoutVersion)) {
        std::fprintf(stderr, "Dbmend: the settings file cannot be written\n");
        return 1;
    }
    std::printf("Imported %zu rows from %s into %s\n", result.rows, file.c_str(),
                target.describe().c_str());
    if (result.replacedBytes > 0) {
        std::printf("%zu bytes that are not valid CP949 were carried over as '?'\n",
                    result.replacedBytes);
    }
    return 0;
}

int copyDatabase(const std::string& from, const std::string& to) {
    HeadlessDbmendUi ui;
    ImportDisplay display(ui);
    db::DatabaseLocation source = copySide(from);
    db::DatabaseLocation target = copySide(to);
    std::size_t rows = 0;
    try {
        // A missing SQLite source is reported by name before any connection is opened.
        if (source.engine == db::Engine::Sqlite && !std::filesystem::exists(source.file)) {
            throw db::DbError(0, source.file.string() + " does not exist");
        }
        db::Database from_(source, db::Database::Mode::ReadOnly);
        // The same fill serves both an existing target and one the creator is making, and it
        // leaves the copied count in rows.
        auto fill = [&](db::Database& db) { rows = DatabaseCopy(from_, db).run(display); };
        if (targetExists(target)) {
            db::Database db(target);
            fill(db);
        } else if (std::string error; !DatabaseCreator(target).create(fill, error)) {
            throw db::DbError(0, error);
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "Dbmend: nothing copied: %s\n", e.what());
        return 1;
    }
    // The count is printed only on success; any failure returned 1 above.
    std::printf("Copied %zu rows from %s into %s\n", rows, source.describe().c_str(),
                target.describe().c_str());
    return 0;
}

}  // namespace orvane::dbmend
