#pragma once
// What the launcher shows: the status line, the progress bar (0 to 60) and message boxes. The
// window and the headless shell (standard output) both implement it. Main thread only.

#include <string_view>

namespace orvane::setup {

class SetupUi {
  public:
    static constexpr int kProgressEnd = 60;

    virtual ~SetupUi() = default;
    virtual void status(std::string_view text) = 0;
    virtual void progress(int value) = 0;
    // Returns when the box is closed.
    virtual void message(std::string_view text, std::string_view caption) = 0;
};

}  // namespace orvane::setup
