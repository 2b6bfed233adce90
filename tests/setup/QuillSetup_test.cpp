// The installer launcher run as a new member runs it: a copy of the program with a trailer
// appended, against a real FTP server on 127.0.0.1 that serves a test installer.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "FtpServer.h"
#include "LogWait.h"
#include "RunFile.h"
#include "TempFolder.h"
#include "common/InstallTrailer.h"
#include "common/Secrets.h"
#include "common/Settings.h"
#include "setup/FileChecksum.h"

namespace {

using orvane::InstallTrailer;
using orvane::test::ScopedEnv;
using orvane::test::TempFolder;
using namespace std::chrono_literals;

// The FTP account password, given to the server and stored in the launcher's settings.
constexpr const char* kPassword = "ftp-secret";
constexpr const char* kDownloadFailed =
    "[Quill Messenger] 인스톨 파일을 다운로드하는데 실패하였습니다.\n담당자에게 문의하십시요!";
constexpr const char* kNoServerInformation =
    "[Quill Messenger] 이 설치 파일에는 서버 정보가 없어 인스톨을 진행할수 없습니다.\n관리자가 "
    "메일로 보낸 설치 파일을 실행하십시요!";
constexpr const char* kNoConnection =
    "[Quill Messenger] 서버 연결에 실패하여 인스톨을 진행할수 없습니다.\n담당자에게 "
    "문의하십시요!";

// Writes a /bin/sh script and creates its folders; the file's permissions are left as they are.
void writeScript(const std::filesystem::path& file, const std::string& body) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "#!/bin/sh\n" << body << "\n";
}

TEST(InstallTrailerTest, ReadsFiveFieldsAndRefusesIncompleteOnes) {
    InstallTrailer t{"본사 메신저", "10.1.2.3", "9201", "kim", "pw|x"};
    auto parsed = InstallTrailer::parse(
        InstallTrailer{"본사 메신저", "10.1.2.3", "9201", "kim", "pw"}.block());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->serverName, "본사 메신저");
    EXPECT_EQ(parsed->ipAddress, "10.1.2.3");
    EXPECT_EQ(parsed->port, "9201");
    EXPECT_EQ(parsed->userID, "kim");
    EXPECT_EQ(parsed->password, "pw");
    // t has a '|' inside its password, and only its size is checked: the block is always 256
    // bytes.
    EXPECT_EQ(t.block().size(), 256u);

    struct Case {
        std::string block;
        bool valid;
    };
    std::string pad(200, '\0');
    // Fields sit between '|' separators after one leading character; padding after the last
    // separator is no field, and an empty field or a line break makes the block invalid.
    const Case cases[] = {
        {"|a|b|c|d|e|" + pad, true},
        {"Xa|b|c|d|e|", true},        // the leading character is never read
        {"|a|b|c|d||" + pad, false},  // empty fifth field
        {"|a|b|c|d|" + pad, false},   // fifth field missing: padding is no field
        {"|a||c|d|e|", false},
        {"|a\nb|b|c|d|e|", false},  // a line break would split a settings line
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstallTrailer::parse(c.block).has_value(), c.valid) << c.block;
    }
}

class QuillSetupTest : public ::testing::Test {
  protected:
    // Runs once per suite: the installer script writes its arguments to installer-ran beside
    // wherever it runs, and its SHA-256 is taken so each test can publish it with the mirror.
    static void SetUpTestSuite() {
        suite_ = new TempFolder;
        std::filesystem::path ftp = suite_->path() / "ftp";
        writeScript(ftp / "Install" / "QuillMsg" / "QuillMsg_setup",
                    "echo \"$@\" > \"$(dirname \"$0\")/installer-ran\"");
        server_ = new orvane::test::FtpServer(ftp, "quill", kPassword);
        installerSha_ =
            orvane::setup::sha256Of(ftp / "Install" / "QuillMsg" / "QuillMsg_setup").value_or("");
    }
    // The server is deleted before the folder it serves.
    static void TearDownTestSuite() {
        delete server_;
        delete suite_;
    }

    // Each test starts from a reachable mirror with the right checksum and the password stored
    // protected; tests override these as they need.
    void SetUp() override {
        ASSERT_TRUE(server_->ready()) << "pyftpdlib did not start";
        std::filesystem::create_directories(launchFolder_);
        // A mirror entry is host:port, optionally followed by the installer's expected SHA-256.
        setMirrors("127.0.0.1:" + std::to_string(server_->port()) + " " + installerSha_);
        ASSERT_TRUE(orvane::Settings("QuillSetup").setProtected("Download", "Password", kPassword));
    }

    static void setMirrors(const std::string& mirrors) {
        ASSERT_TRUE(orvane::Settings("QuillSetup").setString("Download", "Mirrors", mirrors));
    }

