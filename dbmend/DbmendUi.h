#pragma once
// What Dbmend shows while it works: one status line, the rows done, message boxes and the
// pauses that let a person read the line. The progress window and the headless shell (standard
// output) both implement it, so both drive the same conversion. Main thread only.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace orvane::dbmend {

class DbmendUi {
  public:
    enum class Icon { Information, Error };

    virtual ~DbmendUi() = default;

    // The conversion begins (the database is not converted yet): a window shows itself now.
    virtual void open() {}

    virtual void status(std::string_view text) = 0;
    virtual void progress(std::size_t done, std::size_t total) = 0;
    // Shows a message box and returns when it is closed. An empty caption is the window title.
    virtual void message(std::string_view text, std::string_view caption = {},
                         Icon icon = Icon::Information) = 0;
    // Keeps the current line on screen for a while (the events of the window go on).
    virtual void pause(std::chrono::milliseconds time) = 0;
};

}  // namespace orvane::dbmend
