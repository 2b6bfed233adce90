#include "DailyLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "FileModes.h"

namespace orvane {
namespace {

constexpr std::size_t kWriteAt = 256 * 1024;
// How far behind the file's end its written pages are handed back (see releaseWritten()).
constexpr std::size_t kReleaseEvery = 8 * 1024 * 1024;
constexpr auto kWriteEvery = std::chrono::milliseconds(50);
// Lines copied to standard error per second of wall-clock at most.
constexpr std::uint64_t kStderrPerSecond = 200;
// The writer's buffers keep memory beyond this only while the rounds fill a quarter of it: a
// burst's memory is handed back once it is over, not reallocated every round while it lasts.
constexpr std::size_t kKeepSpare = 4 * 1024 * 1024;

template <typename Buffer>
bool worthKeeping(const Buffer& b, std::size_t keep) {
    return b.capacity() <= keep || b.size() >= b.capacity() / 4;
}

// The stamp of the current second, kept per thread so that formatting a line needs no lock.
struct Stamp {
    std::time_t second = -1;
    int day = 0;
    char prefix[16] = {};
    std::size_t length = 0;

    std::string_view text() const { return {prefix, length}; }
};

int dayOf(const std::tm& t) {
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

const Stamp& currentStamp() {
    thread_local Stamp stamp;
    std::time_t now = std::time(nullptr);
    if (now != stamp.second) {
        std::tm local{};
        localtime_r(&now, &local);
        stamp.second = now;
        stamp.day = dayOf(local);
        int n = std::snprintf(stamp.prefix, sizeof stamp.prefix, "[%02d:%02d:%02d] ", local.tm_hour,
                              local.tm_min, local.tm_sec);
        stamp.length = std::min(static_cast<std::size_t>(std::max(n, 0)), sizeof stamp.prefix - 1);
    }
    return stamp;
}

// One journal entry per log line: its text without the stamp and the line end; a line break
// inside the text becomes a blank.
void appendForStderr(std::string& out, std::string_view line) {
    std::size_t stampEnd = line.find("] ");
    std::string_view text = line.substr(stampEnd == std::string_view::npos ? 0 : stampEnd + 2);
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    }
    std::size_t from = out.size();
    out.append(text);
    std::replace_if(
        out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
        [](char c) { return c == '\n' || c == '\r'; }, ' ');
    out += '\n';
}

}  // namespace

DailyLog::DailyLog(std::filesystem::path folder, NameForDay nameForDay, std::size_t maxPending)
    : folder_(std::move(folder)), nameForDay_(std::move(nameForDay)), maxPending_(maxPending) {
    writer_ = std::thread([this] { writerLoop(); });
}

DailyLog::~DailyLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool DailyLog::open() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::unique_lock lock(mutex_);
    openWanted_ = currentStamp().day;
    openResult_ = -1;
    wake_.notify_one();
    written_.wait(lock, [this] { return openResult_ != -1; });
    return openResult_ == 1;
}

namespace {

// The lines a thread holds back for one log (holdLines()).
struct HeldLines {
    const DailyLog* log = nullptr;
    LogLines::Formatted lines;
};
thread_local HeldLines held;

}  // namespace

void DailyLog::holdLines() {
    held.log = this;
}

void DailyLog::releaseLines() {
    if (held.log != this) {
        return;
    }
    held.log = nullptr;
    if (held.lines.empty()) {
        return;
    }
    std::size_t size = held.lines.bytes.size();
    std::size_t before = pendingBytes_.fetch_add(size, std::memory_order_relaxed);
    bool kept = before + size <= maxPending_ && lines_.appendFormatted(held.lines);
    accept(before, size, held.lines.lineCount(), kept);
    held.lines.clear();
    if (held.lines.bytes.capacity() > kKeepSpare) {
        held.lines = {};
    }
}

void DailyLog::write(std::string_view text) {
    writeLine(text, false);
}

