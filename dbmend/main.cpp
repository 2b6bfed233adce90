// Dbmend: without options, converts the old installation's data into the current database and
// starts the messenger server again (the server hands over to it when the stored layout
// version is not the current one). --create [--demo] creates an empty (or demo) database;
// --import-mdb FILE copies the rows of the Windows programs' Access file into it; --copy FROM
// TO copies every row from one database into another, SQLite and PostgreSQL either way.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <string_view>

#include "AccessImport.h"
#include "ConversionRun.h"
#include "DatabaseCopy.h"
#include "DatabaseCreator.h"
#include "DbmendWindow.h"
#include "DemoOrganisation.h"
#include "HeadlessDbmendUi.h"
#include "MdbSource.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/ui/Decoration.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/UiMode.h"

namespace {

constexpr const char* kLayoutVersion = "B601";

int usage() {
    std::fprintf(
        stderr,
        "usage: Dbmend [--headless]\n"
        "       Dbmend --create [--demo]\n"
        "       Dbmend --import-mdb FILE\n"
        "       Dbmend --copy FROM TO\n"
        "  (none)      convert the old installation's OrvaneServer.mdb or OrvaneServer.db\n"
        "              in the data folder into OrvaneDB.db, then start OrvaneServer\n"
        "  --headless  the same without a window: the progress goes to standard output\n"
        "  --create    create the database of the current layout: OrvaneDB.db in the\n"
        "              data folder ($ORVANE_HOME, else the program's folder), or the\n"
        "              tables in the PostgreSQL database of [Database] Connection; an\n"
        "              existing database is never touched\n"
        "  --demo      also write a demo organisation and list its accounts\n"
        "  --import-mdb FILE\n"
        "              copy every row of the Windows programs' Access file FILE\n"
        "              (OrvaneDB.mdb) into OrvaneDB.db, creating it when missing\n"
        "  --copy FROM TO\n"
        "              copy every row of every table from FROM into TO, in one\n"
        "              transaction, counts checked; each is a SQLite file or a PostgreSQL\n"
        "              connection string (key=value or postgresql://); the PostgreSQL\n"
        "              password is [Database] Password. TO is created when missing and\n"
        "              must hold no rows\n");
    return 2;
}

void listAccounts() {
    std::printf("Demo accounts (user ID / password / name / department):\n");
    for (const auto& a : orvane::dbmend::DemoOrganisation::accounts()) {
        std::printf("  %-8s %-10s %s / %s\n", a.userID.c_str(), a.password.c_str(),
                    a.userName.c_str(), a.groupName.c_str());
    }
}

int create(bool demo) {
    orvane::db::DatabaseLocation target = orvane::db::DatabaseLocation::configured();
    orvane::dbmend::DemoOrganisation organisation(orvane::db::SiteKey::defaultServer());
    orvane::dbmend::DatabaseCreator creator(target);
    std::string error;
    bool created = creator.create(
        [&](orvane::db::Database& db) {
            if (demo) {
                organisation.write(db);
            }
        },
        error);
    if (!created) {
        std::fprintf(stderr, "Dbmend: %s\n", error.c_str());
        return 1;
    }
    if (!orvane::Settings("OrvaneServer").setString("DeskTop", "Version", kLayoutVersion)) {
        std::fprintf(stderr, "Dbmend: the settings file cannot be written\n");
        return 1;
    }
    std::printf("Created %s\n", target.describe().c_str());
    if (demo) {
        listAccounts();
    }
    return 0;
}

// Shows each table as it is copied and the rows done.
class ImportDisplay : public orvane::dbmend::ConversionProgress {
  public:
    explicit ImportDisplay(orvane::dbmend::DbmendUi& ui) : ui_(ui) {}
    void stepStarted(std::string_view table) override { ui_.status(table); }
    void rowsDone(std::size_t done, std::size_t total) override { ui_.progress(done, total); }

  private:
    orvane::dbmend::DbmendUi& ui_;
};

int importMdb(const std::filesystem::path& file) {
    orvane::dbmend::HeadlessDbmendUi ui;
    ImportDisplay display(ui);
    std::filesystem::path target = orvane::db::Database::defaultFile();
    orvane::dbmend::ImportResult result;
    try {
        orvane::dbmend::MdbSource source(file);
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) {
            orvane::db::Database db(target);
            result = orvane::dbmend::AccessImport(source, db).run(display);
        } else {
            std::string error;
            bool created = orvane::dbmend::DatabaseCreator(target).create(
                [&](orvane::db::Database& db) {
                    result = orvane::dbmend::AccessImport(source, db).run(display);
                },
                error);
            if (!created) {
                throw orvane::db::DbError(0, error);
            }
        }
    } catch (const orvane::db::DbError& e) {
        std::fprintf(stderr, "Dbmend: nothing imported: %s\n", e.what());
        return 1;
    }
    if (!orvane::Settings("OrvaneServer").setString("DeskTop", "Version", kLayoutVersion)) {
        std::fprintf(stderr, "Dbmend: the settings file cannot be written\n");
        return 1;
    }
    std::printf("Imported %zu rows from %s into %s\n", result.rows, file.c_str(), target.c_str());
    if (result.replacedBytes > 0) {
        std::printf("%zu bytes that are not valid CP949 were carried over as '?'\n",
                    result.replacedBytes);
    }
    return 0;
}

