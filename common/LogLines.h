#pragma once
// The lines of one log on their way from the threads that write them to the log's writer thread,
// without a lock that two writing threads share.
//
// Each writing thread appends to a buffer of its own for this object, guarded by a mutex that only
// that thread and the reader take. Every line draws a number from one counter (under its buffer's
// mutex), so the reader can put the lines of all threads back into the order in which they were
// written. The buffers are found per thread by the object's id, which no later object reuses, so a
// thread that wrote to a log that is gone never mixes it up with a new log at the same address.
//
// Lifetimes: a buffer is shared by its thread and this object. When the thread ends its buffer
// stays until the reader has emptied it; when this object goes, the threads drop its buffers the
// next time they meet a log they have not written to yet.
//
// append() is safe from any thread while the object lives; take() belongs to one reader thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvane {

namespace loglines {
struct ThreadBuffer;
}

class LogLines {
  public:
    // Consecutive lines in a buffer of lines: numbers first .. first + count - 1, all of one
    // calendar day (year * 10000 + month * 100 + day), ending at byte `end`. A line whose text
    // holds a '\r' stands alone in a range of its own, so that in a range of several lines each
    // line ends at its first "\r\n" (see firstLine()).
    struct Range {
        std::uint64_t first = 0;
        std::size_t count = 0;
        std::size_t end = 0;
        int day = 0;
        bool alone = false;
        // A line for whoever watches the program's standard error even when lines are many (a
        // message box of a program without a display); it stands alone too.
        bool urgent = false;
    };

    // Receives the lines take() hands out: `count` lines "[hh:mm:ss] text\r\n" back to back,
    // consecutive in the order written, of one calendar day.
    class Sink {
      public:
        virtual void lines(std::string_view bytes, std::size_t count, int day, bool urgent) = 0;

      protected:
        ~Sink() = default;
    };

    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The bytes append() adds for a line.
    static std::size_t lineSize(std::string_view stamp, std::string_view text) {
        return stamp.size() + text.size() + 2;
    }

    // The first of `count` lines handed out together, its "\r\n" included.
    static std::string_view firstLine(std::string_view lines, std::size_t count);

    // Any thread: appends stamp + text + "\r\n" as one line of the given day. False only when the
    // calling thread is past its end (its thread-local buffers are gone); the line is not kept.
    bool append(std::string_view stamp, std::string_view text, int day, bool urgent = false);

    // Lines a thread formatted itself, back to back, in ranges numbered from 0. Kept by its
    // thread from round to round: clear() keeps the memory.
    struct Formatted {
        std::string bytes;
        std::vector<Range> ranges;

        void add(std::string_view stamp, std::string_view text, int day, bool urgent = false);
        bool empty() const { return ranges.empty(); }
        std::size_t lineCount() const {
            return ranges.empty() ? 0 : ranges.back().first + ranges.back().count;
        }
        void clear() {
            bytes.clear();
            ranges.clear();
        }
    };
    // Any thread: appends them as consecutive lines in one go (one lock, one number draw). False
    // as for append().
    bool appendFormatted(const Formatted& formatted);

    // The reader thread only. Hands the lines appended since the last call to
    // `onLines(bytes, count, day)` (or `onLines(bytes, count, day, urgent)`), in the order they
    // were written, a range of consecutive lines
    // of one thread at a time. A line whose predecessor is still being appended by another thread
    // waits for the next call with all that follow it, unless `evenAfterGaps` (the last call, when
    // no thread writes any more). Every line appended before the call started, and every line
    // before those, is handed out.
    template <typename OnLines>
    void take(OnLines&& onLines, bool evenAfterGaps = false) {
        struct Calls final : Sink {
            explicit Calls(OnLines& f) : call(f) {}
            void lines(std::string_view bytes, std::size_t count, int day, bool urgent) override {
                if constexpr (std::is_invocable_v<OnLines&, std::string_view, std::size_t, int,
                                                  bool>) {
                    call(bytes, count, day, urgent);
                } else {
                    call(bytes, count, day);
                }
            }
            OnLines& call;
        } calls(onLines);
        takeInto(calls, evenAfterGaps);
    }

  private:
    // Lines back to back in ranges of consecutive numbers.
    struct Run {
        std::string bytes;
        std::vector<Range> ranges;
        void append(std::string_view stamp, std::string_view text, int day, std::uint64_t number,
                    bool urgent);
        void recycle();
    };
    // The reader's place in one run while it merges them.
    struct Cursor {
        const Run* run = nullptr;
        std::size_t range = 0;
        std::size_t begin = 0;
        std::uint64_t first = 0;  // of the range at `range`
    };
    friend struct loglines::ThreadBuffer;

    loglines::ThreadBuffer* bufferOfThisThread();
    void collect();
    void takeInto(Sink& sink, bool evenAfterGaps);

    const std::uint64_t id_;
    // Every line of every thread changes the counter: it has a cache line of its own, so that
    // reading the fields around it costs the other threads nothing.
    alignas(64) std::atomic<std::uint64_t> nextNumber_{0};

    alignas(64) std::mutex registryMutex_;  // taken by a thread's first line and by the reader
    std::vector<std::shared_ptr<loglines::ThreadBuffer>> buffers_;  // guarded by registryMutex_

    // Reader only.
    std::vector<Run> taken_;  // the runs of the last take, their first `takenCount_` in use
    // The buffer each run of the last take came from (none for carried lines): its room goes
    // back there once the run is written.
    std::vector<std::shared_ptr<loglines::ThreadBuffer>> takenFrom_;
    std::size_t takenCount_ = 0;
    Run carried_;                // lines taken but waiting for a predecessor
    std::uint64_t nextOut_ = 0;  // the number of the next line to hand out
    std::vector<Cursor> cursors_;
};

}  // namespace orvane
