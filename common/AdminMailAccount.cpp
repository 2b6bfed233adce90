/*
 * Keeps the administrator mail values in memory behind a mutex, filled from the settings section
 * by load and replaced after each successful save. load reads all four settings without the lock
 * and takes it only to swap the new set in; values hands back a copy under the same lock. save
 * checks the address before writing anything, writes the four settings, updates memory only once
 * every write succeeded, and then sets the first-run flag, reporting through the out-parameter
 * whether this save was the first.
 */
#include "AdminMailAccount.h"

namespace orvane {
namespace {

constexpr std::string_view kSection = "DeskTop";
constexpr std::size_t kMaxAddressCharacters = 100;

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) {
        // Counts every byte whose top two bits are not 10, so each UTF-8 sequence counts once:
        // "é@" is 3 bytes but 2 characters.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

AdminMailAccount::AdminMailAccount(std::string application) : settings_(std::move(application)) {}

void AdminMailAccount::load() {
    AdminMailValues v;
    v.EmailAddress = settings_.getString(kSection, "EmailAddress");
    v.MailServer = settings_.getString(kSection, "MailServer");
    v.MailAccount = settings_.getString(kSection, "MailAccount");
    v.MailPasswd = settings_.getProtected(kSection, "MailPasswd");
    // The lock covers only the swap, so settings reads never hold the mutex.
    std::lock_guard lock(mutex_);
    values_ = std::move(v);
}

AdminMailValues AdminMailAccount::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool AdminMailAccount::firstRunDone() const {
    return settings_.getInt(kSection, "bFirst", 0) == 1;
}

bool AdminMailAccount::IsValidEmailAddress(std::string_view address) {
    std::size_t n = characterCount(address);
    // "a@" passes; "" and "abc" fail, and so does any text over 100 characters even with an "@".
    return n >= 1 && n <= kMaxAddressCharacters && address.find('@') != std::string_view::npos;
}

AdminMailAccount::SaveResult AdminMailAccount::save(const AdminMailValues& values, bool* firstRun) {
    // Cleared first so every early return reports false.
    if (firstRun != nullptr) {
        *firstRun = false;
    }
    if (!IsValidEmailAddress(values.EmailAddress)) {
        return SaveResult::InvalidAddress;
    }
    // The && chain stops at the first failed write; EmailAddress is written last.
    bool written = settings_.setString(kSection, "MailServer", values.MailServer) &&
                   settings_.setString(kSection, "MailAccount", values.MailAccount) &&
                   settings_.setProtected(kSection, "MailPasswd", values.MailPasswd) &&
                   settings_.setString(kSection, "EmailAddress", values.EmailAddress);
    if (!written) {
        return SaveResult::WriteFailed;
    }
    {
        std::lock_guard lock(mutex_);
        // Memory changes only after all four writes succeeded.
        values_ = values;
    }
    // firstRunDone reads bFirst from the settings, not from memory; a WriteFailed here still
    // leaves the values saved and in memory.
    if (!firstRunDone()) {
        if (!settings_.setInt(kSection, "bFirst", 1)) {
            return SaveResult::WriteFailed;
        }
        if (firstRun != nullptr) {
            *firstRun = true;
        }
    }
    return SaveResult::Saved;
}

}  // namespace orvane
