#include "common/DailyLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <optional>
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

// Standard error goes to a file while it lives.
class CapturedStderr {
  public:
    explicit CapturedStderr(std::filesystem::path path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // Puts standard error back and returns what went to it.
    std::string text() {
        restore();
        return readAll(path_);
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }

    std::filesystem::path path_;
    int saved_ = -1;
};

// Waits (at most two seconds) for the wall-clock second to change and returns the new one.
std::time_t startOfNextSecond() {
    std::time_t start = std::time(nullptr);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::time(nullptr) == start && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    return std::time(nullptr);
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

// Threads write in rounds, half of them holding their lines in groups; between rounds one of them
// logs a marker (and once flushes). Every line
// is in the file once, each thread's lines in its own order, and no line crosses a marker: the
// file keeps the order in which lines were written across threads too.
TEST(DailyLog, ManyThreadsWritingAtOnceKeepEveryLineOnceInTheOrderWritten) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    constexpr int kPerRound = 500;
    orvane::test::TempFolder dir;
    orvane::DailyLog log(dir.path(), testName());
    ASSERT_TRUE(log.open());
    int round = 0;
    std::barrier roundEnd(kThreads, [&]() noexcept {
        log.write("round " + std::to_string(round) + " ends");
        if (round == 1) {
            log.flush();
        }
        ++round;
    });
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                for (int i = 0; i < kPerRound; ++i) {
                    // Odd threads hold their lines in groups of 1 to 12, as the I/O loop does.
                    bool holds = t % 2 == 1;
                    if (holds && i % 12 == t % 12) {
                        log.holdLines();
                    }
                    log.write("t" + std::to_string(t) + " r" + std::to_string(r) + " i" +
                              std::to_string(i));
                    if (holds && (i % 12 == (t + 11) % 12 || i + 1 == kPerRound)) {
                        log.releaseLines();
                    }
                }
                roundEnd.arrive_and_wait();
            }
        });
    }
    threads.clear();
    log.flush();

    std::istringstream lines(readAll(log.currentPath()));
    std::string line;
    std::regex shape(R"(\[\d\d:\d\d:\d\d\] (?:t(\d) r(\d) i(\d+)|round (\d) ends)\r)");
    std::map<int, int> nextOfThread;  // thread -> round * kPerRound + i expected next
    int markers = 0;
    int count = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        ++count;
        if (m[4].matched) {
            ASSERT_EQ(std::stoi(m[4].str()), markers) << "marker out of order";
            ++markers;
            continue;
        }
        int t = std::stoi(m[1].str());
        int r = std::stoi(m[2].str());
        int i = std::stoi(m[3].str());
        ASSERT_EQ(r, markers) << line << ": crossed a round's marker";
        ASSERT_EQ(r * kPerRound + i, nextOfThread[t]) << line << ": lost, repeated or reordered";
        ++nextOfThread[t];
    }
    EXPECT_EQ(markers, kRounds);
    EXPECT_EQ(count, kThreads * kRounds * kPerRound + kRounds);
}

// A thread keeps a buffer per log; a new log made where a destroyed one lived (same address)
// must get lines of its own, and the other log keeps its lines.
TEST(DailyLog, ALogMadeWhereADestroyedOneLivedKeepsItsOwnLines) {
    orvane::test::TempFolder dir;
    orvane::DailyLog other(dir.path() / "other", testName());
    ASSERT_TRUE(other.open());
    std::optional<orvane::DailyLog> slot;
    slot.emplace(dir.path() / "first", testName());
    ASSERT_TRUE(slot->open());
    const orvane::DailyLog* firstAddress = &*slot;
    slot->write("first 1");
    other.write("other 1");
    slot->write("first 2");
    slot.reset();

    slot.emplace(dir.path() / "second", testName());
    ASSERT_EQ(&*slot, firstAddress);
    ASSERT_TRUE(slot->open());
    slot->write("second 1");
    other.write("other 2");
    slot->flush();
    other.flush();

    std::regex stamp(R"(\[\d\d:\d\d:\d\d\] )");
    auto texts = [&](const std::filesystem::path& p) {
        return std::regex_replace(readAll(p), stamp, "");
    };
    EXPECT_EQ(texts(slot->currentPath()), "second 1\r\n");
    EXPECT_EQ(texts(other.currentPath()), "other 1\r\nother 2\r\n");
    std::filesystem::path first = dir.path() / "first" / slot->currentPath().filename();
    EXPECT_EQ(texts(first), "first 1\r\nfirst 2\r\n");
}

TEST(DailyLog, LinesWrittenBeforeOpenReachTheFileOnceItIsOpen) {
    orvane::test::TempFolder dir;
    orvane::DailyLog log(dir.path(), testName());
    log.write("before 1");
    std::jthread([&log] { log.write("before 2"); }).join();
    log.flush();  // the writer has taken them and must keep them until the file is there
    ASSERT_TRUE(log.open());
    log.write("after");
    log.flush();
    std::string text =
        std::regex_replace(readAll(log.currentPath()), std::regex(R"(\[\d\d:\d\d:\d\d\] )"), "");
    EXPECT_EQ(text, "before 1\r\nbefore 2\r\nafter\r\n");
}

