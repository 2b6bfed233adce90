/*
 * Makes per-recipient copies of one record. listsOf picks, from the record kind, which tails hold
 * lists and which command and origin byte each copy gets. recipients splits a tail into IDs.
 * forEachCopy builds one copy per ID, with the list tail narrowed to that ID, and passes it to
 * visit before it makes the next copy.
 */
#include "RecordFanOut.h"

#include <cstddef>
#include <optional>

#include "common/CFieldTokenizer.h"

#include "server/protocol/BodyKind.h"
#include "server/protocol/CommandTable.h"

namespace orvane::server {
namespace {

constexpr std::size_t kListOriginByte = 54;  // ST_FILETRANSFER: which list reached the copy

struct ListUse {
    std::size_t tail;
    std::uint8_t command;
    int origin;  // value of byte 54, or -1 to leave it alone
};

std::vector<ListUse> listsOf(std::uint8_t kind) {
    switch (kind) {
        case protocol::kKindMessage:
            return {{0, protocol::MEMO_COMMAND, -1}};
        case protocol::kKindInvitation:
            return {{0, protocol::INVITE_CHATTING, -1}};
        case protocol::kKindFileTransfer:
            // Kind 9 has two lists: a copy made from the second tail gets origin 0, and one made
            // from the third tail gets 1.
            return {{1, protocol::REQUEST_FILETRANSFER, 0}, {2, protocol::REQUEST_FILETRANSFER, 1}};
        default:
            return {};
    }
}

}  // namespace

std::vector<std::string> RecordFanOut::recipients(std::string_view list) {
    // The list is cut at its first NUL and then split on ";" with the Closed layout. For example,
    // "a;b;c\0x" yields a and b, because c has no closing ";".
    FieldReader entries(list.substr(0, list.find('\0')), ';', FieldLayout::Closed);
    std::vector<std::string> ids;
    while (std::optional<std::string_view> id = entries.next()) {
        ids.emplace_back(*id);
    }
    return ids;
}

void RecordFanOut::forEachCopy(const protocol::BASE& header, const protocol::Record& record,
                               const Log& log, const Visit& visit) {
    for (const ListUse& use : listsOf(record.kind())) {
        // A record with too few tails skips that list.
        if (use.tail >= record.tailCount()) {
            continue;
        }
        for (const std::string& r : recipients(record.tail(use.tail))) {
            log("Pre pData->CopyStruct");
            protocol::Record copy = protocol::CopyStruct(record);
            log("After pData->CopyStruct");
            protocol::BASE copyHeader = header;
            log("After BASE *pstSendBase = (BASE *)pData->CopyStruct");
            std::string single = r;
            single.push_back('\0');
            if (!copy.setTail(use.tail, std::move(single))) {
                continue;  // an ID too long for the tail's length field
            }
            copyHeader.command = use.command;
            // A fixed part of 54 bytes or fewer keeps its bytes, and the copy is still visited.
            if (use.origin >= 0 && copy.fixed().size() > kListOriginByte) {
                copy.fixed()[kListOriginByte] = static_cast<char>(use.origin);
            }
            visit(r, copyHeader, copy);
        }
    }
}

}  // namespace orvane::server
