#pragma once
// One text log file per day. Every line is "[hh:mm:ss] " + text + "\r\n" in UTF-8; the file of
// the day is appended to, and lines stamped after midnight go to the new day's file.
//
// Owns the open file and a writer thread. write() is safe from any thread and never waits for
// the disk nor for another writing thread: the caller formats its line (the stamp is cached per
// thread) into a buffer of its own (LogLines; only a thread's first line to a log takes a lock
// shared with others, to register that buffer), and the writer thread gathers the lines of all
// threads in the order they were written, at least every 50 ms, at once when much has piled up,
// on flush() and when the log is destroyed. Only the writer thread touches the file, its opening
// by open() and the day switch included. Lines written before open() wait in memory.
//
// When the disk stalls and the pending lines reach their bound, further lines are dropped and
// counted; so are lines the file refused (disk full, I/O error). Once the file takes lines again,
// the writer logs how many were lost.
//
// With copyToStderr (programs without a display, whose standard error goes to the journal)
// lines also go to standard error as "text\n", written by the writer thread too, but at most
// 200 of them per second of wall-clock: the journal would drop a flood anyway, and copying it
// would cost the writer per line. Lines past that share go only to the file and cost nothing
// extra; the next line copied after them is preceded by "<N> log lines left out here; the log
// file has them" (N the lines left out since the last line copied), and so is the end of the copy
// when the log is destroyed after lines were left out. The lost-lines notice is always copied.

#include <sys/types.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/LogLines.h"

namespace orvane {

class DailyLog {
  public:
    // The file name inside the folder for a given date (year, month 1-12, day 1-31).
    using NameForDay = std::function<std::string(int year, int month, int day)>;

    static constexpr std::size_t kDefaultMaxPending = 32 * 1024 * 1024;

    // maxPending bounds the bytes waiting for the writer; beyond it lines are dropped.
    DailyLog(std::filesystem::path folder, NameForDay nameForDay,
             std::size_t maxPending = kDefaultMaxPending);
    ~DailyLog();
    DailyLog(const DailyLog&) = delete;
    DailyLog& operator=(const DailyLog&) = delete;

    // Creates the folder and has the writer open the day's file. False when that is impossible.
    bool open();

    void write(std::string_view text);
    // A line that also goes to standard error beyond the second's share when lines are copied
    // there (a message box of a program without a display).
    void writeUrgent(std::string_view text);

    // Until releaseLines(), the lines this thread writes to this log wait in a buffer of the
    // thread and then join the log in one go: a thread that writes several lines in a row (the
    // I/O loop, for the packets of one read) pays for handing lines over once. Lines other
    // threads write meanwhile come first in the file, so release before handing work to a
    // thread that logs about it. Not nested; release before the log is destroyed.
    void holdLines();
    void releaseLines();

    // Waits until everything written before the call is in the file (once it is open) and on
    // standard error.
    void flush();

    // The file currently written to.
    std::filesystem::path currentPath() const;

    // Also copy lines to standard error, at most 200 a second (set before the first line, from one
    // thread).
    void copyToStderr(bool on) { copyToStderr_.store(on, std::memory_order_relaxed); }
    bool copiesToStderr() const { return copyToStderr_.load(std::memory_order_relaxed); }

    // Lines lost since the log was made: dropped while the writer could not keep up, or refused
    // by the file.
    std::uint64_t droppedLines() const;

  private:
    // Lines of one calendar day, in the order they were written.
    struct Batch {
        int day = 0;  // year * 10000 + month * 100 + day
        std::string bytes;
        std::uint64_t lines = 0;
    };
    void writeLine(std::string_view text, bool urgent);
    // Counts lines of one thread that were appended (waking the writer when much has piled up)
    // or dropped; `before` is the pending size the caller found when it added theirs.
    void accept(std::size_t before, std::size_t size, std::size_t lines, bool appended);

    // Writer thread only.
    bool openForDay(int day);
    void queue(std::string_view lines, std::size_t count, int day, bool toStderr, bool urgent);
    void startStderrSecond();
    void copyForStderr(std::string_view lines, std::size_t count, bool urgent);
    void appendLeftOutNotice();
    void writeBatches();
    void releaseWritten();
    void writeLostNotice();
    void writeStderr(const std::string& text);
    void writerLoop();

    const std::filesystem::path folder_;
    const NameForDay nameForDay_;
    const std::size_t maxPending_;
    std::atomic<bool> copyToStderr_{false};

    LogLines lines_;
    // Bytes of the lines accepted and not yet written to the file (or refused by it). Changed by
    // every line: on a cache line of its own with the drop counters.
    alignas(64) std::atomic<std::size_t> pendingBytes_{0};
    std::atomic<std::uint64_t> overflowed_{0};  // dropped, not yet counted by the writer
    std::atomic<std::uint64_t> dropped_{0};     // all lines lost

    // The writer's wake-ups and the requests to it.
    alignas(64) mutable std::mutex mutex_;
    std::condition_variable wake_;     // the writer: work, an open request or the stop
    std::condition_variable written_;  // flush() and open(): a round of the writer ended
    std::uint64_t flushWanted_ = 0;    // guarded by mutex_: flush() requests
    std::uint64_t flushDone_ = 0;      // guarded by mutex_: requests the writer has served
    int openWanted_ = 0;               // guarded by mutex_: the day open() asks for, 0 none
    int openResult_ = -1;              // guarded by mutex_: -1 pending, 0 failed, 1 open
    bool fileOpen_ = false;            // guarded by mutex_: the writer has a file
    bool stopping_ = false;            // guarded by mutex_
    std::filesystem::path path_;       // guarded by mutex_; set by the writer

    std::FILE* file_ = nullptr;  // writer thread only
    int openDay_ = -1;           // writer thread only
    // Writer thread only: the file's bytes up to here are being written out.
    off_t flushedTo_ = 0;
    std::uint64_t unreported_ = 0;  // writer thread only: lost lines not yet logged
    // Writer thread only: the lines taken from the writing threads, waiting for the file
    // (by day, in the order written; they wait only until the file is open) and their bytes, the
    // copy for standard error, and a buffer the last batch left for the next one.
    std::vector<Batch> batches_;
    std::size_t heldBytes_ = 0;
    std::string stderrText_;
    std::time_t stderrSecond_ = -1;    // the second the copies below were counted in
    std::uint64_t stderrCopied_ = 0;   // lines copied to standard error in that second
    std::uint64_t stderrLeftOut_ = 0;  // lines not copied since the last line that was
    std::string spare_;
    std::thread writer_;
};

}  // namespace orvane
