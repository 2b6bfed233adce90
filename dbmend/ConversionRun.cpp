/*
 * Runs Dbmend's conversion in order. A stored current layout version ends the run at once.
 * Otherwise convert() opens the old Access or SQLite file and the target database, runs
 * OldLayoutConversion with a StepDisplay that mirrors each step on the UI, and removes the old
 * file. Only then are the version stored and the server started. A failing step shows a message
 * and returns false, which run() turns into exit code 1.
 */
#include "ConversionRun.h"

#include <memory>

#include "DbmendTexts.h"
#include "MdbSource.h"
#include "OldLayoutConversion.h"
#include "SqliteSource.h"
#include "common/HostAddress.h"
#include "common/Settings.h"
#include "common/platform/ProcessStart.h"

namespace orvane::dbmend {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOldAccessFile = "OrvaneServer.mdb";
constexpr const char* kOldSqliteFile = "OrvaneServer.db";
constexpr const char* kServer = "OrvaneServer";

// The old installation's file: the Access file when there is one, else the SQLite one (whose
// absence is then the error of the first step).
std::unique_ptr<SourceDatabase> openOldFile(const std::filesystem::path& folder) {
    // exists() with an error code does not throw. An error reads as absent and leads to the SQLite
    // file.
    std::error_code ec;
    if (std::filesystem::exists(folder / kOldAccessFile, ec)) {
        return std::make_unique<MdbSource>(folder / kOldAccessFile);
    }
    return std::make_unique<SqliteSource>(folder / kOldSqliteFile);
}

// Shows each step on the status line and the rows done on the progress bar.
class StepDisplay : public ConversionProgress {
  public:
    explicit StepDisplay(DbmendUi& ui) : ui_(ui) {}
    void stepStarted(std::string_view label) override {
        ui_.status(texts::updating(label));
        // The one-second pause keeps each step's status line on screen before rows start moving
        // the progress bar.
        ui_.pause(1s);
    }
    void rowsDone(std::size_t done, std::size_t total) override { ui_.progress(done, total); }

  private:
    DbmendUi& ui_;
};

}  // namespace

int ConversionRun::run() {
    Settings settings("OrvaneServer");
    // The check comes before ui_.open(), so an already converted installation only shows a message
    // and returns 0, and the server is not started.
    if (settings.getString("DeskTop", "Version") == kCurrentLayout) {
        ui_.message(texts::kAlreadyConverted);
        return 0;
    }
    ui_.open();
    // storeVersion runs only after a successful convert, and the server is started only after the
    // version is stored.
    if (!convert() || !storeVersion()) {
        return 1;
    }
    return startServer() ? 0 : 1;
}

bool ConversionRun::convert() {
    ui_.status(texts::kPreparing);
    ui_.pause(1s);
    std::error_code ec;
    if (!std::filesystem::exists(places_.dataFolder / kOldAccessFile, ec) &&
        !std::filesystem::exists(places_.dataFolder / kOldSqliteFile, ec)) {
        // Said plainly: the engine's own "unable to open database file" names no remedy.
        ui_.message(texts::oldFileMissing((places_.dataFolder / kOldAccessFile).string(),
                                          (places_.dataFolder / kOldSqliteFile).string()),
                    {}, DbmendUi::Icon::Error);
        return failed(texts::stepFailed(OldLayoutConversion::firstStep().failureLabel));
    }
    std::filesystem::path oldFile;
    try {
        std::unique_ptr<SourceDatabase> source;
        try {
            source = openOldFile(places_.dataFolder);
        } catch (const db::DbError& e) {
            // A failure to open either database is reported as a failure of the first step,
            // carrying the database error.
            throw StepFailure(OldLayoutConversion::firstStep(), e);
        }
        // The path is kept outside the try block because the source is destroyed at the end of
        // that block, before the file is removed.
        oldFile = source->file();
        std::unique_ptr<db::Database> target;
        try {
            target = std::make_unique<db::Database>(places_.database);
        } catch (const db::DbError& e) {
            throw StepFailure(OldLayoutConversion::firstStep(), e);
        }
        StepDisplay display(ui_);
        ConversionResult result = OldLayoutConversion(*source, *target, hostAddress()).run(display);
        ui_.status(texts::converted(result.rows, result.replacedBytes));
    } catch (const StepFailure& failure) {
        ui_.message(failure.what(), {}, DbmendUi::Icon::Error);
        return failed(texts::stepFailed(failure.step().failureLabel));
    }
    // The data is safely in the new database: a file that cannot be removed changes nothing.
    std::filesystem::remove(oldFile, ec);
    ui_.status(texts::kRemovingOldFile);
    ui_.pause(1s);
    return true;
}

// Shows the failing step for one second, then the closing failure line for five seconds. It
// returns false so callers can return failed(...) directly.
bool ConversionRun::failed(const std::string& stepText) {
    ui_.status(stepText);
    ui_.pause(1s);
    ui_.status(texts::kFailed);
    ui_.pause(5s);
    return false;
}

bool ConversionRun::storeVersion() {
    // A separate Settings object does the writing. On failure, the message names the settings
    // file's path.
    if (!Settings("OrvaneServer").setString("DeskTop", "Version", kCurrentLayout)) {
        ui_.message(texts::versionNotStored(Settings("OrvaneServer").path().string()), {},
                    DbmendUi::Icon::Error);
        return false;
    }
    return true;
}

bool ConversionRun::startServer() {
    if (!startProgram(places_.programFolder / kServer, {}, places_.programFolder)) {
        ui_.message(texts::kServerStartFailed, texts::kServerStartCaption, DbmendUi::Icon::Error);
        return false;
    }
    return true;
}

}  // namespace orvane::dbmend
