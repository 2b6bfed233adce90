// Dbmend: creates the database file of the current layout (--create), optionally with a demo
// organisation (--demo), and records the layout version in the settings so the server starts
// on it.

#include <cstdio>
#include <string>
#include <string_view>

#include "DatabaseCreator.h"
#include "DemoOrganisation.h"
#include "common/Settings.h"
#include "common/db/Database.h"

namespace {

constexpr const char* kLayoutVersion = "B601";

int usage() {
    std::fprintf(stderr,
                 "usage: Dbmend --create [--demo]\n"
                 "  --create  create OrvaneDB.db of the current layout in the data folder\n"
                 "            ($ORVANE_HOME, else the program's folder); an existing file is\n"
                 "            never touched\n"
                 "  --demo    also write a demo organisation and list its accounts\n");
    return 2;
}

void listAccounts() {
    std::printf("Demo accounts (user ID / password / name / department):\n");
    for (const auto& a : orvane::dbmend::DemoOrganisation::accounts()) {
        std::printf("  %-8s %-10s %s / %s\n", a.userID.c_str(), a.password.c_str(),
                    a.userName.c_str(), a.groupName.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool create = false;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--create") {
            create = true;
        } else if (arg == "--demo") {
            demo = true;
        } else {
            return usage();
        }
    }
    if (!create) {
        return usage();
    }
    std::filesystem::path file = orvane::db::Database::defaultFile();
    orvane::dbmend::DemoOrganisation organisation(orvane::db::SiteKey::defaultServer());
    orvane::dbmend::DatabaseCreator creator(file);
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
    std::printf("Created %s\n", file.c_str());
    if (demo) {
        listAccounts();
    }
    return 0;
}
