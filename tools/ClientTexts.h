#pragma once
// The texts a messenger client sends, built field by field in UTF-8 (the client library
// converts them to the wire code page when sending). Pure functions; any thread.
//
// Fields are written as they are given: the protocol has no escape for "|" or ";", so a
// field holding one of them splits where the server reads it.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::tools {

// GET_AUTHORIZATION.
struct LoginFields {
    std::string userID;
    std::string password;
    std::string chartVersion;  // the chart the client holds; empty for none
    std::string echo;          // echoed back in SERVERNAME
    std::string address;       // the client's own address as it sees it
    std::string proxy;
    bool firewall = false;
    bool takeOver = false;
};

struct MemoFields {
    std::string sender;
    std::string senderName;
    std::string recipient;
    std::string date;  // empty: now
    std::string content;
};

struct MultiMemoFields {
    std::string sender;
    std::string senderName;
    std::vector<std::string> recipients;
    std::vector<std::string> storageOnly;  // receive the memo only as a left memo
    std::string date;                      // empty: now
    std::string content;
    std::string rest;  // free text after the fourteenth field; may hold "|"
};

struct NoticeFields {
    std::string title;
    std::string writer;
    std::string writerName;
    std::string date;  // empty: now
    std::string content;
};

class ClientTexts {
  public:
    // |user|password|version|echo|address|proxy|firewall|take-over|
    static std::string login(const LoginFields& f);
    // SUCCESS_GROUPFORM: |user|address|
    static std::string chartBuilt(std::string_view userID, std::string_view address);
    // MEMO_COMMAND, twelve fields: sender in 2, name in 3, recipient in 4, date in 8, content
    // in 10; the others are the client's own and left empty.
    static std::string memo(const MemoFields& f);
    // MEMO_MULTICOMMAND: fourteen fields, then the rest.
    static std::string multiMemo(const MultiMemoFields& f);
    // CHANGE_USERSTATE: |user|group|away text|1 or 0|
    static std::string userState(std::string_view userID, std::string_view groupID,
                                 std::string_view awayText, bool away);
    // PUBLIC_MESSAGE write, change and delete.
    static std::string noticeWrite(const NoticeFields& f);
    static std::string noticeChange(std::string_view boardItemID, const NoticeFields& f);
    static std::string noticeDelete(std::string_view boardItemID);
    // REQUEST_PUBLICMSG: |key|echo|
    static std::string noticeRequest(std::string_view boardItemID, std::string_view echo);

    // ";a;b" as the lists of MEMO_MULTICOMMAND carry them.
    static std::string list(const std::vector<std::string>& ids);
    // The local time as year/month/day hour:minute.
    static std::string now();
};

}  // namespace orvane::tools
