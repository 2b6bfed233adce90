/*
 * Turns the launcher's steps and status codes into what the SetupUi shows. start() prepares the
 * launcher and resets the bar, and the tick functions advance the bar. apply() maps a code through
 * effectOf into the status line, an optional message box and the closing state that the window
 * reads back. The current text is kept so that the blink can alternate between it and an empty
 * line.
 */
#include "SetupFlow.h"

#include <algorithm>

namespace orvane::setup {

Launcher::Plan SetupFlow::start() {
    Launcher::Plan plan = launcher_.prepare();
    progress_ = 0;
    ui_.progress(0);
    setStatus(texts::kLoading);
    return plan;
}

void SetupFlow::setStatus(std::string_view text) {
    current_ = text;
    blinkShown_ = true;
    ui_.status(text);
}

void SetupFlow::downloadTick() {
    // Clamped at kProgressEnd, so a download that outlasts the bar leaves it full instead of past
    // its range.
    progress_ = std::min(progress_ + 1, SetupUi::kProgressEnd);
    ui_.progress(progress_);
}

std::string_view SetupFlow::blinkTick() {
    blinkShown_ = !blinkShown_;
    return blinkShown_ ? std::string_view(current_) : std::string_view();
}

void SetupFlow::restartTick() {
    if (closing_) {
        return;
    }
    apply(static_cast<int>(SetupStatus::UpdatingEntries));
    // clientStarted_ lets the client start only once; with steps of 20 from 0, the fourth tick
    // sees 60 and starts it.
    if (progress_ >= SetupUi::kProgressEnd && !clientStarted_) {
        clientStarted_ = true;
        apply(static_cast<int>(launcher_.startClient()));
    }
    // progress_ itself may pass kProgressEnd here; only the value shown is clamped.
    progress_ += 20;
    ui_.progress(std::min(progress_, SetupUi::kProgressEnd));
}

void SetupFlow::apply(int code) {
    StatusEffect effect = effectOf(code);
    // The download is complete once the installer is started or fails to start.
    if (code == static_cast<int>(SetupStatus::InstallerStarted) ||
        code == static_cast<int>(SetupStatus::InstallerFailed)) {
        progress_ = SetupUi::kProgressEnd;
        ui_.progress(progress_);
    }
    if (!effect.text.empty()) {
        setStatus(effect.text);
    }
    if (effect.messageBox) {
        ui_.message(effect.text, texts::kCaption);
    }
    if (effect.closes) {
        closing_ = true;
        waitBeforeClose_ = effect.waitBeforeClose;
        exitCode_ = exitCodeOf(code);
    }
}

}  // namespace orvane::setup
