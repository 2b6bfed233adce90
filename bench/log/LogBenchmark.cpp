// DailyLog::write() from 1, 2 and 8 threads writing to the same log at once, as the server's
// I/O loop, work threads and store thread do. The day's file is /dev/null, so the figures are
// the log's own cost, not the disk's. BM_Write is what a line costs its caller when threads
// write flat out (beyond what the writer thread can take, lines are dropped: "dropped");
// BM_WriteAndFlush is the rate the log sustains with the writer's work included.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/DailyLog.h"

namespace {

class NullLog {
  public:
    NullLog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-log-bench-XXXXXX");
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::create_symlink("/dev/null", folder_ / "bench.log");
        log_ = std::make_unique<orvane::DailyLog>(
            folder_, [](int, int, int) { return std::string("bench.log"); });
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

}  // namespace

BENCHMARK_MAIN();
