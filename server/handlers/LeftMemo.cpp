/*
 * Turns a MEMO_COMMAND's wire text into a LeftMemo and hands it to the data store, either waiting
 * for the result (store) or not (post). Both build the same request text, converting the name,
 * date and content fields from wire form only there. StoreIfUndelivered owns one moved LeftMemo,
 * while KeepMemoIfUndelivered parses the memo out of the raw packet bytes only when it runs.
 */
#include "LeftMemo.h"

#include "WireFields.h"
#include "server/data/DataStore.h"
#include "server/protocol/BASE.h"

namespace orvane::server {
namespace {

class StoreIfUndelivered final : public net::Undelivered {
  public:
    StoreIfUndelivered(LeftMemo memo, data::DataStore& store)
        : memo_(std::move(memo)), store_(store) {}
    void run() override { memo_.post(store_); }

  private:
    LeftMemo memo_;
    data::DataStore& store_;
};

}  // namespace

LeftMemo LeftMemo::ofMemoText(std::string_view wireText) {
    std::vector<std::string_view> f = splitFieldViews(wireText, 10);
    return LeftMemo{userKey(f[3]), userKey(f[1]), std::string(f[2]), std::string(f[7]),
                    std::string(f[9])};
}

std::string LeftMemo::request() const {
    return "|" + recipientKey + "|" + senderKey + "|" + fromWire(name) + "|" + fromWire(date) +
           "|" + fromWire(content) + "|1";
}

int LeftMemo::store(data::DataStore& store) const {
    return wireResult(store.StoreLeftMemo(request()));
}

void LeftMemo::post(data::DataStore& store) const {
    store.PostLeftMemo(request());
}

net::UndeliveredPtr LeftMemo::ifUndelivered(data::DataStore& store) && {
    return std::make_shared<StoreIfUndelivered>(std::move(*this), store);
}

void KeepMemoIfUndelivered::run(std::string_view packet) const {
    // A text message: the header, ST_TEXT's count field, then the whole text.
    constexpr std::size_t kTextAt = protocol::kBaseSize + 8;
    // A packet too short to reach the text is dropped without storing anything.
    if (packet.size() >= kTextAt) {
        LeftMemo::ofMemoText(packet.substr(kTextAt)).post(store_);
    }
}

}  // namespace orvane::server
