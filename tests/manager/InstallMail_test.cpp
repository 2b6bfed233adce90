// The install-notice mail without a window: the queue order, the trailer and the launcher's
// copy, the HTML body, and whole mails through the real mail component to a real SMTP server
// (aiosmtpd), read back with Python's email package.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ChildProcess.h"
#include "FreePort.h"
#include "IMail.h"
#include "PythonMimeParser.h"
#include "TempFolder.h"
#include "common/AdminMailAccount.h"
#include "common/CodePage.h"
#include "common/ComponentFactory.h"
#include "common/InstallTrailer.h"
#include "common/Settings.h"
#include "manager/install/InstallMailBody.h"
#include "manager/install/InstallMailer.h"
#include "manager/install/InstallQueue.h"
#include "manager/install/LauncherCopy.h"

namespace orvane::manager {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string, so a
// later comparison fails instead of throwing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The password is always the ID followed by "1234", so "kim" gets "kim1234", the value the
// trailer, HTML and attachment checks below look for. The email defaults to empty, which the
// address rule accepts but a send refuses.
InstallEntry member(std::string name, std::string id, std::string email = {}) {
    InstallEntry e;
    e.UserName = std::move(name);
    e.UserID = id;
    e.Passwd = id + "1234";
    e.Email = std::move(email);
    return e;
}

// Collects the queued UserIDs in queue order, so one comparison checks both membership and order.
std::vector<std::string> ids(const InstallQueue& queue) {
    std::vector<std::string> out;
    for (const InstallEntry& e : queue.entries()) {
        out.push_back(e.UserID);
    }
    return out;
}

// A department is flattened depth-first: its own members first, then each sub-department in turn,
// all after whatever was already waiting in the queue.
TEST(InstallQueueTest, DepartmentIsQueuedDepthFirstInDisplayOrderAfterEarlierMembers) {
    InstallQueue queue;
    queue.append(member("신입", "newbie"));  // added in an edit session, still waiting
    // 개발팀: kim, then 서버파트 (lee), then 웹파트 (park).
    InstallDepartment dev{{member("김민준", "kim")},
                          {InstallDepartment{{member("이서연", "lee")}, {}},
                           InstallDepartment{{member("박지훈", "park")}, {}}}};
    // Appended behind "newbie", who was queued earlier and keeps first place.
    queue.appendDepartment(dev);
    EXPECT_EQ(ids(queue), (std::vector<std::string>{"newbie", "kim", "lee", "park"}));
    // The message reaches every queued entry, including the one appended before the department.
    queue.setMessage("<b>환영합니다</b>");
    for (const InstallEntry& e : queue.entries()) {
        EXPECT_EQ(e.message, "<b>환영합니다</b>");
    }
    // take() hands over all four entries and leaves the queue empty.
    EXPECT_EQ(queue.take().size(), 4u);
    EXPECT_TRUE(queue.empty());
}

// Empty is acceptable, text without "@" is not, and the length limit sits between 100 characters
// (95 + "@a.kr") and 101.
TEST(InstallQueueTest, AddressRule) {
    struct Case {
        std::string email;
        bool acceptable;
    };
    for (const Case& c : {Case{"", true}, Case{"kim@example.com", true}, Case{"kim", false},
                          Case{std::string(95, 'k') + "@a.kr", true},
                          Case{std::string(96, 'k') + "@a.kr", false}}) {
        EXPECT_EQ(isAcceptableInstallAddress(c.email), c.acceptable) << c.email;
    }
}

// The trailer is the fields between "|" signs, with the server name in the wire code page, padded
// with zero bytes to exactly 256, and the launcher's parser reads the same fields back.
TEST(InstallTrailerTest, TrailerIsTheFieldsInTheWireCodePageZeroPaddedAndTheLauncherReadsIt) {
    InstallServer server{"본사 메신저", "10.1.2.3", "9207"};  // a hosted server's own port
    InstallEntry kim = member("김민준", "kim");
    std::optional<std::string> block = InstallMailer::trailer(server, kim);
    ASSERT_TRUE(block);
    // The server name is the only field converted; the ASCII fields go in as they are.
    std::string text = "|" + CodePage::toWire("본사 메신저") + "|10.1.2.3|9207|kim|kim1234|";
    EXPECT_EQ(*block, text + std::string(256 - text.size(), '\0'));
    std::optional<InstallTrailer> read = InstallTrailer::parse(*block);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->serverName, "본사 메신저");
    EXPECT_EQ(read->port, "9207");
    EXPECT_EQ(read->password, "kim1234");

