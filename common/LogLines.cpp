#include "LogLines.h"

#include <algorithm>

namespace orvane {
namespace loglines {

// One thread's lines for one log.
struct ThreadBuffer {
    std::mutex mutex;
    LogLines::Run lines;  // guarded by mutex
    // Guarded by mutex: the thread's own run of the take before last, emptied by the reader
    // and handed back, so that a busy thread keeps the room its lines need from round to round
    // rather than growing a run taken from a quieter thread.
    LogLines::Run spare;
    bool ownerGone = false;  // guarded by mutex: the thread ended, no line comes any more
    std::atomic<bool> logGone{false};
};

}  // namespace loglines

namespace {

using loglines::ThreadBuffer;

// A run keeps at most this much memory for its next lines.
constexpr std::size_t kKeepBytes = 256 * 1024;

std::atomic<std::uint64_t> nextLogId{1};

// The calling thread's buffers, one per log it wrote to, the latest first.
class ThreadBuffers {
  public:
    struct Entry {
        std::uint64_t logId = 0;
        std::shared_ptr<ThreadBuffer> buffer;
    };

    ThreadBuffers() = default;
    ThreadBuffers(const ThreadBuffers&) = delete;
    ThreadBuffers& operator=(const ThreadBuffers&) = delete;
    ~ThreadBuffers() {
        ended = true;
        for (Entry& e : entries_) {
            std::lock_guard lock(e.buffer->mutex);
            e.buffer->ownerGone = true;
        }
    }

    ThreadBuffer* find(std::uint64_t logId) {
        for (Entry& e : entries_) {
            if (e.logId == logId) {
                return e.buffer.get();
            }
        }
        return nullptr;
    }

    // A log met for the first time; buffers of logs that are gone are let go now.
    void add(std::uint64_t logId, std::shared_ptr<ThreadBuffer> buffer) {
        std::erase_if(entries_, [](const Entry& e) { return e.buffer->logGone.load(); });
        entries_.insert(entries_.begin(), Entry{logId, std::move(buffer)});
    }

    // Set once the thread's buffers are destroyed at its end: a line written after that (by
    // another thread-local object's destructor) finds no buffer.
    static thread_local bool ended;

