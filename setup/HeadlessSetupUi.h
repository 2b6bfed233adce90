#pragma once
// The launcher without a window: status lines and message boxes go to standard output (a
// message box as "[caption] text"); the progress bar is not shown. Main thread only.

#include <cstdio>

#include "SetupUi.h"

namespace orvane::setup {

class HeadlessSetupUi : public SetupUi {
  public:
    explicit HeadlessSetupUi(std::FILE* out = stdout) : out_(out) {}
    void status(std::string_view text) override;
    void progress(int) override {}
    void message(std::string_view text, std::string_view caption) override;

  private:
    std::FILE* out_;
};

// Runs the whole launcher headless: the download on this thread, or the restart ticks once a
// second. The exit code.
class Launcher;
int runHeadless(Launcher& launcher);

}  // namespace orvane::setup
