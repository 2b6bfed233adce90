// DailyLog::write() from 1, 2 and 8 threads writing to the same log at once, as the server's
// I/O loop, work threads and store thread do. The day's file is /dev/null, so the figures are
// the log's own cost, not the disk's. BM_Write is what a line costs its caller when threads
// write flat out (beyond what the writer thread can take, lines are dropped: "dropped");
// BM_WriteAndFlush is the rate the log sustains with the writer's work included.
// BM_HeldGroups is the server's I/O loop: groups of lines held and released together, with the
// CPU a line costs the caller and the writer thread, with and without the copy to standard error.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DailyLog.h"

namespace {

class NullLog {
  public:
    explicit NullLog(bool copyToStderr = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-log-bench-XXXXXX");
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::create_symlink("/dev/null", folder_ / "bench.log");
        log_ = std::make_unique<orvane::DailyLog>(
            folder_, [](int, int, int) { return std::string("bench.log"); });
        log_->copyToStderr(copyToStderr);
        log_->open();
    }
    ~NullLog() {
        log_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    NullLog(const NullLog&) = delete;
    NullLog& operator=(const NullLog&) = delete;

    orvane::DailyLog& log() { return *log_; }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<orvane::DailyLog> log_;
};

NullLog& nullLog() {
    static NullLog log;
    return log;
}

std::string lineFor(const benchmark::State& state) {
    return "[MemoRelay] 쪽지를 전달합니다. from=user" + std::to_string(state.thread_index()) +
           " to=user0002 size=54";
}

// Flat out: every thread does nothing but write lines. "kept" is the rate of lines that were
// not dropped (the writer thread gets only its share of the two processors).
void BM_Write(benchmark::State& state) {
    orvane::DailyLog& log = nullLog().log();
    std::uint64_t droppedBefore = log.droppedLines();
    std::string text = lineFor(state);
    for (auto _ : state) {
        log.write(text);
    }
    state.SetItemsProcessed(state.iterations());
    double kept = static_cast<double>(state.iterations());
    if (state.thread_index() == 0) {
        log.flush();
        double dropped = static_cast<double>(log.droppedLines() - droppedBefore);
        state.counters["dropped"] = dropped;
        kept -= dropped;
    }
    state.counters["kept"] = benchmark::Counter(kept, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Write)->Threads(1)->Threads(8)->UseRealTime();

// As in the server: a line after every piece of other work (a hash over 512 bytes, about half a
// microsecond). Argument 0 does the work without the line, the baseline the log's cost is
// measured against.
void BM_WriteBetweenWork(benchmark::State& state) {
    orvane::DailyLog& log = nullLog().log();
    std::uint64_t droppedBefore = log.droppedLines();
    std::string text = lineFor(state);
    std::string work(512, static_cast<char>('a' + state.thread_index()));
    bool writes = state.range(0) != 0;
    for (auto _ : state) {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : work) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        benchmark::DoNotOptimize(hash);
        if (writes) {
            log.write(text);
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        log.flush();
        state.counters["dropped"] = static_cast<double>(log.droppedLines() - droppedBefore);
    }
}
BENCHMARK(BM_WriteBetweenWork)
    ->ArgName("log")
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

double cpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Standard error goes to /dev/null while it lives (the copy's cost without a terminal's).
class StderrToNull {
  public:
    StderrToNull() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~StderrToNull() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    StderrToNull(const StderrToNull&) = delete;
    StderrToNull& operator=(const StderrToNull&) = delete;

  private:
    int saved_ = -1;
};

// Texts of 40 to 60 bytes like the server's per-packet lines.
const std::vector<std::string>& serverTexts() {
    static const std::vector<std::string> texts = {
        "3 구조체를 받는다. 사용자=user0417",         "41(MEMO_COMMAND) 명령분석전 from=user0417",
        "SendBufferStructure(MEMO_COMMAND) : 전송전", "Send_JustCommandMessage(MEMO_ACK) : 전송전",
        "[MemoRelay] 쪽지를 전달합니다. to=user0418", "Socket Read 54 bytes from 127.0.0.1:41234",
        "7 구조체를 받는다. 사용자=user0418 seq=1",   "42(MEMO_ACK) 명령분석전 from=user0418 n=16",
    };
    return texts;
}

// One thread, as the I/O loop: every iteration holds the lines of one read (6 to 12 lines),
// writes them and releases them. caller_ns and writer_ns are CPU nanoseconds per line on the
// writing thread and on the rest of the process (the log's writer thread), the latter per line
// kept.
void BM_HeldGroups(benchmark::State& state) {
    bool copy = state.range(0) != 0;
    std::unique_ptr<StderrToNull> quiet;
    if (copy) {
        quiet = std::make_unique<StderrToNull>();
    }
    static NullLog plain(false);
    static NullLog copying(true);
    orvane::DailyLog& log = (copy ? copying : plain).log();
    const std::vector<std::string>& texts = serverTexts();
    log.flush();
    std::uint64_t droppedBefore = log.droppedLines();
    double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    std::size_t next = 0;
    std::uint64_t lines = 0;
    for (auto _ : state) {
        std::size_t group = 6 + lines % 7;
        log.holdLines();
        for (std::size_t i = 0; i < group; ++i) {
            log.write(texts[next]);
            next = next + 1 == texts.size() ? 0 : next + 1;
        }
        log.releaseLines();
        lines += group;
    }
    double caller = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
    log.flush();
    double all = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    double dropped = static_cast<double>(log.droppedLines() - droppedBefore);
    double n = static_cast<double>(lines);
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
    state.counters["caller_ns"] = caller * 1e9 / n;
    state.counters["writer_ns"] = (all - caller) * 1e9 / std::max(n - dropped, 1.0);
    state.counters["dropped"] = dropped;
}
BENCHMARK(BM_HeldGroups)->ArgName("stderr")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
