#pragma once
// One text log file per day. Every line is "[hh:mm:ss] " + text + "\r\n" in UTF-8; the file of
// the day is appended to, and the first line written after midnight opens the new day's file.
//
// Owns the open file and a flusher thread. write() is safe from any thread and never waits for
// the disk: lines are collected in memory and written out by the flusher at least every
// 50 ms, at once when much has piled up, by flush(), and when the log is destroyed.
//
// With copyToStderr (programs without a display, whose standard error goes to the journal)
// every line also goes to standard error as "text\n", written by the flusher outside the lock,
// so a slow reader of standard error never holds up a caller of write().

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

namespace orvane {

class DailyLog {
  public:
    // The file name inside the folder for a given date (year, month 1-12, day 1-31).
    using NameForDay = std::function<std::string(int year, int month, int day)>;

    DailyLog(std::filesystem::path folder, NameForDay nameForDay);
    ~DailyLog();
    DailyLog(const DailyLog&) = delete;
    DailyLog& operator=(const DailyLog&) = delete;

    // Creates the folder and opens the day's file. False when that is impossible.
    bool open();

    void write(std::string_view text);

    // Writes everything collected so far to the file.
    void flush();

    // The file currently written to.
    std::filesystem::path currentPath() const;

    // Also copy every line to standard error (set before the first line, from one thread).
    void copyToStderr(bool on) { copyToStderr_ = on; }
    bool copiesToStderr() const { return copyToStderr_; }

    // Lines that were lost because the file could not take them (disk full, I/O error).
    std::uint64_t droppedLines() const;

  private:
    void refreshClockLocked(std::time_t now);
    bool openForDayLocked(const std::tm& day);
    void writeOutLocked();
    // Writes out what is waiting for standard error; called without the lock held.
    void writeStderr();
    void flusherLoop(std::stop_token stop);

    const std::filesystem::path folder_;
    const NameForDay nameForDay_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::FILE* file_ = nullptr;     // guarded by mutex_
    std::filesystem::path path_;    // guarded by mutex_
    std::string pending_;           // guarded by mutex_
    std::size_t pendingLines_ = 0;  // guarded by mutex_
    std::uint64_t dropped_ = 0;     // guarded by mutex_
    std::string stderrPending_;     // guarded by mutex_
    std::mutex stderrMutex_;        // one writer of standard error at a time
    bool copyToStderr_ = false;
    std::time_t clockSecond_ = 0;  // guarded by mutex_
    char prefix_[16] = {};         // "[hh:mm:ss] ", guarded by mutex_
    int openDay_ = -1;             // tm_yday * 10000 + year, guarded by mutex_
    std::jthread flusher_;
};

}  // namespace orvane
