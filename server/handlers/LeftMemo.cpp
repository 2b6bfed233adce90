#include "LeftMemo.h"

#include "WireFields.h"
#include "server/data/DataStore.h"

namespace orvane::server {
namespace {

class StoreIfUndelivered final : public net::Undelivered {
  public:
    StoreIfUndelivered(LeftMemo memo, data::DataStore& store)
        : memo_(std::move(memo)), store_(store) {}
    void run() override { memo_.store(store_); }

  private:
    LeftMemo memo_;
    data::DataStore& store_;
};

}  // namespace

int LeftMemo::store(data::DataStore& store) const {
    std::string request = "|" + recipientKey + "|" + senderKey + "|" + fromWire(name) + "|" +
                          fromWire(date) + "|" + fromWire(content) + "|1";
    return store.StoreLeftMemo(request);
}

net::UndeliveredPtr LeftMemo::ifUndelivered(data::DataStore& store) && {
    return std::make_shared<StoreIfUndelivered>(std::move(*this), store);
}

}  // namespace orvane::server
