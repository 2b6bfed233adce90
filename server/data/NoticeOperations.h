#pragma once
// The data operations of the notice board (Notice rows). Run on the store thread only
// (through DataStore).

#include <string>
#include <string_view>

#include "OperationContext.h"
#include "StoreResult.h"

namespace orvane::data {

class NoticeOperations {
  public:
    explicit NoticeOperations(const OperationContext& ctx) : ctx_(ctx) {}

    // The highest BoardItemID of the server (Done); NotFound when it has no notice;
    // EngineError.
    StoreValue<int> HighestNoticeID();

    // At most 20 notices, newest WriteDate text first: "|" + n + "|" + (BoardItemID|Title|
    // UserID|Name|WriteDate|) per notice; "|0|" with none. Done; EngineError (`out`
    // unchanged).
    StoreResult ListNotices(std::string& out);

    // Request |kind|-|title|writer ID|writer name|writing time|content| (fields after the
    // second read only when kind is not 2). `key` receives the key the database assigned.
    // Done; EngineError (not added).
    StoreResult AddNotice(std::string_view request, int& key);

    // Request |kind|key|title|writer ID|writer name|writing time|content|. Done; NotFound (no
    // such key); EngineError.
    StoreResult ModifyNotice(std::string_view request);

    // Done; NotFound (no such key); EngineError.
    StoreResult DeleteNotice(std::string_view keyText);

    // out := |key|Title|UserID|Name|WriteDate|Content|. Done; NotFound (no such key, `out`
    // unchanged); EngineError.
    StoreResult GetNotice(std::string_view keyText, std::string& out);

  private:
    const OperationContext& ctx_;
};

}  // namespace orvane::data
