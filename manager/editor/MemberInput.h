#pragma once
// What the add and modify dialogs hand to the editor: the fields as typed (UTF-8) and the
// choices of the radio buttons. Plain data.

#include <string>

namespace orvane::manager {

struct MemberInput {
    std::string name;
    std::string userID;
    std::string password;
    std::string passwordCheck;
    std::string email;
    std::string mobile;
    bool female = false;
    bool mayPost = false;  // bWritePublicMsg
};

}  // namespace orvane::manager