  private:
    std::vector<Entry> entries_;
};

thread_local bool ThreadBuffers::ended = false;

// A line whose text holds a '\r' might hold a "\r\n": it gets a range of its own, so that the
// lines of a longer range can be told apart by their ends alone.
bool standsAlone(std::string_view text) {
    return text.find('\r') != std::string_view::npos;
}

// Adds a range after the last one, or lengthens the last one when the new lines follow on.
void addRange(std::vector<LogLines::Range>& ranges, const LogLines::Range& r) {
    if (!ranges.empty()) {
        LogLines::Range& last = ranges.back();
        if (last.first + last.count == r.first && last.day == r.day && !last.alone && !r.alone &&
            !last.urgent && !r.urgent) {
            last.count += r.count;
            last.end = r.end;
            return;
        }
    }
    ranges.push_back(r);
}

void appendLine(std::string& bytes, std::string_view stamp, std::string_view text) {
    bytes.append(stamp);
    bytes.append(text);
    bytes.push_back('\r');
    bytes.push_back('\n');
}

}  // namespace

std::string_view LogLines::firstLine(std::string_view lines, std::size_t count) {
    if (count <= 1) {
        return lines;
    }
    std::size_t end = lines.find("\r\n");
    return lines.substr(0, end == std::string_view::npos ? lines.size() : end + 2);
}

// The I/O loop's path for every line it holds: most lines lengthen the last range.
void LogLines::Formatted::add(std::string_view stamp, std::string_view text, int day, bool urgent) {
    appendLine(bytes, stamp, text);
    bool alone = urgent || standsAlone(text);
    if (!ranges.empty()) {
        Range& last = ranges.back();
        if (last.day == day && !last.alone && !alone) {
            ++last.count;
            last.end = bytes.size();
            return;
        }
    }
    ranges.push_back(Range{lineCount(), 1, bytes.size(), day, alone, urgent});
}

void LogLines::Run::append(std::string_view stamp, std::string_view text, int day,
                           std::uint64_t number, bool urgent) {
    appendLine(bytes, stamp, text);
    addRange(ranges, Range{number, 1, bytes.size(), day, urgent || standsAlone(text), urgent});
}

// Memory beyond the keep is handed back once a burst is over (the run was mostly empty), not
// while every round needs it again.
void LogLines::Run::recycle() {
    if (bytes.capacity() > kKeepBytes && bytes.size() < bytes.capacity() / 4) {
        std::string().swap(bytes);
        std::vector<Range>().swap(ranges);
    }
    bytes.clear();
    ranges.clear();
}

LogLines::LogLines() : id_(nextLogId.fetch_add(1, std::memory_order_relaxed)) {}

LogLines::~LogLines() {
    std::lock_guard registry(registryMutex_);
    for (const std::shared_ptr<ThreadBuffer>& b : buffers_) {
        std::lock_guard lock(b->mutex);
        b->logGone = true;
        b->lines = {};
        b->spare = {};
    }
}

ThreadBuffer* LogLines::bufferOfThisThread() {
    thread_local ThreadBuffers mine;
    if (ThreadBuffers::ended) {
        return nullptr;
    }
    if (ThreadBuffer* b = mine.find(id_)) {
        return b;
    }
    auto b = std::make_shared<ThreadBuffer>();
    {
        std::lock_guard registry(registryMutex_);
        buffers_.push_back(b);
    }
    mine.add(id_, b);
    return b.get();
}

bool LogLines::append(std::string_view stamp, std::string_view text, int day, bool urgent) {
    ThreadBuffer* b = bufferOfThisThread();
    if (b == nullptr) {
        return false;
    }
    std::lock_guard lock(b->mutex);
    // The number is drawn under the buffer's lock: a reader that comes to this buffer after
    // another line got a later number finds this line in it.
    b->lines.append(stamp, text, day, nextNumber_.fetch_add(1, std::memory_order_relaxed), urgent);
    return true;
}

bool LogLines::appendFormatted(const Formatted& formatted) {
    ThreadBuffer* b = bufferOfThisThread();
    if (b == nullptr) {
        return false;
    }
    std::lock_guard lock(b->mutex);
    Run& run = b->lines;
    std::size_t base = run.bytes.size();
    std::uint64_t number = nextNumber_.fetch_add(formatted.lineCount(), std::memory_order_relaxed);
    run.bytes.append(formatted.bytes);
    for (const Range& r : formatted.ranges) {
        addRange(run.ranges,
                 Range{number + r.first, r.count, base + r.end, r.day, r.alone, r.urgent});
    }
    return true;
}

// Swaps every thread's lines for an emptied run of the last take; buffers of threads that ended
// are dropped once emptied.
void LogLines::collect() {
    for (std::size_t i = 0; i < takenCount_; ++i) {
        taken_[i].recycle();
        if (ThreadBuffer* from = takenFrom_[i].get()) {
            std::lock_guard lock(from->mutex);
            std::swap(from->spare, taken_[i]);
        }
        takenFrom_[i].reset();
    }
    takenCount_ = 0;
    auto takeRun = [this](Run& from, std::shared_ptr<ThreadBuffer> owner) {
        if (takenCount_ == taken_.size()) {
            taken_.emplace_back();
            takenFrom_.emplace_back();
        }
        takenFrom_[takenCount_] = std::move(owner);
        std::swap(taken_[takenCount_++], from);
    };
    if (!carried_.ranges.empty()) {
        takeRun(carried_, nullptr);
    }
    std::lock_guard registry(registryMutex_);
    std::erase_if(buffers_, [&](const std::shared_ptr<ThreadBuffer>& b) {
        std::lock_guard lock(b->mutex);
        if (!b->lines.ranges.empty()) {
            takeRun(b->lines, b);
            std::swap(b->lines, b->spare);  // the thread writes on into its own emptied run
        }
        return b->ownerGone;
    });
}

// Merges the runs by line number: every step hands out the range with the lowest numbers of
// all runs (there are about as many runs as writing threads, so a scan beats a heap). A range's
// numbers are consecutive (drawn by one thread, or joined while carried), so ranges never
// interleave: handing out whole ranges keeps the order of every line.
void LogLines::takeInto(Sink& sink, bool evenAfterGaps) {
    collect();
    cursors_.clear();
    for (std::size_t i = 0; i < takenCount_; ++i) {
        cursors_.push_back(Cursor{&taken_[i], 0, 0, taken_[i].ranges.front().first});
    }
    // Once a gap shows, it and everything after it wait for the next take: the gap is a line
    // another thread is appending right now.
    bool carrying = false;
    while (!cursors_.empty()) {
        std::size_t lowest = 0;
        for (std::size_t c = 1; c < cursors_.size(); ++c) {
            if (cursors_[c].first < cursors_[lowest].first) {
                lowest = c;
            }
        }
        Cursor& cur = cursors_[lowest];
        const Range& r = cur.run->ranges[cur.range];
        std::string_view bytes(cur.run->bytes.data() + cur.begin, r.end - cur.begin);
        carrying = carrying || (r.first != nextOut_ && !evenAfterGaps);
        if (carrying) {
            carried_.bytes.append(bytes);
            addRange(carried_.ranges,
                     Range{r.first, r.count, carried_.bytes.size(), r.day, r.alone, r.urgent});
        } else {
            sink.lines(bytes, r.count, r.day, r.urgent);
            nextOut_ = r.first + r.count;
        }
        cur.begin = r.end;
        if (++cur.range < cur.run->ranges.size()) {
            cur.first = cur.run->ranges[cur.range].first;
        } else {
            cursors_[lowest] = cursors_.back();
            cursors_.pop_back();
        }
    }
}

}  // namespace orvane
