/*
 * Each call first passes the text to the log function, then writes it to a standard stream or
 * answers the callback at once, on the caller's thread.
 */
#include "HeadlessHostingUi.h"

#include <cstdio>
#include <string>

namespace orvane::hosting {

void HeadlessHostingUi::notify(std::string_view text) {
    log_(text);
    // The precision bound prints exactly the view's bytes, since a string_view need not end in a
    // null.
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

void HeadlessHostingUi::message(std::string_view text) {
    log_(text);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void HeadlessHostingUi::confirm(std::string_view text, std::function<void(bool yes)> answer) {
    log_(std::string(text) + " -> yes (headless)");
    answer(true);
}

void HeadlessHostingUi::showManager() {
    log_("The Pellmar window was asked for; this instance runs without a display.");
}

}  // namespace orvane::hosting
