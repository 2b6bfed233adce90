#include "DailyLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace orvane {
namespace {

constexpr std::size_t kWriteAt = 256 * 1024;
constexpr auto kWriteEvery = std::chrono::milliseconds(50);
// Lines for standard error beyond this wait are not copied there (the file still has them).
constexpr std::size_t kStderrBacklog = 4 * 1024 * 1024;
// The writer hands a buffer this large at most back for the next lines.
constexpr std::size_t kKeepSpare = 4 * 1024 * 1024;
// A thread's line buffers keep at most this much memory between lines.
constexpr std::size_t kKeepLine = 64 * 1024;

// The stamp of the current second, kept per thread so that formatting a line needs no lock.
struct Stamp {
    std::time_t second = -1;
    int day = 0;
    char prefix[16] = {};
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
        std::snprintf(stamp.prefix, sizeof stamp.prefix, "[%02d:%02d:%02d] ", local.tm_hour,
                      local.tm_min, local.tm_sec);
    }
    return stamp;
}

// One journal entry per log line: a line break inside the text becomes a blank.
void appendForStderr(std::string& out, std::string_view text) {
    std::size_t from = out.size();
    out.append(text);
    std::replace_if(
        out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
        [](char c) { return c == '\n' || c == '\r'; }, ' ');
    out += '\n';
}

void trim(std::string& buffer) {
    if (buffer.capacity() > kKeepLine) {
        std::string().swap(buffer);
    }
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

void DailyLog::write(std::string_view text) {
    const Stamp& stamp = currentStamp();
    thread_local std::string line;
    line.assign(stamp.prefix);
    line.append(text);
    line.append("\r\n");
    thread_local std::string copy;
    copy.clear();
    if (copyToStderr_) {
        appendForStderr(copy, text);
    }
    bool wakeWriter = false;
    {
        std::lock_guard lock(linesLock_);
        if (!copy.empty() && stderrPending_.size() < kStderrBacklog) {
            stderrPending_.append(copy);
        }
        std::size_t before = pendingBytes_.load(std::memory_order_relaxed);
        if (before + line.size() > maxPending_) {
            ++overflowed_;
            ++droppedTotal_;
        } else {
            if (pending_.empty() || pending_.back().day != stamp.day) {
                pending_.push_back(Batch{stamp.day, std::move(spare_), 0});
                spare_.clear();
            }
            pending_.back().bytes.append(line);
            ++pending_.back().lines;
            pendingBytes_.store(before + line.size(), std::memory_order_relaxed);
            wakeWriter = before < kWriteAt && before + line.size() >= kWriteAt;
        }
    }
    trim(line);
    trim(copy);
    if (wakeWriter) {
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
    std::lock_guard lock(linesLock_);
    return droppedTotal_;
}

bool DailyLog::openForDay(int day) {
    std::filesystem::path path = folder_ / nameForDay_(day / 10000, day / 100 % 100, day % 100);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) {
        return false;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = f;
    openDay_ = day;
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    return true;
}

void DailyLog::writeBatches(std::vector<Batch>& batches) {
    std::uint64_t refused = 0;
    for (Batch& b : batches) {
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
    if (refused > 0) {
        unreported_ += refused;
        std::lock_guard lock(linesLock_);
        droppedTotal_ += refused;
    }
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
    if (copyToStderr_) {
        writeStderr(text + "\n");
    }
}

void DailyLog::writeStderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void DailyLog::writerLoop() {
    Round round;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, kWriteEvery, [this] {
            return stopping_ || openWanted_ != 0 ||
                   pendingBytes_.load(std::memory_order_relaxed) >= kWriteAt ||
                   flushWanted_ > flushDone_;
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
        {
            // Everything written before a flush request is in the lines taken now.
            std::lock_guard lines(linesLock_);
            if (fileOpen_) {
                round.batches.swap(pending_);
                pendingBytes_.store(0, std::memory_order_relaxed);
            }
            round.stderrText.swap(stderrPending_);
            round.overflowed = overflowed_;
            overflowed_ = 0;
        }
        std::uint64_t served = flushWanted_;
        bool stop = stopping_;
        lock.unlock();

        unreported_ += round.overflowed;
        if (!round.stderrText.empty()) {
            writeStderr(round.stderrText);
        }
        if (!round.batches.empty()) {
            writeBatches(round.batches);
            std::string& reuse = round.batches.front().bytes;
            if (reuse.capacity() <= kKeepSpare) {
                reuse.clear();
                std::lock_guard lines(linesLock_);
                if (spare_.capacity() < reuse.capacity()) {
                    spare_.swap(reuse);
                }
            }
        }
        if (unreported_ > 0 && file_ != nullptr) {
            writeLostNotice();
        }
        round.batches.clear();
        round.stderrText.clear();
        trim(round.stderrText);

        lock.lock();
        flushDone_ = served;
        written_.notify_all();
        if (stop) {
            return;
        }
    }
}

}  // namespace orvane
