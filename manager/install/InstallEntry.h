#pragma once
// One member to be mailed the install notice, and a department's members as the tree shows
// them. Plain values (UTF-8 texts); copy them freely between threads.

#include <string>
#include <vector>

namespace orvane::manager {

struct InstallEntry {
    enum class Sex { Male = 0, Female = 1 };

    std::string UserName;
    std::string UserID;
    std::string Passwd;  // plain text: it goes into the launcher's trailer and the mail
    std::string Email;
    std::string message;  // the administrator's message; empty until the dialog is confirmed
    Sex sex = Sex::Male;
};

// A department as the tree displays it: its own members first, in display order, then its
// sub-departments in display order.
struct InstallDepartment {
    std::vector<InstallEntry> members;
    std::vector<InstallDepartment> children;
};

}  // namespace orvane::manager
