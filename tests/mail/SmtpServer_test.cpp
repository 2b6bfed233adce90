// The component against a real SMTP server (aiosmtpd): one plain server, and one that offers
// STARTTLS with a self-signed certificate and requires AUTH LOGIN after it. Both start once
// for the suite and are killed by pid at its end. What arrived is read back with Python's
// email package.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ChildProcess.h"
#include "IMail.h"
#include "PythonMimeParser.h"
#include "TempFolder.h"
#include "common/CodePage.h"
#include "common/ComponentFactory.h"

namespace ketmail {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The user name the secure server demands for AUTH LOGIN, given on its command line; the password
// travels in its environment.
constexpr const char* kUser = "relay-user";
constexpr const char* kPassword = "correct horse";

// One Python SMTP server child process with its spool folder; address stays empty until the server
// reports READY.
struct Server {
    std::unique_ptr<orvane::test::TempFolder> folder;
    std::unique_ptr<test::ChildProcess> process;
    std::string address;  // 127.0.0.1:port

    void start(bool secure) {
        folder = std::make_unique<orvane::test::TempFolder>();
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         ORVANE_SOURCE_DIR "/tests/mail/smtp_server.py",
                                         folder->path().string()};
        if (secure) {
            // Only the secure server gets "--secure" and the user name.
            argv.insert(argv.end(), {"--secure", kUser});
        }
        process = std::make_unique<test::ChildProcess>(
            argv, std::map<std::string, std::string>{{"SMTP_TEST_PASSWORD", kPassword}});
        // Waits up to 60 s for "READY <port>"; any other first line leaves address empty, and
        // SetUp then fails showing the process output.
        std::optional<std::string> ready = process->readLine(60s);
        if (ready && ready->starts_with("READY ")) {
            // substr(6) skips "READY ", keeping only the port.
            address = "127.0.0.1:" + ready->substr(6);
        }
    }
    // Counts the stored .eml files; since tests open message(before + 1) after one send, the spool
    // numbers messages from 1.
    std::size_t messages() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder->path())) {
            n += entry.path().extension() == ".eml";
        }
        return n;
    }
    fs::path message(std::size_t n) const { return folder->path() / (std::to_string(n) + ".eml"); }
    // Reads the JSON the server writes beside each message, where tests look for the SIZE
    // parameter and the tls and authenticated flags.
    std::string envelope(std::size_t n) const {
        std::ifstream in(folder->path() / (std::to_string(n) + ".json"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SmtpServerTest : public ::testing::Test {
  protected:
    // Suite state lives in raw static pointers, built once here and deleted in reverse order in
    // TearDownTestSuite.
    static void SetUpTestSuite() {
        config_ = new orvane::test::TempFolder;
        xdg_ = new orvane::test::ScopedEnv("XDG_CONFIG_HOME", config_->path().string());
        plain_ = new Server;
        plain_->start(false);
        secure_ = new Server;
        secure_->start(true);
        // An empty string means the component library registered; each SetUp checks it.
        registration_ = orvane::registerComponentLibrary(ORVANE_BIN_DIR "/libKetmail.so");
    }
    static void TearDownTestSuite() {
        delete secure_;
        delete plain_;
        delete xdg_;
        delete config_;
    }

    void SetUp() override {
        // Asserting here makes every test stop with a reason when suite setup failed.
        ASSERT_EQ(registration_, "");
        ASSERT_FALSE(plain_->address.empty()) << plain_->process->output();
        ASSERT_FALSE(secure_->address.empty()) << secure_->process->output();
        // Each test gets a fresh component, created by its version-independent ProgId.
        component_ = orvane::createComponent(kVersionIndependentProgId, kInterfaceId);
        ASSERT_TRUE(component_) << component_.error();
        mail_ = component_.as<IMail>();
        mail_->Subject("Relay check");
        mail_->From("Admin", "admin@example.com");
        mail_->To("Kim", "kim@example.com");
        mail_->Body("<p>hello</p>\r\n");
    }

    static inline orvane::test::TempFolder* config_ = nullptr;
    static inline orvane::test::ScopedEnv* xdg_ = nullptr;
    static inline Server* plain_ = nullptr;
    static inline Server* secure_ = nullptr;
    static inline std::string registration_;

    orvane::Component component_;
    IMail* mail_ = nullptr;
    orvane::test::TempFolder files_;
};

TEST_F(SmtpServerTest, KoreanSubjectHtmlAndBinaryAttachmentArriveIntact) {
    const std::string subject = "월간 보고서 안내";
    const std::string html =
        "<html><body><p>안녕하세요, 김 대리님.</p>\r\n"
        "<p>이번 달 보고서를 보내 드립니다.</p></body></html>\r\n";
    std::string binary;
    // A fixed 5000-byte pattern of arbitrary byte values, written to the attachment and compared
    // exactly on arrival.
    for (int i = 0; i < 5000; ++i) {
        binary += static_cast<char>((i * 131 + i / 7) % 256);
    }
    fs::path file = files_.path() / "setup.exe";
    std::ofstream(file, std::ios::binary) << binary;

    mail_->Subject(subject);
    mail_->From("관리자", "admin@example.com");
    ASSERT_EQ(mail_->Body(html), S_OK);
    ASSERT_EQ(mail_->Attach(file.string()), S_OK);
    std::size_t before = plain_->messages();
    ASSERT_EQ(mail_->Send(plain_->address, "", ""), S_OK) << mail_->LastFailure();
    ASSERT_EQ(plain_->messages(), before + 1);

    fs::path arrived = plain_->message(before + 1);
    // The subject travels as code-page bytes, unencoded.
    EXPECT_NE(readFile(arrived).find("Subject: " + orvane::CodePage::toWire(subject) + "\r\n"),
              std::string::npos);
    // unstuff is false because the stored file has crossed SMTP and the relay already removed the
    // dot-stuffing.
    test::ParsedMessage parsed = test::PythonMimeParser::parseFile(arrived, false);
    ASSERT_TRUE(parsed.ok) << parsed.rootType;
    EXPECT_EQ(parsed.rootType, "multipart/mixed");
    // The SetUp body and the HTML body set here arrive as two parts, then the attachment.
    ASSERT_EQ(parsed.parts.size(), 3u);
    EXPECT_EQ(parsed.parts[0].bytes, "<p>hello</p>\r\n");
    EXPECT_EQ(parsed.parts[1].bytes, orvane::CodePage::toWire(html));
    // The HTML arrives as code-page bytes labelled with that code page's charset name.
    EXPECT_EQ(parsed.parts[1].charset, "ks_c_5601-1987");
    EXPECT_EQ(parsed.parts[2].fileName, "setup.exe");
    EXPECT_EQ(parsed.parts[2].contentType, "application/octet-stream");
    EXPECT_EQ(parsed.parts[2].bytes, binary);
}

// The relay at its defaults takes at most 32 MiB (its SIZE). The size is declared with MAIL FROM;
// a larger message fails before any of it is sent, with the relay's limit in the reason, and
// the session still ends politely.
TEST_F(SmtpServerTest, MessageSizeIsDeclaredAndALargerOneFailsBeforeData) {
    std::size_t before = plain_->messages();
    ASSERT_EQ(mail_->Send(plain_->address, "", ""), S_OK) << mail_->LastFailure();
    ASSERT_EQ(plain_->messages(), before + 1);
    // The relay keeps the message with the line end before the final dot.
    std::string declared =
        "\"SIZE=" + std::to_string(fs::file_size(plain_->message(before + 1)) - 2) + "\"";
    EXPECT_NE(plain_->envelope(before + 1).find(declared), std::string::npos)
        << plain_->envelope(before + 1) << " " << declared;

    fs::path large = files_.path() / "large.bin";
    // Creates the file empty; resize_file then extends it without writing data.
    std::ofstream(large, std::ios::binary).close();
    fs::resize_file(large, 25'000'000);  // sparse; encoded it passes 32 MiB
    mail_->Body("<p>with a large file</p>");
    ASSERT_EQ(mail_->Attach(large.string()), S_OK);
    EXPECT_EQ(mail_->Send(plain_->address, "", ""), S_FALSE);
    // 33554432 is 32 × 1048576, the relay's advertised limit, quoted back in the reason.
    EXPECT_NE(mail_->LastFailure().find("limit of 33554432 bytes"), std::string::npos)
        << mail_->LastFailure();
    // Nothing was stored for the refused message.
    EXPECT_EQ(plain_->messages(), before + 1);

    // The relay is still there for the next message, which goes through as usual.
    mail_->Body("<p>small again</p>");
    EXPECT_EQ(mail_->Send(plain_->address, "", ""), S_OK) << mail_->LastFailure();
    EXPECT_EQ(plain_->messages(), before + 2);
}

// The secure server records in its envelope JSON both that the session used TLS and that it
// authenticated.
TEST_F(SmtpServerTest, StartTlsComesBeforeAuth) {
    std::size_t before = secure_->messages();
    ASSERT_EQ(mail_->Send(secure_->address, kUser, kPassword), S_OK) << mail_->LastFailure();
    ASSERT_EQ(secure_->messages(), before + 1);
    std::string envelope = secure_->envelope(before + 1);
    EXPECT_NE(envelope.find("\"tls\": true"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("\"authenticated\": true"), std::string::npos) << envelope;
}

TEST_F(SmtpServerTest, WrongPasswordIsRefused) {
    std::size_t before = secure_->messages();
    EXPECT_EQ(mail_->Send(secure_->address, kUser, "wrong"), S_FALSE);
    // The failed login surfaces as the 530 refusal of MAIL FROM.
    EXPECT_EQ(mail_->LastFailure().substr(0, 3), "530") << mail_->LastFailure();
    EXPECT_EQ(secure_->messages(), before);
}

TEST_F(SmtpServerTest, RequiredTlsNeedsAServerThatOffersIt) {
    mail_->RequireTls(true);
    // The plain server offers no STARTTLS, so a required TLS fails and the reason names it.
    EXPECT_EQ(mail_->Send(plain_->address, "", ""), S_FALSE);
    EXPECT_NE(mail_->LastFailure().find("STARTTLS"), std::string::npos) << mail_->LastFailure();
}

TEST_F(SmtpServerTest, RequiredTlsChecksTheCertificate) {
    mail_->RequireTls(true);
    {
        // SSL_CERT_FILE points at a file that does not exist, so the self-signed certificate
        // cannot be verified; the setting is undone when the block ends.
        orvane::test::ScopedEnv untrusted("SSL_CERT_FILE", (files_.path() / "none.pem").string());
        EXPECT_EQ(mail_->Send(secure_->address, kUser, kPassword), S_FALSE);
        EXPECT_NE(mail_->LastFailure().find("certificate"), std::string::npos)
            << mail_->LastFailure();
    }
    // Trusting the server's own cert.pem lets the same required-TLS send succeed.
    orvane::test::ScopedEnv trusted("SSL_CERT_FILE",
                                    (secure_->folder->path() / "cert.pem").string());
    mail_->Body("<p>second</p>");
    EXPECT_EQ(mail_->Send(secure_->address, kUser, kPassword), S_OK) << mail_->LastFailure();
}

TEST_F(SmtpServerTest, RequiredTlsFromTheSettingsFile) {
    // The settings file goes under the suite's configuration folder, where a component created by
    // kProgId reads RequireTLS and fails against the plain server.
    fs::create_directories(config_->path() / "VeltraSoft");
    std::ofstream(config_->path() / "VeltraSoft" / "Ketmail.ini") << "[SMTP]\nRequireTLS=1\n";
    orvane::Component strict = orvane::createComponent(kProgId, kInterfaceId);
    ASSERT_TRUE(strict) << strict.error();
    IMail* mail = strict.as<IMail>();
    mail->From("Admin", "admin@example.com");
    mail->To("Kim", "kim@example.com");
    mail->Body("x");
    EXPECT_EQ(mail->Send(plain_->address, "", ""), S_FALSE);
    // The folder is shared by the whole suite, so the file is removed for the tests that follow.
    fs::remove(config_->path() / "VeltraSoft" / "Ketmail.ini");
}

// ketmail-send, the administrators' tool, through the same component.
class KetmailSendTest : public SmtpServerTest {
  protected:
    // Runs the command-line tool with fixed sender, recipient, subject and body file plus the
    // extra arguments, passing the password only through KETMAIL_PASSWORD; it waits up to 120 s.
    std::pair<int, std::string> run(const std::vector<std::string>& extra,
                                    const std::string& password) {
        fs::path body = files_.path() / "body.html";
        std::ofstream(body) << "<p>check</p>\n";
        std::vector<std::string> argv = {ORVANE_BIN_DIR "/ketmail-send",
                                         "--from-name",
                                         "Admin",
                                         "--from",
                                         "admin@example.com",
                                         "--to-name",
                                         "Kim",
                                         "--to",
                                         "kim@example.com",
                                         "--subject",
                                         "Relay check",
                                         "--body",
                                         body.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        test::ChildProcess tool(argv, {{"KETMAIL_PASSWORD", password}});
        std::optional<int> status = tool.wait(120s);
        // A tool that does not exit in time reports status -1.
        return {status.value_or(-1), tool.output()};
    }
};

TEST_F(KetmailSendTest, SendsWithThePasswordFromTheEnvironment) {
    fs::path extra = files_.path() / "report.txt";
    std::ofstream(extra, std::ios::binary) << "attached\r\n";
    std::size_t before = secure_->messages();
    auto [status, output] =
        run({"--server", secure_->address, "--user", kUser, "--attach", extra.string()}, kPassword);
    EXPECT_EQ(status, 0) << output;
    ASSERT_EQ(secure_->messages(), before + 1);
    test::ParsedMessage parsed =
        test::PythonMimeParser::parseFile(secure_->message(before + 1), false);
    ASSERT_TRUE(parsed.ok);
    // The body file keeps its bare LF ending, and the attachment its CR LF.
    ASSERT_EQ(parsed.parts.size(), 2u);
    EXPECT_EQ(parsed.parts[0].bytes, "<p>check</p>\n");
    EXPECT_EQ(parsed.parts[1].bytes, "attached\r\n");
}

TEST_F(KetmailSendTest, FailureExitsOneWithTheReply) {
    auto [status, output] = run({"--server", secure_->address, "--user", kUser}, "wrong");
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("530"), std::string::npos) << output;
    // The tool's output must not echo the password it was given.
    EXPECT_EQ(output.find("wrong"), std::string::npos) << output;
}

TEST_F(KetmailSendTest, RefusesAPasswordOnTheCommandLine) {
    // A password on the command line is refused, and the message points to KETMAIL_PASSWORD
    // instead.
    auto [status, output] = run({"--server", plain_->address, "--password", "x"}, "");
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("KETMAIL_PASSWORD"), std::string::npos) << output;
}

}  // namespace
}  // namespace ketmail