    // Exactly 256 bytes of text still fits; one more does not, and nothing is cut short.
    InstallEntry longest = kim;
    // text.size() - 7 is the text without "kim1234", so this password makes the text exactly 256
    // bytes; one more byte gives 257 and trailer() returns nothing rather than a cut-short block.
    longest.Passwd = std::string(256 - (text.size() - 7), 'p');
    EXPECT_TRUE(InstallMailer::trailer(server, longest));
    longest.Passwd += 'p';
    EXPECT_FALSE(InstallMailer::trailer(server, longest));
    // A "|" would move the launcher's fields; a line break would end its settings line.
    for (const char* password : {"pw|x", "pw\nx"}) {
        InstallEntry odd = kim;
        odd.Passwd = password;
        EXPECT_FALSE(InstallMailer::trailer(server, odd)) << password;
    }
}

// Values from the chart are HTML-escaped, while the welcome message is inserted as HTML,
// unchanged.
TEST(InstallMailBodyTest, ChartValuesAreEscapedAndTheMessageIsInsertedUnchanged) {
    InstallMailFacts facts{"R&D <서버>",         "10.0.0.1",           "9207", "kim", "a<b>\"c'",
                           "<p>어서 오세요</p>", "http://web.example/"};
    std::string html = installMailBody(facts);
    EXPECT_TRUE(html.starts_with("<title>사내 인트라넷에 등록되었음을 알립니다</title></head>"));
    EXPECT_TRUE(html.ends_with("</body></html>"));
    EXPECT_NE(html.find("R&amp;D &lt;서버&gt;"), std::string::npos);
    EXPECT_NE(html.find("a&lt;b&gt;&quot;c&#39;"), std::string::npos);
    // The raw "<서버>" must be absent, so the name appears only in its escaped form.
    EXPECT_EQ(html.find("<서버>"), std::string::npos);
    EXPECT_NE(html.find("<p>어서 오세요</p>"), std::string::npos);
    // Image and help links are built by appending fixed paths to the web base given in the facts.
    EXPECT_NE(html.find("http://web.example/package/pics/imail_01.gif"), std::string::npos);
    EXPECT_NE(html.find("http://web.example/help/quill_help.html"), std::string::npos);
    // The message comes before the data, the data in the order of the rows.
    std::size_t at = html.find("<p>어서 오세요</p>");
    for (const char* piece : {"서버명", "서버 DNS 및 IP 정보", "&nbsp;서버 접속 포트", "9207",
                              "&nbsp;서버 접속 아이디", "&nbsp;서버 접속 패스워드",
                              "※ 개인 정보 보안을 위하여", "&lt;접속법&gt;", "imail_b2.gif"}) {
        std::size_t next = html.find(piece, at);
        ASSERT_NE(next, std::string::npos) << piece;
        at = next;
    }
}

