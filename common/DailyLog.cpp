#include "DailyLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace orvane {
namespace {

constexpr std::size_t kFlushAt = 256 * 1024;
constexpr auto kFlushEvery = std::chrono::milliseconds(50);
// Lines for standard error beyond this wait are not copied there (the file still has them).
constexpr std::size_t kStderrBacklog = 4 * 1024 * 1024;

int dayKey(const std::tm& t) {
    return (t.tm_year + 1900) * 1000 + t.tm_yday;
}

}  // namespace

DailyLog::DailyLog(std::filesystem::path folder, NameForDay nameForDay)
    : folder_(std::move(folder)), nameForDay_(std::move(nameForDay)) {}

DailyLog::~DailyLog() {
    if (flusher_.joinable()) {
        flusher_.request_stop();
        flusher_.join();
    }
    {
        std::lock_guard lock(mutex_);
        writeOutLocked();
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    writeStderr();
}

bool DailyLog::open() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    {
        std::lock_guard lock(mutex_);
        if (!openForDayLocked(local)) {
            return false;
        }
        refreshClockLocked(now);
    }
    if (!flusher_.joinable()) {
        flusher_ = std::jthread([this](std::stop_token stop) { flusherLoop(stop); });
    }
    return true;
}

bool DailyLog::openForDayLocked(const std::tm& day) {
    std::filesystem::path path =
        folder_ / nameForDay_(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) {
        return false;
    }
    writeOutLocked();
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = f;
    path_ = path;
    openDay_ = dayKey(day);
    return true;
}

void DailyLog::refreshClockLocked(std::time_t now) {
    if (now == clockSecond_) {
        return;
    }
    clockSecond_ = now;
    std::tm local{};
    localtime_r(&now, &local);
    if (openDay_ != -1 && dayKey(local) != openDay_) {
        // A new day: what was collected belongs to the old file; if the new file cannot be
        // opened, the old one stays in use rather than losing lines.
        openForDayLocked(local);
    }
    std::snprintf(prefix_, sizeof prefix_, "[%02d:%02d:%02d] ", local.tm_hour, local.tm_min,
                  local.tm_sec);
}

void DailyLog::write(std::string_view text) {
    std::time_t now = std::time(nullptr);
    bool wakeFlusher = false;
    {
        std::lock_guard lock(mutex_);
        refreshClockLocked(now);
        pending_.append(prefix_);
        pending_.append(text);
        pending_.append("\r\n");
        ++pendingLines_;
        if (copyToStderr_ && stderrPending_.size() < kStderrBacklog) {
            // One journal entry per log line: a line break inside the text becomes a blank.
            std::size_t from = stderrPending_.size();
            stderrPending_.append(text);
            std::replace_if(
                stderrPending_.begin() + static_cast<std::ptrdiff_t>(from), stderrPending_.end(),
                [](char c) { return c == '\n' || c == '\r'; }, ' ');
            stderrPending_ += '\n';
        }
        wakeFlusher = pending_.size() >= kFlushAt;
    }
    if (wakeFlusher) {
        wake_.notify_one();
    }
}

void DailyLog::flush() {
    {
        std::lock_guard lock(mutex_);
        writeOutLocked();
    }
    writeStderr();
}

std::uint64_t DailyLog::droppedLines() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void DailyLog::writeStderr() {
    std::lock_guard writer(stderrMutex_);
    std::string out;
    {
        std::lock_guard lock(mutex_);
        out.swap(stderrPending_);
    }
    if (!out.empty()) {
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
}

std::filesystem::path DailyLog::currentPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void DailyLog::writeOutLocked() {
    if (file_ == nullptr || pending_.empty()) {
        return;
    }
    bool whole = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
    if (std::fflush(file_) != 0 || !whole) {
        dropped_ += pendingLines_;
        std::clearerr(file_);
    }
    pending_.clear();
    pendingLines_ = 0;
}

void DailyLog::flusherLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        wake_.wait_for(lock, stop, kFlushEvery, [this] { return pending_.size() >= kFlushAt; });
        writeOutLocked();
        if (!stderrPending_.empty()) {
            lock.unlock();
            writeStderr();
            lock.lock();
        }
    }
}

}  // namespace orvane
