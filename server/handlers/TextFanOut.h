#pragma once
// The text fan-outs of chat and video meetings: from one received text, the text each listed
// recipient gets. Empty IDs are skipped, and for the two invitations so is the inviter (f2).
// Whether a recipient is online is the caller's business. Pure functions on wire bytes; any
// thread.
//
// A list field is walked with walkList (the protocol's list rule, wrap-around included) for as
// many steps as the count field says, at most one pass and one step beyond.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::server {

struct Delivery {
    std::string recipient;  // wire bytes
    std::string text;       // wire bytes
};

class TextFanOut {
  public:
    // INVITE_CHATTING |f1|..|f10| (f2 inviter, f4 count, f5 list): each recipient r gets
    // |f1|f2|f3|1|r|f6|f7|f8|f9|f10|.
    static std::vector<Delivery> invitation(std::string_view text);
    // GROUP_CHATMSG |f1|..|f6| (f1 count, f2 list): each recipient, the sender included when
    // listed, gets |f3|f4|f5|f6|.
    static std::vector<Delivery> chatLine(std::string_view text);
    // REQUEST_VIDEOMEET |f1|..|f9| (f2 inviter, f3 count, f4 list): each recipient gets
    // |f1|f5|f6|f2|f7|f8|f9|, sent as INVITE_VIDEOMEET.
    static std::vector<Delivery> videoInvitation(std::string_view text);
};

}  // namespace orvane::server
