/*
 * Keeps the queued install entries in a vector and hands them out all at once. setMessage affects
 * only the entries queued when it is called.
 */
#include "InstallQueue.h"

#include "common/AdminMailAccount.h"

namespace orvane::manager {

void InstallQueue::append(InstallEntry entry) {
    entries_.push_back(std::move(entry));
}

// A department's own members come before those of its children, recursively.
void InstallQueue::appendDepartment(const InstallDepartment& department) {
    for (const InstallEntry& member : department.members) {
        entries_.push_back(member);
    }
    for (const InstallDepartment& child : department.children) {
        appendDepartment(child);
    }
}

void InstallQueue::setMessage(std::string_view message) {
    for (InstallEntry& entry : entries_) {
        entry.message = message;
    }
}

std::vector<InstallEntry> InstallQueue::take() {
    std::vector<InstallEntry> taken = std::move(entries_);
    // Clearing leaves the vector in a known empty state, since a moved-from vector is only
    // guaranteed to be valid.
    entries_.clear();
    return taken;
}

bool isAcceptableInstallAddress(std::string_view email) {
    // The administrator account's rule, except that an empty address passes: its mail simply
    // fails later.
    return email.empty() || AdminMailAccount::IsValidEmailAddress(email);
}

}  // namespace orvane::manager