    // A copy of the launcher carrying the trailer block.
    void makeLauncher(const std::string& trailer) {
        // The old copy goes first because copy_file with default options fails on an existing
        // target.
        std::filesystem::remove(launcher_);
        std::filesystem::copy_file(std::string(ORVANE_BIN_DIR) + "/QuillSetup", launcher_);
        // The trailer is appended after the program's own bytes, in binary mode so it is written
        // unchanged.
        std::ofstream(launcher_, std::ios::app | std::ios::binary) << trailer;
    }

    orvane::test::FileRun run() {
        // The launcher runs headless, and its output is captured through out.txt in the test's own
        // folder.
        return orvane::test::runFile(launcher_, {"--headless"}, dir_.path() / "out.txt");
    }

    // The installer is downloaded into and run from launchFolder_, so its marker shows up there;
    // waits up to 10 s.
    bool installerRan() {
        return orvane::test::waitUntil(
            [&] { return std::filesystem::exists(launchFolder_ / "installer-ran"); }, 10s);
    }

    static inline TempFolder* suite_ = nullptr;
    static inline orvane::test::FtpServer* server_ = nullptr;
    static inline std::string installerSha_;

    TempFolder dir_;
    // Members are built in declaration order: dir_ exists before config_ points XDG_CONFIG_HOME
    // into it, and client_ is built after that.
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    std::filesystem::path launchFolder_ = dir_.path() / "mail";
    // The launcher sits in the same folder the installer is downloaded into, which the checks
    // below rely on.
    std::filesystem::path launcher_ = launchFolder_ / "QuillSetup (1)";
    orvane::Settings client_{"QuillMsg"};
};

TEST_F(QuillSetupTest, FirstServerDownloadsVerifiesAndStartsTheInstaller) {
    // The administrator wrote the FTP password in plain text: it works and gets sealed.
    ASSERT_TRUE(orvane::Settings("QuillSetup").setString("Download", "Password", kPassword));
    makeLauncher(InstallTrailer{"본사 메신저", "10.1.2.3", "9201", "kim", "kim1234"}.block());
    auto result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Loading install information . . .\nPlease wait a moment !\n"),
              std::string::npos);
    EXPECT_NE(result.output.find("인스톨 파일 실행 성공"), std::string::npos) << result.output;
    EXPECT_TRUE(installerRan());
    EXPECT_EQ(orvane::setup::sha256Of(launchFolder_ / "QuillMsg_setup").value_or(""),
              installerSha_);
    // No partial file may be left once the installer is in place.
    EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "QuillMsg_setup.part"));
    EXPECT_TRUE(orvane::Secrets::isSealed(
        orvane::Settings("QuillSetup").getString("Download", "Password")));

    // The trailer registers one server entry, whose password is stored sealed yet readable through
    // getProtected.
    EXPECT_EQ(client_.getInt("OrvaneServer", "TotalCnt"), 1);
    EXPECT_EQ(client_.getString("OrvaneServer", "OrvaneEntry0"), "본사 메신저");
    const std::string section = "OrvaneServer\\본사 메신저";
    EXPECT_EQ(client_.getInt(section, "bCheck"), 1);
    EXPECT_EQ(client_.getString(section, "ServerName"), "본사 메신저");
    EXPECT_EQ(client_.getString(section, "IPAddress"), "10.1.2.3");
    EXPECT_EQ(client_.getString(section, "Port"), "9201");
    EXPECT_EQ(client_.getString(section, "UserID"), "kim");
    EXPECT_TRUE(orvane::Secrets::isSealed(client_.getString(section, "Password")));
    EXPECT_EQ(client_.getProtected(section, "Password"), "kim1234");

    // The same launcher again: the entry stays single, its values are written afresh.
    ASSERT_TRUE(client_.setString(section, "IPAddress", "changed"));
    // The marker is removed so the second run must create it again, and the changed IPAddress
    // shows the entry is rewritten, not skipped.
    std::filesystem::remove(launchFolder_ / "installer-ran");
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_TRUE(installerRan());
    EXPECT_EQ(client_.getInt("OrvaneServer", "TotalCnt"), 1);
    EXPECT_FALSE(client_.find("OrvaneServer", "OrvaneEntry1"));
    EXPECT_EQ(client_.getString(section, "IPAddress"), "10.1.2.3");
}

TEST_F(QuillSetupTest, InstallerThatDoesNotMatchItsChecksumIsNeverRun) {
    makeLauncher(InstallTrailer{"srv", "10.1.2.3", "9201", "kim", "pw"}.block());
    std::string port = std::to_string(server_->port());
    // A wrong 64-character checksum and a mirror with no checksum must each fail the download,
    // leaving neither the installer nor a partial file.
    for (const std::string& mirrors :
         {"127.0.0.1:" + port + " " + std::string(64, 'a'), "127.0.0.1:" + port}) {
        SCOPED_TRACE(mirrors);
        setMirrors(mirrors);
        auto result = run();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(kDownloadFailed), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "QuillMsg_setup"));
        EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "QuillMsg_setup.part"));
    }
    EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "installer-ran"));
}

