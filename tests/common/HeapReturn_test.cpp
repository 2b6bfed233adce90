#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/HeapReturn.h"

// Built without the sanitizers: they bring an allocator of their own, and this is about the C
// library's.
namespace {

using namespace std::chrono_literals;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// A burst on a thread of its own (an arena of its own): 100 MiB in 1 KiB blocks, of which one
// in 64 outlives it, scattered through the arena so that nothing lies free at its top.
std::vector<std::unique_ptr<char[]>> burst() {
    std::vector<std::unique_ptr<char[]>> kept;
    std::thread([&kept] {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 100 * 1024; ++i) {
            blocks.emplace_back(new char[1024]);
            std::fill_n(blocks.back().get(), 1024, 'x');  // resident, not just reserved
        }
        for (std::size_t i = 0; i < blocks.size(); i += 64) {
            kept.push_back(std::move(blocks[i]));
        }
    }).join();
    return kept;
}

TEST(HeapReturn, GivesBackWhatABurstLeftFreeAndLeavesASmallSlackAlone) {
    orvane::HeapReturn idle(10ms, std::size_t{1} << 40);
    std::vector<std::unique_ptr<char[]>> kept = burst();
    long afterBurst = residentKiB();
    EXPECT_GT(orvane::HeapReturn::freeBytes(), std::size_t{90} << 20);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(idle.trims(), 0u);  // below its bound, nothing is trimmed
    EXPECT_GT(residentKiB(), afterBurst - 10 * 1024);

    orvane::HeapReturn heap(20ms, std::size_t{8} << 20);
    for (int i = 0; i < 250 && heap.trims() == 0; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(heap.trims(), 1u);
    EXPECT_LT(residentKiB(), afterBurst - 80 * 1024);
    for (const auto& block : kept) {
        EXPECT_EQ(block[1023], 'x');  // what is in use is untouched
    }
}

}  // namespace
