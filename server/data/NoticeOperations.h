#pragma once
// The data operations of the notice board (Notice rows). Run on the store thread only
// (through DataStore).

#include <string>
#include <string_view>

#include "OperationContext.h"

namespace orvane::data {

class NoticeOperations {
  public:
    explicit NoticeOperations(const OperationContext& ctx) : ctx_(ctx) {}

    // The highest BoardItemID of the server; 0 when none, -1 on an engine error.
    int HighestNoticeID();

    // At most 20 notices, newest WriteDate text first: "|" + n + "|" + (BoardItemID|Title|
    // UserID|Name|WriteDate|) per notice; "|0|" with none. 1; 0 on an engine error (`out`
    // unchanged).
    int ListNotices(std::string& out);

    // Request |kind|-|title|writer ID|writer name|writing time|content| (fields after the
    // second read only when kind is not 2). `key` receives the key the database assigned.
    // 1 added; 0 not added.
    int AddNotice(std::string_view request, int& key);

    // Request |kind|key|title|writer ID|writer name|writing time|content|. 1 changed; 0 no
    // such key, or an error.
    int ModifyNotice(std::string_view request);

    // 1 deleted; 0 no such key, or an error.
    int DeleteNotice(std::string_view keyText);

    // out := |key|Title|UserID|Name|WriteDate|Content|. 1 found; 0 not found, or an error.
    int GetNotice(std::string_view keyText, std::string& out);

  private:
    const OperationContext& ctx_;
};

}  // namespace orvane::data
