/*
 * Checks the log line buffer. Single lines and held Formatted groups are appended, and take hands
 * them out as byte ranges, each with its line count and day. Consecutive lines of one thread and
 * day share a range. split cuts the ranges back into lines with firstLine. The second test has
 * four threads append at once while the main thread keeps draining, then checks per-thread order
 * and the total count.
 */
#include "common/LogLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two different days, so a day change can be seen to split a range.
constexpr int kDay = 20261214;
constexpr int kNextDay = 20261215;

struct Handed {
    std::string bytes;
    std::size_t count = 0;
    int day = 0;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of ranges, and operator<<
    // prints them on failure.
    bool operator==(const Handed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Handed& h) {
    return out << '{' << h.count << " lines of " << h.day << ": " << h.bytes << '}';
}

std::vector<Handed> takeAll(orvane::LogLines& lines) {
    std::vector<Handed> handed;
    lines.take([&](std::string_view bytes, std::size_t count, int day) {
        handed.push_back(Handed{std::string(bytes), count, day});
    });
    return handed;
}

// Splits what was handed out into single lines the way the copy to standard error does.
std::vector<std::string> split(const std::vector<Handed>& handed) {
    std::vector<std::string> out;
    for (const Handed& h : handed) {
        std::string_view rest = h.bytes;
        // The number of lines left is passed along, so a line whose text has its own break still
        // comes out whole: with one line left, "[a] two\r\nlines\r\n" is taken as a single line.
        for (std::size_t left = h.count; left > 0; --left) {
            std::string_view line = orvane::LogLines::firstLine(rest, left);
            out.emplace_back(line);
            rest.remove_prefix(line.size());
        }
        // Every byte of a range must belong to one of its counted lines.
        EXPECT_TRUE(rest.empty()) << h;
    }
    return out;
}

}  // namespace

// A thread's consecutive lines travel as one range; another thread's line in between, a new day
// and a line whose text holds a line break each start a new one.
TEST(LogLines, ConsecutiveLinesOfOneThreadAndDayTravelAsOneRange) {
    orvane::LogLines lines;
    lines.append("[a] ", "1", kDay);
    lines.append("[a] ", "2", kDay);
    std::thread([&lines] { lines.append("[b] ", "other", kDay); }).join();
    lines.append("[a] ", "3", kDay);
    orvane::LogLines::Formatted held;
    held.add("[a] ", "4", kDay);
    held.add("[a] ", "5", kDay);
    held.add("[a] ", "6", kNextDay);
    // A text with an inner break still counts as one line, so six adds give six lines, but it
    // travels in a range of its own.
    held.add("[a] ", "two\r\nlines", kNextDay);
    held.add("[a] ", "7", kNextDay);
    held.add("[a] ", "8", kNextDay);
    ASSERT_EQ(held.lineCount(), 6u);
    // The held group comes right after "[a] 3" on the same thread and day, so "4" and "5" join
    // that range.
    ASSERT_TRUE(lines.appendFormatted(held));

    std::vector<Handed> handed = takeAll(lines);
    std::vector<Handed> expected = {
        {"[a] 1\r\n[a] 2\r\n", 2, kDay},          {"[b] other\r\n", 1, kDay},
        {"[a] 3\r\n[a] 4\r\n[a] 5\r\n", 3, kDay}, {"[a] 6\r\n", 1, kNextDay},
        {"[a] two\r\nlines\r\n", 1, kNextDay},    {"[a] 7\r\n[a] 8\r\n", 2, kNextDay},
    };
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(split(handed),
              (std::vector<std::string>{"[a] 1\r\n", "[a] 2\r\n", "[b] other\r\n", "[a] 3\r\n",
                                        "[a] 4\r\n", "[a] 5\r\n", "[a] 6\r\n",
                                        "[a] two\r\nlines\r\n", "[a] 7\r\n", "[a] 8\r\n"}));
    // A take leaves nothing behind, so a second take hands out no ranges.
    EXPECT_TRUE(takeAll(lines).empty());
}

// Several threads append held groups and single lines at once: every line comes out once, in
// the order of its thread, and every range holds as many lines as it says.
TEST(LogLines, RangesOfManyThreadsMergeInTheOrderWritten) {
    constexpr int kThreads = 4;
    constexpr int kGroups = 2000;
    orvane::LogLines lines;
    std::vector<Handed> handed;
    std::atomic<int> running{kThreads};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&lines, &running, t] {
            std::string stamp = "[" + std::to_string(t) + "] ";
            orvane::LogLines::Formatted held;
            int i = 0;
            for (int g = 0; g < kGroups; ++g) {
                // n counts down from g % 5, so a group holds g % 5 + 1 lines and is followed by
                // one single line, g % 5 + 2 per round.
                for (int n = g % 5; n >= 0; --n) {
                    held.add(stamp, std::to_string(i++), kDay);
                }
                lines.appendFormatted(held);
                held.clear();
                lines.append(stamp, std::to_string(i++), kDay);
            }
            running.fetch_sub(1);
        });
    }
    auto takeSome = [&](bool last) {
        lines.take(
            [&](std::string_view bytes, std::size_t count, int day) {
                handed.push_back(Handed{std::string(bytes), count, day});
            },
            last);
    };
    // Draining while the writers run makes takes happen in the middle of their appends; only the
    // final take, after every thread has finished, passes true.
    while (running.load() > 0) {
        takeSome(false);
    }
    // Destroying the jthreads joins them.
    threads.clear();
    takeSome(true);

    std::vector<int> next(kThreads, 0);
    std::size_t total = 0;
    for (const std::string& line : split(handed)) {
        ASSERT_GE(line.size(), 6u) << line;
        // The thread digit sits at index 1 of "[t] " and the number starts at index 4, so the
        // shortest line, "[t] 0\r\n", is 7 bytes, above the bound of 6.
        int t = line[1] - '0';
        ASSERT_EQ(line.substr(4), std::to_string(next[t]) + "\r\n") << "lost or reordered";
        ++next[t];
        ++total;
    }
    int perThread = 0;
    for (int g = 0; g < kGroups; ++g) {
        // Each residue of g % 5 occurs 400 times in 2000 groups, so (2+3+4+5+6) * 400 = 8000 lines
        // per thread and 32000 in all.
        perThread += g % 5 + 2;
    }
    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * perThread));
}
