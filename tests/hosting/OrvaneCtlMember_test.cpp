// orvane-ctl's member verbs against the real Pellmar and the server it started: the member is
// added and removed in one chart load each, and the server serves the change.
#include <gtest/gtest.h>

#include <fstream>

#include "FreePort.h"
#include "ProgramRun.h"
#include "ServedFixture.h"
#include "TestClient.h"

namespace orvane::test {
namespace {

// site_, home_ and serverPort_ come from ServedFixture, which has a running Pellmar and a server
// it started for that site.
class OrvaneCtlMember : public ServedFixture {
  protected:
    // Builds "--server SITE|SERVER member ARGS... --pellmar-port N", with the port option after
    // the verb's own arguments. The input path, when one is given, is passed on to runProgram; the
    // --password-stdin case below relies on this.
    ProgramResult ctl(std::vector<std::string> args, const std::filesystem::path& input = {}) {
        std::vector<std::string> all{"--server", site_.siteID + "|" + site_.serverID, "member"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("--pellmar-port");
        all.push_back(std::to_string(home_.port()));
        return runProgram("orvane-ctl", all, home_.home(), std::chrono::seconds(60), input);
    }
};

TEST_F(OrvaneCtlMember, AddedMemberLogsInAndRemovedMemberIsGone) {
    std::filesystem::path password = home_.home() / "password.txt";
    // The password goes into a file that is handed over as input, so it never appears among the
    // arguments.
    std::ofstream(password) << "jung1234\n";
    ProgramResult added =
        ctl({"add", "jung", "--name", "정하늘", "--group", "0002", "--email", "jung@example.com",
             "--mobile", "010-1234-5678", "--may-post", "--password-stdin"},
            password);
    ASSERT_EQ(added.exitCode, 0) << added.output << home_.logText();
    // One query checks the user ID, the group and that --may-post was stored as bWritePublicMsg =
    // 1.
    EXPECT_EQ(count("Member", "UserID = 'jung' AND GroupID = '0002' AND bWritePublicMsg = 1"), "1");
    // The server reloaded its chart: the new member logs in with the password given.
    TestClient jung(serverPort_);
    ASSERT_TRUE(jung.connected());
    // The fixture's current group version is sent with the login.
    EXPECT_TRUE(jung.loginOk("jung", "jung1234", groupVersion()));

    ProgramResult removed = ctl({"remove", "jung"});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_EQ(count("Member", "UserID = 'jung'"), "0");
}

TEST_F(OrvaneCtlMember, UsageAndAMissingHostingManagerHaveTheirCodes) {
    // Each of these exits with 2, the usage code: add without --name, remove given an option, an
    // unknown verb, and a password given as plain text.
    EXPECT_EQ(ctl({"add", "jung", "--group", "0002"}).exitCode, 2);
    EXPECT_EQ(ctl({"remove", "jung", "--name", "x"}).exitCode, 2);
    EXPECT_EQ(ctl({"rename", "jung"}).exitCode, 2);
    EXPECT_EQ(
        ctl({"add", "jung", "--name", "n", "--group", "0002", "--password", "plain"}).exitCode, 2);
    // A free loopback port has no Pellmar behind it, so the verb cannot reach one. It exits with
    // 3, and --json still prints an error object.
    ProgramResult nobody = runProgram("orvane-ctl",
                                      {"--json", "member", "remove", "jung", "--pellmar-port",
                                       std::to_string(freeLoopbackPort())},
                                      home_.home());
    EXPECT_EQ(nobody.exitCode, 3) << nobody.output;
    EXPECT_NE(nobody.output.find("{\"ok\":false,"), std::string::npos) << nobody.output;
}

}  // namespace
}  // namespace orvane::test
