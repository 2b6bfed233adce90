#include "FetchedLeftMemos.h"

#include "common/CFieldTokenizer.h"
#include "server/data/DataStore.h"
#include "server/data/TextFields.h"

namespace orvane::server {
namespace {

class StoreBackIfUndelivered final : public net::Undelivered {
  public:
    StoreBackIfUndelivered(FetchedLeftMemos memos, data::DataStore& store)
        : memos_(std::move(memos)), store_(store) {}
    void run() override { memos_.storeBack(store_); }

  private:
    FetchedLeftMemos memos_;
    data::DataStore& store_;
};

}  // namespace

int FetchedLeftMemos::storeBack(data::DataStore& store) const {
    // The fields are the stored ones unchanged (no code page round trip), and none can hold a
    // '|': every memo reached storage through a '|'-separated request.
    CFieldTokenizer fields{text, '|'};
    int count = data::decimalValue(fields.next());
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        std::string sender = fields.next();
        std::string name = fields.next();
        std::string date = fields.next();
        std::string content = fields.next();
        fields.next();  // bMemo: every left memo is stored as a memo
        std::string request =
            "|" + recipientKey + "|" + sender + "|" + name + "|" + date + "|" + content + "|1";
        stored += store.StoreLeftMemo(request) == data::StoreResult::Done ? 1 : 0;
    }
    return stored;
}

net::UndeliveredPtr FetchedLeftMemos::ifUndelivered(data::DataStore& store) && {
    return std::make_shared<StoreBackIfUndelivered>(std::move(*this), store);
}

}  // namespace orvane::server