// A thread that holds its lines hands them over together on release, in the order it wrote
// them; what another thread writes meanwhile comes first; past the bound all of them are dropped
// and counted.
TEST(DailyLog, HeldLinesJoinTheLogTogetherOnRelease) {
    orvane::test::TempFolder dir;
    orvane::DailyLog log(dir.path(), testName(), 200);
    ASSERT_TRUE(log.open());
    log.write("before");
    log.holdLines();
    log.write("held 1");
    log.write("held 2");
    std::thread([&log] { log.write("other thread"); }).join();
    log.flush();
    EXPECT_EQ(readAll(log.currentPath()).find("held"), std::string::npos);
    log.releaseLines();
    log.write("after");
    log.holdLines();
    for (int i = 0; i < 10; ++i) {
        log.write("too much for the bound");
    }
    log.releaseLines();
    log.flush();
    std::string text =
        std::regex_replace(readAll(log.currentPath()), std::regex(R"(\[\d\d:\d\d:\d\d\] )"), "");
    EXPECT_EQ(text.substr(0, text.find("로그")),
              "before\r\nother thread\r\nheld 1\r\nheld 2\r\nafter\r\n");
    EXPECT_EQ(log.droppedLines(), 10u);
}

// Pages of the first `bytes` of a file that are in the page cache.
std::size_t residentPages(const std::filesystem::path& path, std::size_t bytes) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        return 0;
    }
    std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    ::mincore(map, bytes, in.data());
    ::munmap(map, bytes);
    std::size_t n = 0;
    for (unsigned char c : in) {
        n += c & 1;
    }
    return n;
}

// A busy log hands the pages it wrote back to the system a few megabytes behind its end, rather
// than filling memory with lines nobody reads back.
TEST(DailyLog, WrittenPagesLeaveTheCacheBehindTheEnd) {
    orvane::test::TempFolder dir;
    orvane::DailyLog log(dir.path(), testName());
    ASSERT_TRUE(log.open());
    const std::string line(1000, 'x');
    for (int megabyte = 0; megabyte < 40; ++megabyte) {
        for (int i = 0; i < 1000; ++i) {
            log.write(line);
        }
        log.flush();
    }
    constexpr std::size_t kFirst = 8 * 1024 * 1024;
    std::size_t pages = kFirst / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_LT(residentPages(log.currentPath(), kFirst), pages / 2);
    EXPECT_GT(std::filesystem::file_size(log.currentPath()), 40u * 1000 * 1000);
}

TEST(DailyLog, OpenFailsWhenTheFolderCannotBeCreated) {
    orvane::test::TempFolder dir;
    std::ofstream(dir.path() / "file") << "x";
    orvane::DailyLog log(dir.path() / "file" / "logs", testName());
    EXPECT_FALSE(log.open());
}

TEST(DailyLog, CopiesEveryLineToStandardErrorAsOneLine) {
    orvane::test::TempFolder dir;
    CapturedStderr captured(dir.path() / "stderr.txt");
    {
        orvane::DailyLog log(dir.path() / "Log_OrvaneServer", testName());
        log.copyToStderr(true);
        ASSERT_TRUE(log.open());
        log.write("Socket Accepted");
        log.write("두 줄의\n메시지\r\n끝");
        log.flush();
    }
    EXPECT_EQ(captured.text(), "Socket Accepted\n두 줄의 메시지  끝\n");
}

// A flood within one second: 200 lines reach standard error, the file has all of them, and the
// next line copied (an urgent one in the same second, a line of a later second, or the end of the
// log) says how many were left out.
TEST(DailyLog, CopiesAtMost200LinesASecondToStandardErrorAndSaysHowManyWereLeftOut) {
    constexpr int kFlood = 1000;
    orvane::test::TempFolder dir;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        expected += "flood " + std::to_string(i) + "\n";
    }
    // A run counts only if the flood stayed within one second; a slow machine tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::filesystem::path folder = dir.path() / std::to_string(attempt);
        CapturedStderr captured(dir.path() / ("stderr" + std::to_string(attempt)));
        std::filesystem::path path;
        bool oneSecond = false;
        {
            orvane::DailyLog log(folder, testName());
            log.copyToStderr(true);
            ASSERT_TRUE(log.open());
            std::time_t second = startOfNextSecond();
            for (int i = 0; i < kFlood / 2; ++i) {
                log.write("flood " + std::to_string(i));
            }
            log.holdLines();
            for (int i = kFlood / 2; i < kFlood; ++i) {
                log.write("flood " + std::to_string(i));
            }
            log.releaseLines();
            log.writeUrgent("urgent");
            log.flush();
            oneSecond = std::time(nullptr) == second;
            startOfNextSecond();
            log.write("later");
            log.write("\r\n");
            log.flush();
            log.write("last");
            path = log.currentPath();
        }
        std::string text = captured.text();
        if (!oneSecond) {
            continue;
        }
        EXPECT_EQ(text, expected +
                            "800 log lines left out here; the log file has them\nurgent\n"
                            "later\n  \nlast\n");
        std::string file = readAll(path);
        std::size_t lines = 0;
        for (std::size_t at = file.find("\r\n"); at != std::string::npos;
             at = file.find("\r\n", at + 2)) {
            ++lines;
        }
        EXPECT_EQ(lines, static_cast<std::size_t>(kFlood) + 5);
        EXPECT_NE(file.find("] flood 999\r\n["), std::string::npos);
        return;
    }
    FAIL() << "no attempt wrote 1000 lines within one second";
}

