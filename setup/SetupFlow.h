#pragma once
// The launcher's course, step by step, as its timers and its download thread drive it: the
// window's timers (or the headless shell's loop) call the tick functions, and a status code
// from the download thread is applied on the main thread. Knows no toolkit.
//
// Main thread only, except that Launcher::download() runs on the download thread.

#include <string>

#include "Launcher.h"
#include "SetupUi.h"

namespace orvane::setup {

class SetupFlow {
  public:
    SetupFlow(Launcher& launcher, SetupUi& ui) : launcher_(launcher), ui_(ui) {}

    // Registers the server and opens the window's first state; the plan says which timers run.
    Launcher::Plan start();

    // Downloading: the 1000 ms timer advances the progress bar by one step.
    void downloadTick();
    // The blinking status line (700 ms): the text to show now, alternately empty.
    std::string_view blinkTick();
    // Restarting: every 1000 ms status 1005 shows; once the bar has reached the end the client
    // is started and its status applied. Then the bar advances by 20.
    void restartTick();

    // Applies a status code: the line, a message box, and whether the window now closes.
    void apply(int code);

    bool closing() const { return closing_; }
    bool waitBeforeClose() const { return waitBeforeClose_; }
    int exitCode() const { return exitCode_; }
    int progressValue() const { return progress_; }

  private:
    void setStatus(std::string_view text);

    Launcher& launcher_;
    SetupUi& ui_;
    std::string current_;
    bool blinkShown_ = true;
    int progress_ = 0;
    bool clientStarted_ = false;
    bool closing_ = false;
    bool waitBeforeClose_ = false;
    int exitCode_ = 1;
};

}  // namespace orvane::setup
