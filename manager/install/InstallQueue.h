#pragma once
// The members waiting for the install-notice mail, in the order they were queued. Members
// come from an edit session once it is committed and from the command 설치파일전송; only
// confirming the install dialog or a new 설치파일전송 over an open dialog empties the queue. A
// value owned by the window's install commands; GUI thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "InstallEntry.h"

namespace orvane::manager {

class InstallQueue {
  public:
    void append(InstallEntry entry);
    // Every member of the department's subtree, depth-first in display order.
    void appendDepartment(const InstallDepartment& department);
    // Stores the administrator's message into every queued entry.
    void setMessage(std::string_view message);
    void clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<InstallEntry>& entries() const { return entries_; }
    // Hands the entries over and leaves the queue empty.
    std::vector<InstallEntry> take();

  private:
    std::vector<InstallEntry> entries_;
};

// The address rule of the queueing command: empty, or at most 100 characters holding an "@".
// Any other address is queued too, after a warning (message 32806).
bool isAcceptableInstallAddress(std::string_view email);

}  // namespace orvane::manager
