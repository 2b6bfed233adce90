/*
 * Writes each line to the given stream and flushes it at once, so piped output keeps pace with the
 * work.
 */
#include "HeadlessDbmendUi.h"

#include <string>

#include "DbmendTexts.h"

namespace orvane::dbmend {

void HeadlessDbmendUi::status(std::string_view text) {
    std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

void HeadlessDbmendUi::progress(std::size_t done, std::size_t total) {
    if (total == 0) {
        return;
    }
    // With total 1000, done 100 gives tenth 1 and prints; done 150 stays at 1 and prints nothing.
    std::size_t tenth = done * 10 / total;
    if (tenth > shownTenth_ || done == total) {
        shownTenth_ = tenth;
        status(texts::rowsDone(done, total));
    }
}

void HeadlessDbmendUi::message(std::string_view text, std::string_view caption, Icon) {
    if (!caption.empty()) {
        std::fprintf(out_, "[%.*s] ", static_cast<int>(caption.size()), caption.data());
    }
    status(text);
}

}  // namespace orvane::dbmend
