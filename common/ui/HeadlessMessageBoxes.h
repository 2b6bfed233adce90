#pragma once
// Message boxes without a display: every box becomes one log line
// "[<kind>] <caption>: <text>" and every question is answered yes (Ok for Ok/Cancel), so that a
// headless program goes on as an administrator confirming everything would.

#include <functional>

#include "MessageBoxes.h"

namespace orvane::ui {

class HeadlessMessageBoxes : public MessageBoxes {
  public:
    using LogLine = std::function<void(const QString& line)>;

    // `log` receives each line; without one the lines go to standard error.
    explicit HeadlessMessageBoxes(LogLine log = {});

    Answer show(Kind kind, const QString& caption, const QString& text, Buttons buttons) override;

  private:
    LogLine log_;
};

}  // namespace orvane::ui
