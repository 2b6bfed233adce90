#pragma once
// The data operations on memos kept for absent users (LeavedMemo rows). Run on the store
// thread only (through DataStore).

#include <cstddef>
#include <string>
#include <string_view>

#include "OperationContext.h"
#include "StoreResult.h"

namespace orvane::data {

class MemoOperations {
  public:
    explicit MemoOperations(const OperationContext& ctx) : ctx_(ctx) {}

    // The highest MessageID of the user's memos (Done); NotFound when the user has none;
    // EngineError.
    StoreValue<int> HighestMessageID(std::string_view userID);

    // Request |recipient|sender ID|sender name|sending time|memo text|...|. The memo gets the
    // next MessageID of the recipient and is cut to 4000 characters. Done; EngineError (not
    // stored). One statement, opening no transaction of its own: it may share the caller's.
    StoreResult StoreLeftMemo(std::string_view request);

    // Request |count|;a;b;...;|sender ID|sender name|sending time|memo text|...|: one memo per
    // non-empty recipient other than the sender, within the first `count` entries. Done;
    // EngineError (memos stored before it stay). `stored`, when given, counts the memos written.
    StoreResult StoreLeftMemoMulti(std::string_view request, int* stored = nullptr);

    // Removes the user's undelivered memos and returns them in `out` as
    // "|" + count + ("|" + SendedID + "|" + SendedName + "|" + SendedDate + "|" + MemoC + "|"
    // + bMemo) per memo + "|". Takes memos in order only while the text stays within
    // maxWireBytes in the wire code page (always at least one); the rest stay stored for the
    // next call. Done; NotFound when the user has none (`out` unchanged); EngineError, after
    // which `out` holds exactly the memos removed before the error (gone from storage, so the
    // caller delivers them as after Done), or is unchanged when none was.
    StoreResult FetchLeftMemos(std::string_view userID, std::string& out,
                               std::size_t maxWireBytes = static_cast<std::size_t>(-1));

  private:
    const OperationContext& ctx_;
};

}  // namespace orvane::data
