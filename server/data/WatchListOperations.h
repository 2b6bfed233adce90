#pragma once
// The data operations on each user's watch list (Antenna rows) and block list (Blacklist
// rows). Run on the store thread only (through DataStore).

#include <string>
#include <string_view>

#include "OperationContext.h"
#include "StoreResult.h"

namespace orvane::data {

class WatchListOperations {
  public:
    explicit WatchListOperations(const OperationContext& ctx) : ctx_(ctx) {}

    // Request |owner|count|;a;b|kind| (kind "1": watch list, else block list). Adds one row per
    // non-empty entry within the first `count` entries; does not clear the list first. `watch`
    // receives the list the request names (also when the engine fails). Done; EngineError (the
    // rows added before it kept).
    StoreResult StoreWatchList(std::string_view request, bool& watch);

    // Deletes the owner's rows of the watch list (watch true) or block list. Done (also when
    // there were none); EngineError.
    StoreResult ClearWatchList(std::string_view ownerID, bool watch);

    // Request: a kind character (a digit other than '0': watch list; otherwise block list)
    // followed by the owner's identifier. out := kind + "|" + count + "|" + (ListID|) per row,
    // with kind "1" or "0"; empty when the list has no row. Done (an empty list included);
    // EngineError (`out` empty).
    StoreResult ReadWatchList(std::string_view request, std::string& out);

  private:
    const OperationContext& ctx_;
};

}  // namespace orvane::data
