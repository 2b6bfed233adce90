// The alarm service end to end: alarm requests reach the real server from a messenger client
// and from an outside scheduling program (shared memory plus the window message); the alarm
// mail is delivered to a real SMTP relay that requires STARTTLS and AUTH LOGIN and is read back
// with Python's email package; SMS records are read back from the spool; memos arrive live or
// wait as left memos. One relay and one server serve the whole suite; every case works with
// users of its own.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "AlarmMailbox.h"
#include "ChildProcess.h"
#include "E2eServer.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kSenderAddress = "quill-alarm@example.com";
constexpr const char* kImageBase = "http://images.example.com/alarm";
constexpr const char* kAttachmentText = "attached for every alarm mail\n";
constexpr const char* kSplitLine = "건으로 나누었습니다.";

Organisation alarmOrganisation() {
    Organisation org;
    org.groups = {{"0001", "영업팀", 1}, {"000101", "영업1파트", 1}, {"0002", "개발팀", 2},
                  {"0003", "총무팀", 3}, {"0004", "기획팀", 4},      {"0005", "자료팀", 5}};
    org.members = {
        {"s1", "s1pw", "강영업", "0001", "s1@example.com", "01070000001", false, ""},
        {"s2", "s2pw", "남영업", "0001", "", "01070000002", false, ""},
        {"s3", "s3pw", "도영업", "000101", "s3@example.com", "", false, ""},
        {"hong", "hong1234", "홍길동", "0002", "hong@example.com", "010-1111-2222", false, ""},
        {"seo", "seo1234", "서지우", "0002", "", "01033334444", false, ""},
        {"yoon", "yoon1234", "윤하늘", "0002", "yoon@example.com", "01055556666", false, ""},
        {"smsman", "sms1234", "문자왕", "0003", "", "01099998888", false, ""},
        {"post", "post1234", "우편함", "0003", "post@example.com", "", false, ""},
        {"planner", "plan1234", "일정관리", "0003", "", "", false, ""},
        {"plan", "plan5678", "기획자", "0004", "plan@example.com", "", false, ""},
        {"slow", "slow1234", "느림보", "0003", "slow@example.com", "", false, ""},
        {"w1", "w1pw", "일꾼하나", "0003", "", "", false, ""},
        {"w2", "w2pw", "일꾼둘", "0003", "", "", false, ""},
        {"w3", "w3pw", "일꾼셋", "0003", "", "", false, ""},
        {"bare", "bare1234", "맨몸", "0005", "bare@example.com", "", false, ""},
        {"heavy", "heavy1234", "무거움", "0005", "heavy@example.com", "", false, ""},
    };
    return org;
}

class AlarmTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        mailbox_ = new AlarmMailbox;
        server_ = new E2eServer(alarmOrganisation());
        attachment_ = server_->home() / "alarm-attachment.txt";
        std::ofstream(attachment_) << kAttachmentText;
        server_->setSetting("AlarmMail", "RelayServer", mailbox_->address());
        server_->setSetting("AlarmMail", "RelayAccount", AlarmMailbox::kUser);
        // Written in plain text, as an administrator edits the file; the server seals it.
        server_->setSetting("AlarmMail", "RelayPasswd", AlarmMailbox::kPassword);
        server_->setSetting("AlarmMail", "SenderAddress", kSenderAddress);
        server_->setSetting("AlarmMail", "ImageBaseURL", std::string(kImageBase) + "/");
        server_->setSetting("AlarmMail", "Attachment", attachment_.string());
        // The server registers the mail component beside it at its first start.
        started_ = !mailbox_->address().empty() && server_->start();
        if (started_) {
            planner_ = new TestClient(server_->port());
            started_ = planner_->loginOk("planner", "plan1234");
        }
    }
    static void TearDownTestSuite() {
        delete planner_;
        if (server_ && started_) {
            // A clean exit: the mail thread and everything else shut down in order.
            EXPECT_EQ(server_->stop(), 0);
        }
        delete server_;
        delete mailbox_;
        planner_ = nullptr;
        server_ = nullptr;
        mailbox_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started_) << mailbox_->address(); }

    // Sends the request as a messenger client does and returns the server's line on how it
    // was split, once the split is done.
    static std::string request(const std::string& text) {
        std::size_t before = countOf(server_->logText(), kSplitLine);
        if (!planner_->sendText(protocol::ALARM_MESSAGE, text) ||
            !server_->waitForLog(kSplitLine, before + 1)) {
            return "(no split)";
        }
        return lastSplitLine();
    }
    static std::string lastSplitLine() {
        std::string log = server_->logText();
        std::size_t end = log.rfind(kSplitLine);
        std::size_t start = log.rfind("] ", end);
        return log.substr(start + 2, end - start - 2 + std::string(kSplitLine).size());
    }

    // The one mail a recipient has received, after its log line.
    static ReceivedMail onlyMailTo(const std::string& address) {
        EXPECT_TRUE(server_->waitForLog(address + "님께 알람일정을 메일로 전송하였습니다."));
        std::vector<int> mails = mailbox_->mailsTo(address);
        EXPECT_EQ(mails.size(), 1u) << address;
        return mails.empty() ? ReceivedMail{} : mailbox_->read(mails.front());
    }

    // The spool lines of one recipient name.
    static std::vector<std::string> smsTo(const std::string& name) {
        std::istringstream lines(readFile(server_->home() / "sms" / "outbox.txt"));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(name + "\t")) {
                found.push_back(line);
            }
        }
        return found;
    }

    static std::string memoColumn(const std::string& column, const std::string& user) {
        return server_->scalar("SELECT " + column +
                               " FROM LeavedMemo WHERE SiteID='ambrel' AND ServerID='veltrasoft' "
                               "AND UserID='" +
                               user + "' ORDER BY MessageID");
    }

    static std::string html(const ReceivedMail& mail) {
        return mail.parts.empty() ? "" : mail.parts.front().textUtf8();
    }
    // The text of the mail page's content cell.
    static std::string content(const ReceivedMail& mail) {
        std::string page = html(mail);
        std::size_t start = page.find("<td bgcolor=\"#FFF2D9\">&nbsp;");
        std::size_t end = page.find("</td>", start);
        if (start == std::string::npos || end == std::string::npos) {
            return "(no content cell)";
        }
        start += std::string("<td bgcolor=\"#FFF2D9\">&nbsp;").size();
        return page.substr(start, end - start);
    }

    static inline AlarmMailbox* mailbox_ = nullptr;
    static inline E2eServer* server_ = nullptr;
    static inline TestClient* planner_ = nullptr;
    static inline fs::path attachment_;
    static inline bool started_ = false;
};

const std::regex kSmsTime("[0-9]{12}");