void DailyLog::writeUrgent(std::string_view text) {
    writeLine(text, true);
}

void DailyLog::writeLine(std::string_view text, bool urgent) {
    const Stamp& stamp = currentStamp();
    if (held.log == this) {
        held.lines.add(stamp.text(), text, stamp.day, urgent);
        return;
    }
    std::size_t size = LogLines::lineSize(stamp.text(), text);
    std::size_t before = pendingBytes_.fetch_add(size, std::memory_order_relaxed);
    accept(before, size, 1,
           before + size <= maxPending_ && lines_.append(stamp.text(), text, stamp.day, urgent));
}

void DailyLog::accept(std::size_t before, std::size_t size, std::size_t lines, bool appended) {
    if (!appended) {
        pendingBytes_.fetch_sub(size, std::memory_order_relaxed);
        overflowed_.fetch_add(lines, std::memory_order_relaxed);
        dropped_.fetch_add(lines, std::memory_order_relaxed);
        return;
    }
    if (before < kWriteAt && before + size >= kWriteAt) {
        // Taking the writer's mutex orders this with its check of the pending size.
        { std::lock_guard lock(mutex_); }
        wake_.notify_one();
    }
}

void DailyLog::flush() {
    std::unique_lock lock(mutex_);
    std::uint64_t wanted = ++flushWanted_;
    wake_.notify_one();
    written_.wait(lock, [&] { return flushDone_ >= wanted; });
}

std::filesystem::path DailyLog::currentPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::uint64_t DailyLog::droppedLines() const {
    return dropped_.load(std::memory_order_relaxed);
}

// The file's written pages leave the page cache a few megabytes behind the end: a busy log
// writes hundreds of megabytes a minute that nobody reads back, and would otherwise push the
// database's pages out of memory (and make the system find fresh memory for every page).
void DailyLog::releaseWritten() {
    off_t end = ::ftello(file_);
    if (end < 0 || end - flushedTo_ < static_cast<off_t>(kReleaseEvery)) {
        return;
    }
    int fd = ::fileno(file_);
    // Written out from now on; what the earlier steps had written out is dropped (a page still
    // being written stays for the next step).
    ::sync_file_range(fd, flushedTo_, end - flushedTo_, SYNC_FILE_RANGE_WRITE);
    ::posix_fadvise(fd, 0, flushedTo_, POSIX_FADV_DONTNEED);
    flushedTo_ = end;
}

bool DailyLog::openForDay(int day) {
    std::filesystem::path path = folder_ / nameForDay_(day / 10000, day / 100 % 100, day % 100);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, FileModes::file());
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "ab");
    if (f == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = f;
    openDay_ = day;
    off_t end = ::ftello(file_);
    flushedTo_ = std::max<off_t>(end, 0);
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    return true;
}

void DailyLog::queue(std::string_view lines, std::size_t count, int day, bool toStderr,
                     bool urgent) {
    if (batches_.empty() || batches_.back().day != day) {
        batches_.push_back(Batch{day, std::move(spare_), 0});
        spare_.clear();
    }
    batches_.back().bytes.append(lines);
    batches_.back().lines += count;
    heldBytes_ += lines.size();
    if (toStderr) {
        copyForStderr(lines, count, urgent);
    }
}

// Only the lines within the second's share are looked at; the rest are counted in one step.
// An urgent line (alone in its range) is copied even beyond the share.
void DailyLog::copyForStderr(std::string_view lines, std::size_t count, bool urgent) {
    for (; count > 0 && (urgent || stderrCopied_ < kStderrPerSecond); --count) {
        if (stderrLeftOut_ > 0) {
            appendLeftOutNotice();
        }
        std::string_view line = LogLines::firstLine(lines, count);
        appendForStderr(stderrText_, line);
        lines.remove_prefix(line.size());
        ++stderrCopied_;
    }
    stderrLeftOut_ += count;
}

