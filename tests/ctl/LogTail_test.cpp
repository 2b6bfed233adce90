// Reading a daily log from outside, and the JSON texts of orvane-ctl.
#include "tools/ctl/LogTail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "common/JsonText.h"

namespace orvane::tools {
namespace {

TEST(LogTail, LastLinesReachBackAcrossReadBlocksAndLeaveAnUnfinishedLine) {
    test::TempFolder dir;
    std::filesystem::path file = dir.path() / "log.txt";
    {
        std::ofstream out(file, std::ios::binary);
        // 20000 CRLF lines make the file large enough that reaching back 15000 lines takes more
        // than one read block.
        for (int i = 0; i < 20000; ++i) {
            out << "[10:00:00] line " << i << "\r\n";
        }
        // A last line with no line break is one still being written, so it is not returned.
        out << "[10:00:01] still being writ";
    }
    std::uintmax_t end = 0;
    std::vector<std::string> lines = LogTail::lastLines(file, 15000, end);
    ASSERT_EQ(lines.size(), 15000u);
    EXPECT_EQ(lines.front(), "[10:00:00] line 5000");
    EXPECT_EQ(lines.back(), "[10:00:00] line 19999");
    // end is the offset just past the last line break: the file size minus the unfinished tail.
    EXPECT_EQ(end,
              std::filesystem::file_size(file) - std::string("[10:00:01] still being writ").size());

    // Asking for zero lines returns none, asking for more lines than exist returns all 20000, and
    // a missing file gives an empty list.
    EXPECT_EQ(LogTail::lastLines(file, 0, end).size(), 0u);
    EXPECT_EQ(LogTail::lastLines(file, 30000, end).size(), 20000u);
    EXPECT_TRUE(LogTail::lastLines(dir.path() / "missing.txt", 5, end).empty());
}

TEST(LogTail, NewestPicksTheLatestFileOfTheServer) {
    test::TempFolder dir;
    std::ofstream(dir.path() / "ambrel(veltrasoft)_a_Log_20261213.txt") << "x";
    std::ofstream(dir.path() / "other(x)_a_Log_20261215.txt") << "x";
    std::ofstream(dir.path() / "ambrel(veltrasoft)_a_Log_20261214.txt") << "x";
    // Backdating one file leaves the 20261214 file the newest with this prefix, whether judged by
    // name or by time; the later file with another prefix must not count.
    std::filesystem::last_write_time(
        dir.path() / "ambrel(veltrasoft)_a_Log_20261213.txt",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    auto found = LogTail::newest(dir.path(), "ambrel(veltrasoft)_");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "ambrel(veltrasoft)_a_Log_20261214.txt");
    EXPECT_FALSE(LogTail::newest(dir.path(), "nobody("));
}

TEST(JsonText, EscapesWhatJsonRequiresAndKeepsUtf8) {
    EXPECT_EQ(jsonString("관리자 \"a\\b\"\n\t\x01"), "\"관리자 \\\"a\\\\b\\\"\\n\\t\\u0001\"");
    // add inserts its value as raw JSON (3 stays a number), while addString quotes its value.
    EXPECT_EQ(JsonObject().addBool("ok", true).add("n", "3").addString("s", "x").text(),
              "{\"ok\":true,\"n\":3,\"s\":\"x\"}");
}

}  // namespace
}  // namespace orvane::tools
