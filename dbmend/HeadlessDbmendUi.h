#pragma once
// Dbmend without a window: every status line and message goes to standard output, one line
// each (a message's lines as they are); rows done are printed at each tenth of the way. Nobody
// reads a screen here, so pauses return at once. Main thread only.

#include <cstdio>

#include "DbmendUi.h"

namespace orvane::dbmend {

class HeadlessDbmendUi : public DbmendUi {
  public:
    explicit HeadlessDbmendUi(std::FILE* out = stdout) : out_(out) {}

    void status(std::string_view text) override;
    void progress(std::size_t done, std::size_t total) override;
    void message(std::string_view text, std::string_view caption, Icon icon) override;
    void pause(std::chrono::milliseconds) override {}

  private:
    std::FILE* out_;
    std::size_t shownTenth_ = 0;
};

}  // namespace orvane::dbmend
