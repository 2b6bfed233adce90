// Dbmend: without options, converts the old installation's data into the current database and
// starts the messenger server again (the server hands over to it when the stored layout
// version is not the current one); the other commands are in DbmendCommands.h.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ConversionRun.h"
#include "DbmendCommands.h"
#include "DbmendOptions.h"
#include "DbmendWindow.h"
#include "HeadlessDbmendUi.h"
#include "common/FileModes.h"
#include "common/Paths.h"
#include "common/ui/Decoration.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/UiMode.h"

namespace {

orvane::dbmend::ConversionRun::Places places() {
    return {orvane::dataFolder(), orvane::executableFolder(),
            orvane::db::DatabaseLocation::configured()};
}

// The conversion in the progress window, which shows itself once the conversion begins.
int convertInWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    orvane::ui::Decoration::apply(app);
    orvane::ui::QtMessageBoxes boxes;
    orvane::dbmend::DbmendWindow window(boxes);
    int code = 1;
    QTimer::singleShot(0, &window, [&] {
        orvane::dbmend::ConversionRun run(window, places());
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
    orvane::dbmend::ConversionRun run(ui, places());
    return run.run();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    using orvane::dbmend::DbmendOptions;
    std::string error;
    std::optional<DbmendOptions> options =
        DbmendOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "Dbmend: %s\n%s", error.c_str(), DbmendOptions::usage());
        return 2;
    }
    switch (options->command) {
        case DbmendOptions::Command::Create:
            return orvane::dbmend::createDatabase(options->demo);
        case DbmendOptions::Command::ImportMdb:
            return orvane::dbmend::importAccessFile(options->importFile);
        case DbmendOptions::Command::Copy:
            return orvane::dbmend::copyDatabase(options->copyFrom, options->copyTo);
        case DbmendOptions::Command::Convert:
            break;
    }
    return convert(argc, argv, options->headless);
}
