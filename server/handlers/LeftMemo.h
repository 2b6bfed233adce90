#pragma once
// One memo as it would be kept for an absent recipient, in the wire bytes it arrived in (the
// conversion to the data layer's text waits until the memo is really stored). It is stored
// when the recipient is offline, and, as the note of a memo queued to a logged-in recipient,
// when that connection closes before the memo reached its socket.
//
// A value; the note borrows the data store, which outlives the engine's work threads.

#include <memory>
#include <string>
#include <string_view>

#include "common/net/Connection.h"
#include "common/net/Undelivered.h"

namespace orvane::data {
class DataStore;
}

namespace orvane::server {

struct LeftMemo {
    std::string recipientKey;  // the server's form of the recipient's ID
    std::string senderKey;     // the server's form of the sender's ID
    std::string name;          // wire bytes
    std::string date;          // wire bytes
    std::string content;       // wire bytes

    // The memo a MEMO_COMMAND text (wire) carries: sender in field 1, name 2, recipient 3,
    // date 7, content 9.
    static LeftMemo ofMemoText(std::string_view wireText);

    // Stores it with StoreLeftMemo: 1 stored, 0 not.
    int store(data::DataStore& store) const;
    // Hands it to the store without waiting (PostLeftMemo): for callers that report nothing.
    void post(data::DataStore& store) const;
    // The note that stores it if the packet that carries it never reaches the socket.
    net::UndeliveredPtr ifUndelivered(data::DataStore& store) &&;

  private:
    // The request text of the data layer (UTF-8).
    std::string request() const;
};

// Stores the memo a queued MEMO_COMMAND packet carries should the packet never reach the
// socket. One object serves every relayed memo: it reads the memo out of the packet's bytes
// only then, so a relayed memo is neither copied nor allocated for it.
class KeepMemoIfUndelivered final : public net::UndeliveredBytes {
  public:
    explicit KeepMemoIfUndelivered(data::DataStore& store) : store_(store) {}
    void run(std::string_view packet) const override;

  private:
    data::DataStore& store_;
};

}  // namespace orvane::server
