#pragma once
// Memos: MEMO_COMMAND (one recipient) and MEMO_MULTICOMMAND (a recipient list walked with the
// list tokenizer's wrap-around, plus a storage list that only gets left memos). A memo goes
// at once to a recipient who is logged in and is stored as a left memo otherwise, also when
// the recipient's connection closes before the memo reached its socket; the sender gets no
// answer.
//
// One object serves every connection; its handlers run on the work threads, but for a memo to
// a logged-in recipient that the sender's own I/O loop passes on (memoOnLoop). Borrows the
// services, which outlive it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LeftMemo.h"

namespace orvane::net {
class Connection;
}  // namespace orvane::net

namespace orvane::server {

class HandlerTable;
struct HandlerContext;
struct LoopContext;
struct HandlerServices;

class MemoHandlers {
  public:
    explicit MemoHandlers(HandlerServices& services);
    // Registers the group's commands; the handlers keep the object alive.
    static void registerWith(HandlerTable& table, HandlerServices& services);

    MemoHandlers(const MemoHandlers&) = delete;
    MemoHandlers& operator=(const MemoHandlers&) = delete;

    void memo(HandlerContext& context, std::string_view wireText);
    // On the I/O loop: a memo to a logged-in recipient, passed on as received. False (nothing
    // done) for anything else, which the work thread's memo() handles: an offline recipient is
    // stored, and storing may wait.
    bool memoOnLoop(LoopContext& context, std::string_view wireText);
    void multiMemo(HandlerContext& context, std::string_view wireText);

  private:
    // The fourteen fields of MEMO_MULTICOMMAND and the rest R after them (wire bytes).
    struct MultiMemo {
        std::vector<std::string> f;  // f[1] is f1 ... f[14] is f14; f[0] unused
        std::string rest;
    };
    static MultiMemo parseMulti(std::string_view wireText);
    static std::string memoFor(const MultiMemo& m, const std::string& recipient);

    void deliverMulti(const MultiMemo& m, const std::string& senderKey);
    // Sends the memo text (wire, MEMO_COMMAND's form) to the recipient when logged in (the memo
    // is kept should the connection close before it went out); stores it as a left memo
    // otherwise. receivedPacket: the packet wireText is a view of, when passed on unchanged.
    void deliver(const std::string& recipientKey, std::string_view wireText,
                 std::string_view receivedPacket);
    // Queues the memo to the logged-in peer, with the note that stores it should it never go
    // out; false when the peer is going away.
    bool relay(const net::Peer& target, std::string_view wireText, std::string_view receivedPacket);
    void storeForStorageList(const MultiMemo& m, const std::string& senderKey);

    HandlerServices& services_;
    const KeepMemoIfUndelivered keepIfUndelivered_;
};

}  // namespace orvane::server