// A relay that takes the connection and never says a word: the mail dialogue waits for its
// greeting until the reply timeout or until the relay hangs up.
class SilentRelay {
  public:
    SilentRelay() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentRelay() { hangUp(); }
    SilentRelay(const SilentRelay&) = delete;
    SilentRelay& operator=(const SilentRelay&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // True once a client has connected (bounded).
    bool accept() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) {
            return false;
        }
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }
    // True while the connected client still waits: it has neither sent anything nor hung up.
    bool clientWaiting() const {
        pollfd p{peer_, POLLIN, 0};
        return peer_ >= 0 && ::poll(&p, 1, 0) == 0;
    }
    void hangUp() {
        for (int* fd : {&peer_, &listener_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

  private:
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

TEST_F(AlarmTest, UserAlarmsGoOutOncePerChannelTheyAskFor) {
    TestClient hong(server_->port());
    ASSERT_TRUE(hong.loginOk("hong", "hong1234"));

    EXPECT_EQ(request("|1|2|hong|주간회의|20261215|0930|110|출장보고|20261216|1400|001|0|"),
              "알람을 메일 1건, SMS 1건, 쪽지 1건으로 나누었습니다.");

    // The memo alarm reaches the user online as it was split.
    std::optional<ReceivedPacket> memo = hong.waitFor(protocol::CMDALARM_BYQUILL);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->textUtf8(), "|hong|1|출장보고|2026년 12월 16일 (14시 00분)|");
    EXPECT_TRUE(server_->waitForLog("hong님께 알람쪽지를 전송하였습니다."));

    ReceivedMail mail = onlyMailTo("hong@example.com");
    ASSERT_TRUE(mail.ok);
    EXPECT_EQ(mail.header["subject"], "앰브렐(ambrel)의 알람메일입니다.");
    EXPECT_EQ(mail.header["from_name"], "퀼알림이");
    EXPECT_EQ(mail.header["from_addr"], kSenderAddress);
    EXPECT_EQ(mail.header["to_name"], "홍길동");
    EXPECT_EQ(mail.header["to_addr"], "hong@example.com");
    // Through the alarm relay account, over TLS.
    EXPECT_NE(mail.envelope.find("\"tls\": true"), std::string::npos) << mail.envelope;
    EXPECT_NE(mail.envelope.find("\"authenticated\": true"), std::string::npos);

    ASSERT_EQ(mail.parts.size(), 2u);
    EXPECT_EQ(mail.parts[0].contentType, "text/html");
    EXPECT_EQ(content(mail), "주간회의\n2026년 12월 15일 (09시 30분)\n");
    std::string page = html(mail);
    EXPECT_NE(page.find("<title>앰브렐알람서비스</title>"), std::string::npos);
    EXPECT_NE(page.find("<b>제목</b>"), std::string::npos);
    EXPECT_EQ(countOf(page, "<img src=\"" + std::string(kImageBase) + "/AlarmMail/pics/imail_"),
              27u);
    EXPECT_NE(page.find(std::string(kImageBase) + "/AlarmMail/pics/imail_73.gif"),
              std::string::npos);
    EXPECT_EQ(mail.parts[1].fileName, "alarm-attachment.txt");
    EXPECT_EQ(mail.parts[1].bytes, kAttachmentText);

    EXPECT_TRUE(server_->waitForLog("hong님의 010-1111-2222번호로 알람을 전송하였습니다."));
    std::vector<std::string> sms = smsTo("홍길동");
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_TRUE(
        sms[0].starts_with("홍길동\t01011112222\t01011112222\t[퀼]일정알림(09:30)-주간회의\t"))
        << sms[0];
    EXPECT_TRUE(std::regex_match(sms[0].substr(sms[0].rfind('\t') + 1), kSmsTime)) << sms[0];

    // The relay password the administrator wrote in plain text is kept sealed from now on.
    std::string settings = readFile(server_->process().configFile());
    EXPECT_EQ(settings.find(AlarmMailbox::kPassword), std::string::npos);
    EXPECT_NE(settings.find("RelayPasswd=$sbox1$"), std::string::npos);
}

TEST_F(AlarmTest, UserWithoutMailGetsSmsAndAMemoWaitingForTheNextLogin) {
    EXPECT_EQ(request("|1|1|seo|치과예약|20261217|1830|111|0|"),
              "알람을 메일 0건, SMS 1건, 쪽지 1건으로 나누었습니다.");
    ASSERT_TRUE(server_->waitForLog("seo님께 알람쪽지를 저장하였습니다."));
    EXPECT_TRUE(server_->waitForLog("seo님의 01033334444번호로 알람을 전송하였습니다."));
    EXPECT_EQ(smsTo("서지우").size(), 1u);
    EXPECT_EQ(countOf(server_->logText(), "님께 알람메일전송에 실패하였습니다."), 0u);

    const std::string text =
        "앰브렐 알림 서비스입니다..\r\n다음 일정이 등록되어있습니다. 일정을 확인해 주시기 "
        "바랍니다.\r\n\r\n\r\n제  목 : 치과예약\r\n예약일정 : 2026년 12월 17일 (18시 30분)\r\n";
    EXPECT_EQ(memoColumn("SendedID", "seo"), "QuillAlarm");
    EXPECT_EQ(memoColumn("SendedName", "seo"), "퀼알림이");
    EXPECT_EQ(memoColumn("MemoC", "seo"), text);
    EXPECT_TRUE(std::regex_match(memoColumn("SendedDate", "seo"),
                                 std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                            "\\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\)")))
        << memoColumn("SendedDate", "seo");

    // Delivered at the next login like any left memo, and only once.
    TestClient first(server_->port());
    LoginRequest login;
    login.user = "seo";
    login.password = "seo1234";
    std::vector<ReceivedPacket> sequence = first.login(login);
    auto leaved = std::find_if(sequence.begin(), sequence.end(), [](const ReceivedPacket& p) {
        return p.header.command == protocol::LEAVED_MEMO;
    });
    ASSERT_NE(leaved, sequence.end());
    std::string delivered = leaved->textUtf8();
    EXPECT_NE(delivered.find("QuillAlarm"), std::string::npos) << delivered;
    EXPECT_NE(delivered.find("퀼알림이"), std::string::npos);
    EXPECT_NE(delivered.find(text), std::string::npos);
    first.close();
    TestClient second(server_->port());
    std::vector<int> again = commandsOf(second.login(login));
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(std::count(again.begin(), again.end(), protocol::LEAVED_MEMO), 0);
}

TEST_F(AlarmTest, GroupAlarmsGiveOneCommandPerEmployeeAlarmAndChannel) {
    // A file that is not there is left out of the mail.
    server_->setSetting("AlarmMail", "Attachment", (server_->home() / "missing").string());
    EXPECT_EQ(request("|0|1|2|0001|분기결산|20261218|1000|100|창고정리|20261218|1500|011|"),
              "알람을 메일 2건, SMS 2건, 쪽지 3건으로 나누었습니다.");
    for (const char* address : {"s1@example.com", "s3@example.com"}) {
        ReceivedMail mail = onlyMailTo(address);
        ASSERT_TRUE(mail.ok);
        EXPECT_EQ(content(mail), "분기결산\n2026년 12월 18일 (10시 00분)\n");
        EXPECT_EQ(mail.parts.size(), 1u);
    }
    for (const char* name : {"강영업", "남영업"}) {
        std::vector<std::string> sms = smsTo(name);
        ASSERT_EQ(sms.size(), 1u) << name;
        EXPECT_NE(sms[0].find("\t[퀼]일정알림(15:00)-창고정리\t"), std::string::npos);
    }
    EXPECT_TRUE(smsTo("도영업").empty());
    for (const char* user : {"s1", "s2", "s3"}) {
        EXPECT_TRUE(server_->waitForLog(std::string(user) + "님께 알람쪽지를 저장하였습니다."));
        EXPECT_NE(memoColumn("MemoC", user).find("\r\n제  목 : 창고정리\r\n"), std::string::npos);
    }
    server_->setSetting("AlarmMail", "Attachment", attachment_.string());
}

TEST_F(AlarmTest, ASlowRelayHoldsUpOnlyTheAlarmMail) {
    SilentRelay relay;
    server_->setSetting("AlarmMail", "RelayServer", relay.address());
    EXPECT_EQ(request("|1|1|slow|느린메일|20261224|1000|100|0|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    ASSERT_TRUE(relay.accept());
    server_->setSetting("AlarmMail", "RelayServer", mailbox_->address());

    // While the mail waits for the relay, users still log in: the data operations never wait
    // for mail. (The work thread that asked for the mail waits for it, and so do the
    // connections bound to that thread; the others are served.)
    std::vector<std::unique_ptr<TestClient>> clients;
    std::atomic<int> accepted = 0;
    std::vector<std::jthread> logins;
    for (const char* user : {"w1", "w2", "w3"}) {
        clients.push_back(std::make_unique<TestClient>(server_->port()));
        LoginRequest login;
        login.user = user;
        login.password = std::string(user) + "pw";
        ASSERT_TRUE(clients.back()->sendText(protocol::GET_AUTHORIZATION, login.text()));
        logins.emplace_back([&accepted, client = clients.back().get()] {
            accepted += client->waitFor(protocol::STARTSERVICE, 60s).has_value();
        });
    }
    EXPECT_TRUE(waitUntil([&] { return accepted > 0; }, 60s));
    EXPECT_TRUE(relay.clientWaiting());
    const std::string failed = "slow@example.com님께 알람메일전송에 실패하였습니다.";
    EXPECT_EQ(countOf(server_->logText(), failed), 0u);

    relay.hangUp();
    EXPECT_TRUE(server_->waitForLog(failed));
    EXPECT_TRUE(server_->waitForLog("알람메일 실패 원인: "));
    logins.clear();
    EXPECT_EQ(accepted, 3);
}

// The relay here is aiosmtpd at its default limit (32 MiB). An empty Attachment is none; a
// configured 40 MB file is over [AlarmMail] MaxAttachmentBytes (10 MiB): it is left out with a
// log line and the alarm still arrives. (A message over the relay's limit failing before DATA
// is the mail component's test.)
TEST_F(AlarmTest, AttachmentIsOptionalAndAnOversizedOneIsLeftOut) {
    fs::path large = server_->home() / "large-attachment.bin";
    std::ofstream(large, std::ios::binary).close();
    fs::resize_file(large, 40'000'000);  // sparse: 40 MB at no cost

    server_->setSetting("AlarmMail", "Attachment", "");
    EXPECT_EQ(request("|1|1|bare|빈메일|20261226|0900|100|0|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    ReceivedMail bare = onlyMailTo("bare@example.com");
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.parts.size(), 1u);

    server_->setSetting("AlarmMail", "Attachment", large.string());
    EXPECT_EQ(request("|1|1|heavy|큰첨부|20261226|1000|100|0|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    ReceivedMail heavy = onlyMailTo("heavy@example.com");
    ASSERT_TRUE(heavy.ok);
    ASSERT_EQ(heavy.parts.size(), 1u);
    EXPECT_EQ(content(heavy), "큰첨부\n2026년 12월 26일 (10시 00분)\n");
    EXPECT_TRUE(server_->waitForLog("알람메일 첨부파일 " + large.string() +
                                    "(40000000바이트)은 한도 10485760바이트"));

    server_->setSetting("AlarmMail", "Attachment", attachment_.string());
    fs::remove(large);
}

TEST_F(AlarmTest, UnknownUsersAreSkippedAndTheRestServed) {
    EXPECT_EQ(request("|2|1|ghost|유령회의|20261219|1100|111|1|yoon|<b>A&B</b> 회의|20261219|1200|"
                      "100|1|1|9999|없는부서|20261219|1300|111|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    ReceivedMail mail = onlyMailTo("yoon@example.com");
    ASSERT_TRUE(mail.ok);
    // Titles show as typed; they add no markup to the page.
    EXPECT_EQ(content(mail), "&lt;b&gt;A&amp;B&lt;/b&gt; 회의\n2026년 12월 19일 (12시 00분)\n");

    // Counts that promise more than the request holds: what is there in full is served.
    EXPECT_EQ(request("|3|1|yoon|잘린요청|20261220|0800|100|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    EXPECT_TRUE(server_->waitForLog("yoon@example.com님께 알람일정을 메일로 전송하였습니다.", 2));
    std::vector<int> mails = mailbox_->mailsTo("yoon@example.com");
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(content(mailbox_->read(mails[1])), "잘린요청\n2026년 12월 20일 (08시 00분)\n");
}

TEST_F(AlarmTest, SmsTextIsCutToItsFirst49BytesWithoutSplittingACharacter) {
    // "[퀼]일정알림(07:00)-" is 20 bytes; each title is 40 bytes, so each text is 60 bytes.
    const std::string korean = "AB가나다라마바사아자차카타파하가나다라마";
    const std::string ascii = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    ASSERT_EQ(CodePage::wireLength("[퀼]일정알림(07:00)-" + korean), 60u);
    ASSERT_EQ(CodePage::wireLength("[퀼]일정알림(07:05)-" + ascii), 60u);
    EXPECT_EQ(
        request("|1|2|smsman|" + korean + "|20261221|0700|010|" + ascii + "|20261221|0705|010|0|"),
        "알람을 메일 0건, SMS 1건, 쪽지 0건으로 나누었습니다.");
    ASSERT_TRUE(server_->waitForLog("smsman님의 01099998888번호로 알람을 전송하였습니다."));
    std::vector<std::string> sms = smsTo("문자왕");
    ASSERT_EQ(sms.size(), 2u);
    // 49 bytes would end inside 하; the record keeps 48.
    EXPECT_NE(sms[0].find("\t[퀼]일정알림(07:00)-AB가나다라마바사아자차카타파\t"),
              std::string::npos)
        << sms[0];
    EXPECT_NE(sms[1].find("\t[퀼]일정알림(07:05)-ABCDEFGHIJKLMNOPQRSTUVWXYZ012\t"),
              std::string::npos)
        << sms[1];
}

TEST_F(AlarmTest, ClientsCannotSendThePerUserCommandsThemselves) {
    // Each of these names its own recipient; a client could mail, text or leave memos in the
    // alarm service's name to anyone.
    planner_->sendText(protocol::CMDALARM_BYMAIL, "|1|피해자|victim@example.com|가짜알림|오늘|");
    planner_->sendText(protocol::CMDALARM_BYSMS, "|1|hong|홍길동|01000000000|가짜알림|0900|");
    planner_->sendText(protocol::CMDALARM_BYQUILL, "|post|1|가짜알림|오늘|");
    // Handled on the same work thread after the three above.
    EXPECT_EQ(request("|1|1|post|진짜알림|20261222|0900|100|0|"),
              "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    ReceivedMail mail = onlyMailTo("post@example.com");
    EXPECT_EQ(content(mail), "진짜알림\n2026년 12월 22일 (09시 00분)\n");
    std::string log = server_->logText();
    EXPECT_EQ(log.find("victim@example.com"), std::string::npos);
    EXPECT_EQ(log.find("01000000000"), std::string::npos);
    EXPECT_EQ(log.find("post님께 알람쪽지를"), std::string::npos);
    EXPECT_TRUE(mailbox_->mailsTo("victim@example.com").empty());
    EXPECT_EQ(server_->scalar("SELECT count(*) FROM LeavedMemo WHERE SiteID='ambrel' AND "
                              "ServerID='veltrasoft' AND UserID='post'"),
              "0");
}

TEST_F(AlarmTest, AnOutsideSchedulerPostsTheRequestThroughSharedMemory) {
    std::size_t before = countOf(server_->logText(), kSplitLine);
    ketmail::test::ChildProcess post({std::string(ORVANE_BIN_DIR) + "/orvane-post", "--alarm",
                                      "|0|1|1|0004|파트회의|20261223|1600|100|",
                                      "ambrel_OrvaneServer(veltrasoft)", "ASP_SERVER_ALARMMESSAGE"},
                                     {{"ORVANE_RUNTIME_DIR", (server_->home() / "run").string()}});
    EXPECT_EQ(post.wait(30s), 0) << post.output();
    ASSERT_TRUE(server_->waitForLog(kSplitLine, before + 1));
    EXPECT_EQ(lastSplitLine(), "알람을 메일 1건, SMS 0건, 쪽지 0건으로 나누었습니다.");
    EXPECT_TRUE(server_->waitForLog("\"ALARM_MESSAGE\"를 수신하였습니다."));
    ReceivedMail mail = onlyMailTo("plan@example.com");
    EXPECT_EQ(mail.header["to_name"], "기획자");
    EXPECT_EQ(content(mail), "파트회의\n2026년 12월 23일 (16시 00분)\n");
}

}  // namespace
}  // namespace orvane::test
