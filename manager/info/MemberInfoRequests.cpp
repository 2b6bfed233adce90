/*
 * Keeps at most one member information window. show() discards any window still held, builds the
 * SEARCH_MEMBER packet, sends it and only then opens a new window. reply() hands a record to that
 * window only while it is visible and its ID matches the record's without regard to ASCII case.
 */
#include "MemberInfoRequests.h"

#include <algorithm>

#include "MemberSearch.h"

namespace orvane::manager {
namespace {

// IDs are ASCII letters and digits; the database may match them without regard to case.
bool sameID(std::string_view a, std::string_view b) {
    // Only 'A' to 'Z' are lowered, by adding 32; every other byte, including UTF-8 bytes, compares
    // unchanged.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

MemberInfoRequests::MemberInfoRequests(Sender send, db::SiteKey site, QWidget* window,
                                       QObject* parent)
    : QObject(parent), send_(std::move(send)), site_(std::move(site)), parent_(window) {}

MemberInfoRequests::~MemberInfoRequests() {
    delete window_.data();
}

bool MemberInfoRequests::show(const QString& name, const std::string& userID) {
    if (window_) {
        window_->close();
        window_->deleteLater();
        window_ = nullptr;
    }
    std::optional<std::string> packet = searchMemberPacket(site_, userID);
    // When the ID fails the rule or the sender reports the link down, no window is opened, so no
    // dialog is left waiting for a reply that cannot come.
    if (!packet || !send_(*packet)) {
        return false;
    }
    window_ = new MemberInfoWindow(name, userID, parent_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->open();
    return true;
}

void MemberInfoRequests::reply(const hosting::MemberDetailRecord& record) {
    if (window_ && window_->isVisible() && sameID(record.userID, window_->userID())) {
        window_->fill(record);
    }
}

}  // namespace orvane::manager
