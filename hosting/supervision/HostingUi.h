#pragma once
// What the operator sees of the hosting manager: the self-closing notice popup, message
// boxes, yes/no questions and the Pellmar window. A desktop shell shows them with widgets; the
// headless shell turns them into log lines and answers yes. Calls return without waiting for
// the operator; answers come back through callbacks on whichever thread the shell answers on.
// Implementations are safe to call from any thread.

#include <functional>
#include <string_view>

namespace orvane::hosting {

class HostingUi {
  public:
    virtual ~HostingUi() = default;

    // The notice popup: one line, closing itself after 2.5 s.
    virtual void notify(std::string_view text) = 0;
    // A message box with an OK button.
    virtual void message(std::string_view text) = 0;
    // A yes/no question; `answer` is called once.
    virtual void confirm(std::string_view text, std::function<void(bool yes)> answer) = 0;
    // Bring up the Pellmar window (a request of `Pellmar --show`).
    virtual void showManager() = 0;
};

}  // namespace orvane::hosting
