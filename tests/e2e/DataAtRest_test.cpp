// What a real server run leaves in its data folder holds memo texts and member data: the
// database with its WAL and SHM files, the log, the SMS spool and the notice file are for the
// service's user only (files 0600, folders 0700), or for its group as well with [Files]
// GroupAccess=1 (0640, 0750). Never readable by others, whatever umask started the programs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "E2eServer.h"
#include "LogIn.h"
#include "LogWait.h"
#include "ProgramRun.h"
#include "TestDatabase.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// The umask a shell usually hands down, so that only the programs' own modes count.
class OpenUmask {
  public:
    OpenUmask() : saved_(::umask(022)) {}
    ~OpenUmask() { ::umask(saved_); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

  private:
    mode_t saved_;
};

class DataAtRest : public ::testing::TestWithParam<bool> {};

TEST_P(DataAtRest, EveryFileAndFolderTheServerWritesIsPrivate) {
    const bool group = GetParam();
    const unsigned file = group ? 0640 : 0600;
    const unsigned folder = group ? 0750 : 0700;
    OpenUmask umask;
    E2eServer server;
    if (group) {
        server.setSetting("Files", "GroupAccess", "1");
    }
    ASSERT_TRUE(server.start());
    // An SMS alarm for a member with a mobile number fills the spool.
    std::unique_ptr<TestClient> kim = logInTo(server, "kim");
    ASSERT_TRUE(kim);
    ASSERT_TRUE(kim->sendText(protocol::ALARM_MESSAGE, "|1|1|kim|회의|20261217|1830|010|0|"));
    ASSERT_TRUE(server.waitForLog("번호로 알람을 전송하였습니다."));
    // The operator's message: the notice file, written by orvane-ctl as the server's user.
    ASSERT_TRUE(waitUntil([&] {
        return runProgram("orvane-ctl", {"message", "점검 안내"}, server.home()).exitCode == 0;
    }));

    const fs::path log = server.logFile();
    const std::pair<fs::path, unsigned> expected[] = {
        {log, file},
        {log.parent_path(), folder},
        {server.home() / "sms" / "outbox.txt", file},
        {server.home() / "sms", folder},
        {server.home() / "Brel_AllMsg.txt", file},
    };
    for (const auto& [path, mode] : expected) {
        EXPECT_EQ(modeOf(path), mode) << path;
    }
    if (!onPostgres()) {
        // Written by the test before the server started, with the database layer's own mode;
        // SQLite gives the WAL and SHM files the database file's mode.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::path path = server.home() / ("OrvaneDB.db" + std::string(suffix));
            ASSERT_TRUE(fs::exists(path)) << path;
            EXPECT_EQ(modeOf(path), 0600u) << path;
        }
    }
    EXPECT_EQ(server.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DataAtRest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& run) {
                             return run.param ? "GroupAccess" : "OwnerOnly";
                         });

}  // namespace
}  // namespace orvane::test
