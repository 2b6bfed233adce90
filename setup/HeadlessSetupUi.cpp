/*
 * Prints the launcher's status text to a FILE and drives SetupFlow without a window.
 */
#include "HeadlessSetupUi.h"

#include <chrono>
#include <string>
#include <thread>

#include "Launcher.h"
#include "SetupFlow.h"

namespace orvane::setup {

void HeadlessSetupUi::status(std::string_view text) {
    // %.*s prints exactly the view's length, since a string_view need not end in NUL.
    std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

void HeadlessSetupUi::message(std::string_view text, std::string_view caption) {
    std::fprintf(out_, "[%.*s] ", static_cast<int>(caption.size()), caption.data());
    status(text);
}

int runHeadless(Launcher& launcher) {
    HeadlessSetupUi ui;
    SetupFlow flow(launcher, ui);
    // The download runs synchronously on this thread, and its status goes straight to the flow.
    if (flow.start() == Launcher::Plan::Download) {
        std::string detail;
        SetupStatus status = launcher.download(detail);
        if (!detail.empty()) {
            std::fprintf(stderr, "QuillSetup: %s\n", detail.c_str());
        }
        flow.apply(static_cast<int>(status));
        return flow.exitCode();
    }
    // Deadlines advance from a fixed start, so time spent in restartTick does not make the ticks
    // drift.
    auto next = std::chrono::steady_clock::now();
    while (!flow.closing()) {
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
        flow.restartTick();
    }
    return flow.exitCode();
}

}  // namespace orvane::setup
