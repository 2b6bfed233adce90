#pragma once
// The record fan-out of REQUEST_FILETRANSFER: one copy of the packet per recipient named in
// the record's list tail(s), each copy's list holding that recipient alone (the ID and one
// NUL, with the tail's length field rewritten), sent under the command its kind calls for:
//
//   kind 3 (ST_MESSAGE)       first tail               MEMO_COMMAND
//   kind 4 (ST_INVITATION)    first tail               INVITE_CHATTING
//   kind 9 (ST_FILETRANSFER)  second, then third tail  REQUEST_FILETRANSFER, byte 54 of the
//                                                      copy 0 (second tail) or 1 (third)
//
// Any other kind yields nothing. A list is read up to its first NUL; every ";" ends one ID and
// an ID not followed by ";" is ignored. Socket-free; any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

namespace orvane::server {

class RecordFanOut {
  public:
    using Log = std::function<void(std::string_view)>;
    // Called once per copy, in list order: the recipient (wire bytes) and the copy.
    using Visit = std::function<void(const std::string& recipient, const protocol::BASE& header,
                                     const protocol::Record& record)>;

    // Makes the copies one at a time, writing the copy log lines before each visit.
    static void forEachCopy(const protocol::BASE& header, const protocol::Record& record,
                            const Log& log, const Visit& visit);

    // The IDs a list tail names.
    static std::vector<std::string> recipients(std::string_view list);
};

}  // namespace orvane::server