TEST_F(QuillSetupTest, UnreachableServerOrRefusedLoginIsAConnectionFailure) {
    makeLauncher(InstallTrailer{"srv", "10.1.2.3", "9201", "kim", "pw"}.block());
    std::string closed =
        "127.0.0.1:" + std::to_string(orvane::test::freeLoopbackPort()) + " " + installerSha_;
    // Pass 0 uses a closed loopback port and pass 1 the real server with a wrong password; both
    // must report the same connection failure.
    for (int wrongPassword = 0; wrongPassword < 2; ++wrongPassword) {
        SCOPED_TRACE(wrongPassword);
        if (wrongPassword) {
            setMirrors("127.0.0.1:" + std::to_string(server_->port()) + " " + installerSha_);
            ASSERT_TRUE(orvane::Settings("QuillSetup").setProtected("Download", "Password", "no"));
        } else {
            setMirrors(closed);
        }
        auto result = run();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(kNoConnection), std::string::npos) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "installer-ran"));
}

TEST_F(QuillSetupTest, SecondServerRestartsTheClientAfterAboutFourSeconds) {
    // The client is installed, with one server registered; no mirror is needed now.
    setMirrors("");
    std::filesystem::path install = dir_.path() / "quill";
    // The fake client records its start time in client-ran beside itself.
    writeScript(install / "QuillMsg", "date +%s%N > \"$(dirname \"$0\")/client-ran\"");
    std::filesystem::permissions(install / "QuillMsg", std::filesystem::perms::owner_all);
    // The launcher finds the client through SkinPath; removing it below leaves the client unfound.
    ASSERT_TRUE(client_.setString("Option\\GetFile", "SkinPath", (install / "Skin").string()));
    // With one server already registered, the trailer's server becomes the second entry and
    // TotalCnt rises to 2.
    ASSERT_TRUE(client_.setInt("OrvaneServer", "TotalCnt", 1));
    ASSERT_TRUE(client_.setString("OrvaneServer", "OrvaneEntry0", "first"));
    makeLauncher(InstallTrailer{"second", "10.1.2.4", "9201", "kim", "pw"}.block());

    auto started = std::chrono::steady_clock::now();
    auto result = run();
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(orvane::test::waitUntil(
        [&] { return std::filesystem::exists(install / "client-ran"); }, 10s));
    // The run lasts about four seconds, shown by four progress lines, before the client is started
    // again.
    EXPECT_GE(took, 3500ms);
    EXPECT_LT(took, 8s);
    EXPECT_EQ(orvane::test::countOf(result.output, "추가 접속내용을 갱신하고 있습니다."), 4u)
        << result.output;
    EXPECT_NE(result.output.find("완료되었습니다.\n"), std::string::npos) << result.output;
    EXPECT_EQ(client_.getInt("OrvaneServer", "TotalCnt"), 2);
    EXPECT_EQ(client_.getString("OrvaneServer", "OrvaneEntry1"), "second");
    EXPECT_FALSE(std::filesystem::exists(launchFolder_ / "QuillMsg_setup"));

    // Without SkinPath the client cannot be found: the member is asked to start it.
    ASSERT_TRUE(client_.remove("Option\\GetFile", "SkinPath"));
    auto missing = run();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("완료되었습니다. 퀼메신져를 다시 실행하여 주십시요."),
              std::string::npos)
        << missing.output;
}

TEST_F(QuillSetupTest, InvalidTrailerLeavesTheClientSettingsAloneAndStillDownloads) {
    // The fifth field is empty, so the trailer is invalid; zeros pad it to the 256-byte block
    // size.
    std::string block = "|srv|10.1.2.3|9201|kim||";
    block.resize(256, '\0');
    makeLauncher(block);
    auto result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // An invalid trailer still lets the installer download and run; only the client settings stay
    // unwritten.
    EXPECT_TRUE(installerRan());
    EXPECT_FALSE(client_.find("OrvaneServer", "TotalCnt"));
    EXPECT_FALSE(client_.find("OrvaneServer\\srv", "ServerName"));

    // Without server information a download that cannot connect says what is wrong: the file,
    // not the network. The program as it is built (no trailer at all) says the same.
    setMirrors("127.0.0.1:" + std::to_string(orvane::test::freeLoopbackPort()) + " " +
               installerSha_);
    // Against a closed mirror, both the invalid block and no trailer at all must report
    // kNoServerInformation and not kNoConnection.
    for (const std::string& trailer : {block, std::string()}) {
        SCOPED_TRACE(trailer.size());
        makeLauncher(trailer);
        auto failed = run();
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.output.find(kNoServerInformation), std::string::npos) << failed.output;
        EXPECT_EQ(failed.output.find(kNoConnection), std::string::npos) << failed.output;
    }
}

}  // namespace
