/*
 * Fills and reads the 256-slot table; each registration replaces the code's entry and drops any
 * loop handler it had.
 */
#include "HandlerTable.h"

namespace orvane::server {

void HandlerTable::onText(std::uint8_t code, TextHandler h) {
    entries_[code] = std::make_unique<Entry>(Entry{Takes::Text, std::move(h), {}, {}, {}});
}

void HandlerTable::onRecord(std::uint8_t code, RecordHandler h) {
    entries_[code] = std::make_unique<Entry>(Entry{Takes::Record, {}, std::move(h), {}, {}});
}

void HandlerTable::onCommand(std::uint8_t code, CommandHandler h) {
    entries_[code] = std::make_unique<Entry>(Entry{Takes::Nothing, {}, {}, std::move(h), {}});
}

void HandlerTable::onTextOnLoop(std::uint8_t code, LoopTextHandler h) {
    // Ignored unless a text handler was registered for the code first, so the order of calls
    // matters.
    if (entries_[code] && entries_[code]->takes == Takes::Text) {
        entries_[code]->onLoop = std::move(h);
    }
}

const HandlerTable::Entry* HandlerTable::find(std::uint8_t code) const {
    return entries_[code].get();
}

}  // namespace orvane::server
