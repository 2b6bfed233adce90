#pragma once
// The left memos one LEAVED_MEMO text carries, in the data layer's text FetchLeftMemos returned
// them in. Fetching removes them from storage before the packet goes out, so when that packet
// never reaches the recipient's socket (the connection closed mid-backlog) they are stored
// back, each once, with its sender, sender name, time and text as they were.
//
// A value; the note borrows the data store, which outlives the engine's work threads.

#include <string>

#include "common/net/Undelivered.h"

namespace orvane::data {
class DataStore;
}

namespace orvane::server {

struct FetchedLeftMemos {
    std::string recipientKey;  // the server's form of the recipient's ID
    // "|" + count + ("|" + sender ID + "|" + name + "|" + date + "|" + text + "|" + bMemo) per
    // memo + "|", UTF-8
    std::string text;

    // Stores every memo of the text again for the recipient; the number stored.
    int storeBack(data::DataStore& store) const;
    // The note that stores them back if the packet that carries them never reaches the socket.
    net::UndeliveredPtr ifUndelivered(data::DataStore& store) &&;
};

}  // namespace orvane::server
