#include "common/DailyLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "TempFolder.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

orvane::DailyLog::NameForDay testName() {
    return [](int y, int m, int d) {
        char name[64];
        std::snprintf(name, sizeof name, "site(server)_name_Log_%04d%02d%02d.txt", y, m, d);
        return std::string(name);
    };
}

}  // namespace

TEST(DailyLog, WritesStampedCrLfLinesIntoTheDaysFileAndAppendsOnReopen) {
    orvane::test::TempFolder dir;
    std::filesystem::path path;
    {
        orvane::DailyLog log(dir.path() / "Log_OrvaneServer", testName());
        ASSERT_TRUE(log.open());
        log.write("Socket Accepted");
        path = log.currentPath();
    }
    {
        orvane::DailyLog log(dir.path() / "Log_OrvaneServer", testName());
        ASSERT_TRUE(log.open());
        log.write("Analysis 시작합니다.");
    }
    std::string text = readAll(path);
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(\[\d\d:\d\d:\d\d\] Socket Accepted\r\n)"
                                          R"(\[\d\d:\d\d:\d\d\] Analysis 시작합니다\.\r\n)")))
        << text;
    EXPECT_TRUE(std::regex_search(path.filename().string(),
                                  std::regex(R"(^site\(server\)_name_Log_\d{8}\.txt$)")));
}

TEST(DailyLog, LinesFromManyThreadsNeverInterleave) {
    orvane::test::TempFolder dir;
    orvane::DailyLog log(dir.path(), testName());
    ASSERT_TRUE(log.open());
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 2000; ++i) {
                log.write("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    threads.clear();
    log.flush();
    std::istringstream lines(readAll(log.currentPath()));
    std::string line;
    int count = 0;
    std::regex shape(R"(\[\d\d:\d\d:\d\d\] thread \d line \d+\r)");
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
        ++count;
    }
    EXPECT_EQ(count, 8000);
}

TEST(DailyLog, OpenFailsWhenTheFolderCannotBeCreated) {
    orvane::test::TempFolder dir;
    std::ofstream(dir.path() / "file") << "x";
    orvane::DailyLog log(dir.path() / "file" / "logs", testName());
    EXPECT_FALSE(log.open());
}

TEST(DailyLog, CopiesEveryLineToStandardErrorAsOneLine) {
    orvane::test::TempFolder dir;
    std::filesystem::path captured = dir.path() / "stderr.txt";
    std::fflush(stderr);
    int saved = ::dup(2);
    std::FILE* sink = std::fopen(captured.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    ::dup2(::fileno(sink), 2);
    {
        orvane::DailyLog log(dir.path() / "Log_OrvaneServer", testName());
        log.copyToStderr(true);
        ASSERT_TRUE(log.open());
        log.write("Socket Accepted");
        log.write("두 줄의\n메시지\r\n끝");
        log.flush();
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(sink);
    EXPECT_EQ(readAll(captured), "Socket Accepted\n두 줄의 메시지  끝\n");
}

TEST(DailyLog, LinesTheFileCannotTakeAreCountedAsDropped) {
    orvane::test::TempFolder dir;
    std::filesystem::path folder = dir.path() / "Log_OrvaneServer";
    std::filesystem::path name;
    {
        orvane::DailyLog probe(folder, testName());
        ASSERT_TRUE(probe.open());
        name = probe.currentPath();
    }
    // The day's file is a device that is always full.
    std::filesystem::remove(name);
    std::filesystem::create_symlink("/dev/full", name);
    orvane::DailyLog log(folder, testName());
    ASSERT_TRUE(log.open());
    EXPECT_EQ(log.droppedLines(), 0u);
    log.write("one");
    log.write("two");
    log.flush();
    EXPECT_EQ(log.droppedLines(), 2u);
}
