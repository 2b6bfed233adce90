#pragma once
// The hosting manager without a display: popups and message boxes become log lines (and go to
// standard output), questions are answered yes at once, and a request for the Pellmar window
// is logged. Safe from any thread.

#include <functional>
#include <string_view>

#include "hosting/supervision/HostingUi.h"

namespace orvane::hosting {

class HeadlessHostingUi final : public HostingUi {
  public:
    using LogFn = std::function<void(std::string_view)>;
    explicit HeadlessHostingUi(LogFn log) : log_(std::move(log)) {}

    void notify(std::string_view text) override;
    void message(std::string_view text) override;
    void confirm(std::string_view text, std::function<void(bool yes)> answer) override;
    void showManager() override;

  private:
    const LogFn log_;
};

}  // namespace orvane::hosting