// Past the share of the last second, the end of the log says how many lines the copy lacks.
TEST(DailyLog, TheEndOfTheLogSaysHowManyLinesTheCopyLeftOut) {
    orvane::test::TempFolder dir;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        expected += "line\n";
    }
    expected += "50 log lines left out here; the log file has them\n";
    // A run counts only if the lines stayed within one second; a slow machine tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        CapturedStderr captured(dir.path() / ("stderr" + std::to_string(attempt)));
        std::time_t second = 0;
        {
            orvane::DailyLog log(dir.path() / std::to_string(attempt), testName());
            log.copyToStderr(true);
            ASSERT_TRUE(log.open());
            second = startOfNextSecond();
            log.holdLines();
            for (int i = 0; i < 250; ++i) {
                log.write("line");
            }
            log.releaseLines();
        }
        std::string text = captured.text();
        if (std::time(nullptr) == second) {
            EXPECT_EQ(text, expected);
            return;
        }
    }
    FAIL() << "no attempt wrote 250 lines within one second";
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

// The day's file is a pipe whose reader does not read: the disk stalls. Writers must keep going,
// lines beyond the bound are dropped and counted, and once the pipe is read again the log says
// how many were lost; every line is either in the file or counted.
TEST(DailyLog, AStalledDiskNeverHoldsUpWritersAndTheLossIsCountedAndLogged) {
    orvane::test::TempFolder dir;
    std::filesystem::path folder = dir.path() / "Log_OrvaneServer";
    std::filesystem::path name;
    {
        orvane::DailyLog probe(folder, testName());
        ASSERT_TRUE(probe.open());
        name = probe.currentPath();
    }
    std::filesystem::remove(name);
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    constexpr int kLines = 20000;
    std::string received;
    std::uint64_t lost = 0;
    std::future<void> drain;
    {
        orvane::DailyLog log(folder, testName(), 64 * 1024);
        ASSERT_TRUE(log.open());
        auto writers = std::async(std::launch::async, [&log] {
            for (int i = 0; i < kLines; ++i) {
                log.write("line " + std::to_string(i) + std::string(80, '.'));
            }
        });
        ASSERT_EQ(writers.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "a writer waited for the stalled disk";
        std::uint64_t dropped = log.droppedLines();
        EXPECT_GT(dropped, 0u);

        // The disk comes back: read until the loss is reported (in one notice or several).
        auto reported = [&received] {
            std::uint64_t sum = 0;
            std::regex notice("로그 (\\d+)줄을 기록하지 못했습니다\\.");
            for (std::sregex_iterator it(received.begin(), received.end(), notice), end; it != end;
                 ++it) {
                sum += std::stoull((*it)[1].str());
            }
            return sum;
        };
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char chunk[65536];
        while (reported() < dropped && std::chrono::steady_clock::now() < until) {
            pollfd p{reader, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                ssize_t n = ::read(reader, chunk, sizeof chunk);
                if (n > 0) {
                    received.append(chunk, static_cast<std::size_t>(n));
                }
            }
        }
        EXPECT_EQ(reported(), dropped) << "the lost lines were not reported";
        EXPECT_EQ(log.droppedLines(), dropped);
        lost = dropped;
        // Whatever is still on its way is read while the log closes.
        drain = std::async(std::launch::async, [&received, reader] {
            char rest[65536];
            for (int idle = 0; idle < 300;) {
                pollfd p{reader, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) {
                    ++idle;
                    continue;
                }
                ssize_t n = ::read(reader, rest, sizeof rest);
                if (n <= 0) {
                    return;  // the log closed its end
                }
                received.append(rest, static_cast<std::size_t>(n));
            }
        });
    }
    drain.wait();
    std::size_t inFile = 0;
    for (std::size_t at = received.find("] line "); at != std::string::npos;
         at = received.find("] line ", at + 1)) {
        ++inFile;
    }
    EXPECT_EQ(inFile + lost, static_cast<std::size_t>(kLines));
    ::close(reader);
}