// A side of --copy: a connection string names a PostgreSQL database, anything else a file.
orvane::db::DatabaseLocation copySide(const std::string& text) {
    bool postgres = text.starts_with("postgresql://") || text.starts_with("postgres://") ||
                    text.find('=') != std::string::npos;
    if (!postgres) {
        return orvane::db::DatabaseLocation(std::filesystem::path(text));
    }
    (void)orvane::db::DatabaseLocation::configured();  // seals a password left in the clear
    return orvane::db::DatabaseLocation::postgres(
        text, orvane::Settings("OrvaneServer").getProtected("Database", "Password"));
}

int copy(const std::string& from, const std::string& to) {
    orvane::dbmend::HeadlessDbmendUi ui;
    ImportDisplay display(ui);
    orvane::db::DatabaseLocation source = copySide(from);
    orvane::db::DatabaseLocation target = copySide(to);
    std::size_t rows = 0;
    try {
        if (source.engine == orvane::db::Engine::Sqlite && !std::filesystem::exists(source.file)) {
            throw orvane::db::DbError(0, source.file.string() + " does not exist");
        }
        orvane::db::Database from_(source, orvane::db::Database::Mode::ReadOnly);
        auto fill = [&](orvane::db::Database& db) {
            rows = orvane::dbmend::DatabaseCopy(from_, db).run(display);
        };
        bool exists = false;
        if (target.engine == orvane::db::Engine::Sqlite) {
            exists = std::filesystem::exists(target.file);
        } else {
            orvane::db::Database probe(target);
            exists = orvane::db::schema::hasTable(probe, orvane::db::schema::tables().front().name);
        }
        if (exists) {
            orvane::db::Database db(target);
            fill(db);
        } else if (std::string error;
                   !orvane::dbmend::DatabaseCreator(target).create(fill, error)) {
            throw orvane::db::DbError(0, error);
        }
    } catch (const orvane::db::DbError& e) {
        std::fprintf(stderr, "Dbmend: nothing copied: %s\n", e.what());
        return 1;
    }
    std::printf("Copied %zu rows from %s into %s\n", rows, source.describe().c_str(),
                target.describe().c_str());
    return 0;
}

// The conversion in the progress window, which shows itself once the conversion begins.
int convertInWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    orvane::ui::Decoration::apply(app);
    orvane::ui::QtMessageBoxes boxes;
    orvane::dbmend::DbmendWindow window(boxes);
    int code = 1;
    QTimer::singleShot(0, &window, [&] {
        orvane::dbmend::ConversionRun run(window,
                                          {orvane::dataFolder(), orvane::executableFolder()});
        code = run.run();
        window.close();
        app.quit();
    });
    app.exec();
    return code;
}

int convert(int argc, char** argv, bool headless) {
    if (!headless && orvane::ui::chooseUiMode(argc, argv) == orvane::ui::UiMode::Desktop) {
        return convertInWindow(argc, argv);
    }
    orvane::dbmend::HeadlessDbmendUi ui;
    orvane::dbmend::ConversionRun run(ui, {orvane::dataFolder(), orvane::executableFolder()});
    return run.run();
}

}  // namespace

int main(int argc, char** argv) {
    bool createFile = false;
    bool demo = false;
    bool headless = false;
    std::string importFile;
    std::string copyFrom;
    std::string copyTo;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--create") {
            createFile = true;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--import-mdb" && i + 1 < argc) {
            importFile = argv[++i];
        } else if (arg == "--copy" && i + 2 < argc) {
            copyFrom = argv[++i];
            copyTo = argv[++i];
        } else {
            return usage();
        }
    }
    if (!copyFrom.empty()) {
        return createFile || demo || headless || !importFile.empty() ? usage()
                                                                     : copy(copyFrom, copyTo);
    }
    if (createFile) {
        return importFile.empty() && !headless ? create(demo) : usage();
    }
    if (demo) {
        return usage();
    }
    if (!importFile.empty()) {
        return headless ? usage() : importMdb(importFile);
    }
    return convert(argc, argv, headless);
}