// The copy is the launcher's bytes followed by the trailer, under the launcher's file name, in a
// folder only the owner can open; destroying the object removes the folder.
TEST(LauncherCopyTest, PrivateCopyWithTrailerIsRemovedWithTheObject) {
    test::TempFolder root;
    fs::path launcher = root.path() / "QuillSetup";
    std::ofstream(launcher, std::ios::binary) << "launcher bytes";
    std::string error;
    fs::path folder;
    {
        std::unique_ptr<LauncherCopy> copy =
            LauncherCopy::make(launcher, "TRAILER", root.path(), &error);
        ASSERT_TRUE(copy) << error;
        folder = copy->folder();
        EXPECT_EQ(copy->file().filename(), "QuillSetup");
        EXPECT_EQ(readFile(copy->file()), "launcher bytesTRAILER");
        // Only the permission bits are compared, the file-type bits masked off.
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(copy->file().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The scope above ended, so the copy's destructor has already run.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(readFile(launcher), "launcher bytes");  // the original stays as it was

    // A launcher that is not there: nothing made, nothing left behind.
    EXPECT_FALSE(LauncherCopy::make(root.path() / "missing", "T", root.path(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // Anything besides the original launcher would be a folder left behind by the failed make().
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(root.path())) {
        left += entry.path().filename() != "QuillSetup";
    }
    EXPECT_EQ(left, 0u);
}

// A real SMTP server, started once for the suite; the mail component registered once.
class InstallMailerTest : public ::testing::Test {
  protected:
    // Everything here is shared by the whole suite: XDG_CONFIG_HOME points at a temporary folder,
    // and one SMTP server writes into the mailbox folder.
    static void SetUpTestSuite() {
        config_ = new test::TempFolder;
        xdg_ = new test::ScopedEnv("XDG_CONFIG_HOME", config_->path().string());
        mailbox_ = new test::TempFolder;
        smtp_ = new ketmail::test::ChildProcess({"/usr/bin/python3",
                                                 ORVANE_SOURCE_DIR "/tests/mail/smtp_server.py",
                                                 mailbox_->path().string()});
        // The server script announces itself with a "READY <port>" line; if none comes within 60
        // s, address_ stays empty and every test's SetUp fails, showing the server's output.
        std::optional<std::string> ready = smtp_->readLine(60s);
        if (ready && ready->starts_with("READY ")) {
            address_ = "127.0.0.1:" + ready->substr(6);
        }
        // An empty string means the mail library registered; SetUp checks this before each test.
        registration_ = registerComponentLibrary(ORVANE_BIN_DIR "/libKetmail.so");
    }
    // Deleted in reverse order of creation, the server before the mailbox folder it writes into.
    static void TearDownTestSuite() {
        delete smtp_;
        delete mailbox_;
        delete xdg_;
        delete config_;
    }

    // Each test gets a fresh component, a mailer whose launcher copies go into its own temp_
    // folder, and a settings file removed so no account is left from an earlier test.
    void SetUp() override {
        ASSERT_FALSE(address_.empty()) << smtp_->output();
        ASSERT_EQ(registration_, "");
        component_ = createComponent(ketmail::kVersionIndependentProgId, ketmail::kInterfaceId);
        ASSERT_TRUE(component_) << component_.error();
        mailer_ = std::make_unique<InstallMailer>(
            component_.as<ketmail::IMail>(),
            InstallMailer::Options{ORVANE_BIN_DIR "/QuillSetup", temp_.path(),
                                   "http://web.example/"});
        // Start from no accounts at all.
        fs::remove(Settings("OrvaneServer").path());
    }

    // Counts delivered .eml files. Tests take the count before sending and open "<count + 1>.eml",
    // which relies on the server numbering messages in sequence.
    static std::size_t messages() {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(mailbox_->path())) {
            n += entry.path().extension() == ".eml";
        }
        return n;
    }
    static fs::path message(std::size_t n) {
        return mailbox_->path() / (std::to_string(n) + ".eml");
    }
    // Empty means every launcher copy made for a send was removed again, whether the send worked
    // or not.
    bool tempIsEmpty() const { return fs::is_empty(temp_.path()); }

    // Saving must report Saved; ASSERT in a static helper returns only from this helper, so the
    // test goes on but is already marked failed.
    static void configure(const std::string& server) {
        AdminMailAccount admin;
        bool firstRun = false;
        ASSERT_EQ(admin.save({"admin@example.com", server, "admin", "admin pw"}, &firstRun),
                  AdminMailAccount::SaveResult::Saved);
    }
    // The fallback values go in through setProtected into the fallback section, the section load()
    // reads the fallback account from.
    static void configureFallback(const std::string& server) {
        Settings s("OrvaneServer");
        for (auto [name, value] : {std::pair{"MailServer", server},
                                   std::pair{"EmailAddress", std::string("fallback@example.com")},
                                   std::pair{"MailAccount", std::string("relay")},
                                   std::pair{"MailPasswd", std::string("relay pw")}}) {
            ASSERT_TRUE(s.setProtected(InstallMailAccounts::kFallbackSection, name, value));
        }
    }

    static inline test::TempFolder* config_ = nullptr;
    static inline test::ScopedEnv* xdg_ = nullptr;
    static inline test::TempFolder* mailbox_ = nullptr;
    static inline ketmail::test::ChildProcess* smtp_ = nullptr;
    static inline std::string address_;
    static inline std::string registration_;

    // Per test, so tempIsEmpty() sees only copies made by this test.
    test::TempFolder temp_;
    Component component_;
    std::unique_ptr<InstallMailer> mailer_;
    // A server with a port, unlike the loopback case below, which passes only a name and an
    // address.
    InstallServer server_{"본사 메신저", "10.1.2.3", "9201"};
};

TEST_F(InstallMailerTest, MailArrivesWithTheLauncherAndItsTrailerAttached) {
    configure(address_);
    InstallMailAccounts accounts = InstallMailAccounts::load();
    // The password saved by configure() comes back as plain text after load().
    EXPECT_EQ(accounts.configured.password, "admin pw");  // opened from its sealed form
    InstallEntry kim = member("김민준", "kim", "kim@example.com");
    kim.message = "<p>환영합니다, <b>김민준</b>님</p>";
    std::size_t before = messages();
    ASSERT_TRUE(mailer_->send(kim, server_, accounts)) << mailer_->lastFailure();
    ASSERT_EQ(messages(), before + 1);
    EXPECT_TRUE(tempIsEmpty());

    std::string raw = readFile(message(before + 1));
    EXPECT_NE(raw.find("Subject: " + CodePage::toWire("본사 메신저(오르반 서버) 정보입니다.")),
              std::string::npos);
    ketmail::test::ParsedMessage parsed =
        ketmail::test::PythonMimeParser::parseFile(message(before + 1), false);
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.parts.size(), 2u);
    EXPECT_EQ(parsed.parts[0].contentType, "text/html");
    std::string html = CodePage::toUtf8(parsed.parts[0].bytes);
    EXPECT_NE(html.find(kim.message), std::string::npos);
    EXPECT_NE(html.find("kim1234"), std::string::npos);

    const std::string launcher = readFile(ORVANE_BIN_DIR "/QuillSetup");
    const std::string& attached = parsed.parts[1].bytes;
    EXPECT_EQ(parsed.parts[1].fileName, "QuillSetup");
    // The attachment is the launcher with the 256-byte trailer appended at its end.
    ASSERT_EQ(attached.size(), launcher.size() + 256);
    EXPECT_EQ(attached.substr(0, launcher.size()), launcher);
    EXPECT_EQ(attached.substr(launcher.size()), *InstallMailer::trailer(server_, kim));
    // The launcher's own reader finds the member's account in the attachment.
    fs::path saved = temp_.path() / "saved";
    std::ofstream(saved, std::ios::binary) << attached;
    // readFrom() finds the trailer at the end of a saved copy of the attachment.
    std::optional<InstallTrailer> read = InstallTrailer::readFrom(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->serverName, "본사 메신저");
    EXPECT_EQ(read->ipAddress, "10.1.2.3");
    EXPECT_EQ(read->userID, "kim");
    EXPECT_EQ(read->password, "kim1234");
}

// A free loopback port has no listener, so the configured account's connection is refused and the
// single fallback try delivers the mail.
TEST_F(InstallMailerTest, FailingConfiguredAccountFallsBackOnce) {
    // The configured server accepts no connection; the fallback account is the real server.
    configure("127.0.0.1:" + std::to_string(test::freeLoopbackPort()));
    configureFallback(address_);
    std::size_t before = messages();
    ASSERT_TRUE(mailer_->send(member("이서연", "lee", "lee@example.com"), server_,
                              InstallMailAccounts::load()))
        << mailer_->lastFailure();
    ASSERT_EQ(messages(), before + 1);
    // The server also records each message in a .json file with the same number; the fallback
    // sender appearing there shows which account delivered it.
    EXPECT_NE(readFile(mailbox_->path() / (std::to_string(before + 1) + ".json"))
                  .find("fallback@example.com"),
              std::string::npos);
    EXPECT_TRUE(tempIsEmpty());
}

// Each failure is checked to leave no launcher copy behind; the last check shows the mailbox
// gained nothing across all four cases.
TEST_F(InstallMailerTest, FailuresSendNothingAndLeaveNoCopy) {
    configure("127.0.0.1:" + std::to_string(test::freeLoopbackPort()));
    std::size_t before = messages();
    // The configured account fails and no fallback is configured.
    EXPECT_FALSE(mailer_->send(member("박지훈", "park", "park@example.com"), server_,
                               InstallMailAccounts::load()));
    EXPECT_NE(mailer_->lastFailure(), "");
    EXPECT_TRUE(tempIsEmpty());
    // An empty address fails even with working accounts.
    configure(address_);
    // No email address on the member: the send fails even though the configured account works.
    EXPECT_FALSE(mailer_->send(member("최유나", "choi"), server_, InstallMailAccounts::load()));
    EXPECT_TRUE(tempIsEmpty());
    // A loopback address is never mailed, whatever the accounts.
    EXPECT_FALSE(mailer_->send(member("최유나", "choi", "choi@example.com"),
                               {"본사 메신저", "127.0.1.1"}, InstallMailAccounts::load()));
    EXPECT_NE(mailer_->lastFailure().find("[Network] HostAddress"), std::string::npos)
        << mailer_->lastFailure();
    EXPECT_TRUE(tempIsEmpty());
    // No mail component at all.
    InstallMailer none(nullptr, {ORVANE_BIN_DIR "/QuillSetup", temp_.path(), ""});
    EXPECT_FALSE(none.send(member("최유나", "choi", "choi@example.com"), server_,
                           InstallMailAccounts::load()));
    EXPECT_EQ(messages(), before);
}

// A configured account missing its password and sender is not used; both attempts then go to the
// fallback account.
TEST_F(InstallMailerTest, IncompleteConfiguredAccountUsesTheFallbackForBothTries) {
    Settings s("OrvaneServer");
    // Written straight into the settings, bypassing AdminMailAccount, so the account stays
    // incomplete.
    ASSERT_TRUE(s.setString("DeskTop", "MailServer", address_));
    ASSERT_TRUE(s.setString("DeskTop", "MailAccount", "admin"));  // no password, no sender
    configureFallback(address_);
    InstallMailAccounts accounts = InstallMailAccounts::load();
    EXPECT_FALSE(accounts.configuredComplete());
    std::vector<std::optional<MailAccount>> tries = accounts.attempts();
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_EQ(tries[0]->sender, "fallback@example.com");
    EXPECT_EQ(tries[1]->sender, "fallback@example.com");
    // Only the server missing: the configured account is still tried first.
    configure("");
    tries = InstallMailAccounts::load().attempts();
    EXPECT_EQ(tries[0]->sender, "admin@example.com");
    EXPECT_EQ(tries[0]->server, "");
    EXPECT_EQ(tries[1]->sender, "fallback@example.com");
}

}  // namespace
}  // namespace orvane::manager