void DailyLog::appendLeftOutNotice() {
    stderrText_ += std::to_string(stderrLeftOut_);
    stderrText_ += " log lines left out here; the log file has them\n";
    stderrLeftOut_ = 0;
}

void DailyLog::writeBatches() {
    std::uint64_t refused = 0;
    for (Batch& b : batches_) {
        // A new day: if its file cannot be opened, the old one stays in use rather than
        // losing lines.
        if (b.day != openDay_) {
            openForDay(b.day);
        }
        bool whole = std::fwrite(b.bytes.data(), 1, b.bytes.size(), file_) == b.bytes.size();
        if (std::fflush(file_) != 0 || !whole) {
            refused += b.lines;
            std::clearerr(file_);
        }
    }
    releaseWritten();
    pendingBytes_.fetch_sub(heldBytes_, std::memory_order_relaxed);
    heldBytes_ = 0;
    if (refused > 0) {
        unreported_ += refused;
        dropped_.fetch_add(refused, std::memory_order_relaxed);
    }
    std::string& reuse = batches_.front().bytes;
    if (worthKeeping(reuse, kKeepSpare) && reuse.capacity() > spare_.capacity()) {
        reuse.clear();
        spare_.swap(reuse);
    }
    batches_.clear();
}

void DailyLog::writeLostNotice() {
    const Stamp& stamp = currentStamp();
    std::string text = "로그 " + std::to_string(unreported_) + "줄을 기록하지 못했습니다.";
    std::string line = stamp.prefix + text + "\r\n";
    bool whole = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    if (std::fflush(file_) != 0 || !whole) {
        std::clearerr(file_);
        return;  // the count stays until the file takes lines again
    }
    unreported_ = 0;
    if (copiesToStderr()) {
        writeStderr(text + "\n");
    }
}

void DailyLog::startStderrSecond() {
    std::time_t now = std::time(nullptr);
    if (now != stderrSecond_) {
        stderrSecond_ = now;
        stderrCopied_ = 0;
    }
}

void DailyLog::writeStderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void DailyLog::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Lines held back until the file opens do not count as work that wakes the writer.
        wake_.wait_for(lock, kWriteEvery, [this] {
            return stopping_ || openWanted_ != 0 || flushWanted_ > flushDone_ ||
                   pendingBytes_.load(std::memory_order_relaxed) >= heldBytes_ + kWriteAt;
        });
        if (openWanted_ != 0) {
            int day = openWanted_;
            openWanted_ = 0;
            lock.unlock();
            bool opened = openForDay(day);
            lock.lock();
            openResult_ = opened ? 1 : 0;
            fileOpen_ = fileOpen_ || opened;
        }
        std::uint64_t served = flushWanted_;
        bool stop = stopping_;
        bool fileOpen = fileOpen_;
        lock.unlock();

        // Everything written before a flush request is in the lines taken now. On the way out
        // no thread writes any more, so nothing is left waiting for a predecessor.
        bool toStderr = copiesToStderr();
        if (toStderr) {
            startStderrSecond();
        }
        lines_.take([&](std::string_view bytes, std::size_t count, int day,
                        bool urgent) { queue(bytes, count, day, toStderr, urgent); },
                    stop);
        if (stop && stderrLeftOut_ > 0) {
            appendLeftOutNotice();  // the journal's last word: its copy ends short
        }
        unreported_ += overflowed_.exchange(0, std::memory_order_relaxed);
        if (!stderrText_.empty()) {
            writeStderr(stderrText_);
            stderrText_.clear();
            if (stderrText_.capacity() > kKeepSpare) {
                std::string().swap(stderrText_);
            }
        }
        if (fileOpen && !batches_.empty()) {
            writeBatches();
        }
        if (unreported_ > 0 && file_ != nullptr) {
            writeLostNotice();
        }

        lock.lock();
        flushDone_ = served;
        written_.notify_all();
        if (stop) {
            return;
        }
    }
}

}  // namespace orvane
