#include "Connection.h"

#include <algorithm>

#include "common/net/NetEngine.h"

namespace orvane::net {
namespace {

// A batch's arena keeps at most this much memory between writes of a busy connection; once
// everything queued is written, the connection keeps none (most connections are idle most of
// the time, and there are thousands of them).
constexpr std::size_t kKeepArena = 16 * 1024;
// The lists of a batch of up to this many packets stay even on an idle connection, so that a
// conversation's every batch does not allocate them afresh (a busy conversation goes idle
// between its batches); larger lists, as a login's download leaves behind, are given back.
constexpr std::size_t kKeepEntries = 16;
// The first list a connection needs: most batches hold a packet or two.
constexpr std::size_t kFirstEntries = 4;
// Batches written to one connection in a row before the loop's other work has its turn.
constexpr int kBatchesInARow = 4;

// The first arena a batch needs: a relayed packet or a few; grown as a busy conversation needs.
constexpr std::size_t kFirstArena = 1024;

// The bytes of a packet that never reached the socket, with the note that takes them.
class UndeliveredCopy final : public Undelivered {
  public:
    UndeliveredCopy(std::string bytes, const UndeliveredBytes& note)
        : bytes_(std::move(bytes)), note_(note) {}
    void run() override { note_.run(bytes_); }

  private:
    const std::string bytes_;
    const UndeliveredBytes& note_;
};

// Arenas of batches that were written out, kept by the thread that let them go for the next
// batch it fills: a busy conversation goes idle between its batches, and a fresh arena for
// each (allocated, then grown twice) cost as much as the packets' copying, in memory no cache
// held. Bounded, so idle connections still keep no arena.
constexpr std::size_t kSpareArenas = 64;
thread_local std::vector<std::string> spareArenas;

void takeSpareArena(std::string& arena, std::size_t need) {
    if (!spareArenas.empty() && spareArenas.back().capacity() >= need) {
        arena.swap(spareArenas.back());
        spareArenas.pop_back();
    } else {
        arena.reserve(std::max(kFirstArena, need));
    }
}

void letGoOfArena(std::string& arena) {
    if (arena.capacity() >= kFirstArena && arena.capacity() <= kKeepArena &&
        spareArenas.size() < kSpareArenas) {
        arena.clear();
        spareArenas.push_back(std::move(arena));
    }
    std::string().swap(arena);
}

template <class T>
void clearKeepingFew(std::vector<T>& v, std::size_t keep) {
    if (v.capacity() > keep) {
        std::vector<T>().swap(v);
    } else {
        v.clear();
    }
}

}  // namespace

Connection::Connection(NetEngine& engine, std::size_t slot)
    : engine_(engine), slot_(slot), loop_(engine.loopIndexFor(slot)), socket_(engine.ioFor(slot)) {}

std::string Connection::userId() const {
    std::lock_guard lock(infoMutex_);
    return userId_;
}

std::string Connection::clientAddress() const {
    std::lock_guard lock(infoMutex_);
    return clientAddress_;
}

std::string Connection::authenticatedUser() const {
    std::lock_guard lock(infoMutex_);
    return authenticatedUser_;
}

void Connection::setAuthenticatedUser(std::string user) {
    std::lock_guard lock(infoMutex_);
    authenticatedUser_ = std::move(user);
}

std::string Connection::peerAddress() const {
    std::lock_guard lock(infoMutex_);
    return peerAddress_;
}

void Connection::OutBatch::addInline(std::string_view b) {
    if (arena.capacity() < kFirstArena) {
        takeSpareArena(arena, b.size());
    }
    if (segments.empty() || segments.back().shared) {
        segments.push_back(Segment{nullptr, arena.size(), 0});
    }
    arena.append(b);
    segments.back().length += b.size();
    bytes += b.size();
}

void Connection::OutBatch::addNote(UndeliveredPtr note) {
    if (note) {
        notes.emplace_back(bytes, std::move(note));
    }
}

// For the packet of `length` bytes just added inline.
void Connection::OutBatch::addBytesNote(std::size_t length, const UndeliveredBytes* note) {
    if (note != nullptr) {
        if (bytesNotes.capacity() == 0) {
            bytesNotes.reserve(kFirstEntries);
        }
        bytesNotes.push_back(BytesNote{arena.size() - length, length, bytes, note});
    }
}

void Connection::OutBatch::addShared(const SharedBytes& b) {
    if (segments.capacity() == 0) {
        segments.reserve(kFirstEntries);
    }
    segments.push_back(Segment{b, 0, b->size()});
    bytes += b->size();
}

void Connection::OutBatch::clear(std::size_t keepCapacity) {
    if (arena.capacity() > keepCapacity) {
        letGoOfArena(arena);
    } else {
        arena.clear();
    }
    std::size_t keepEntries = keepCapacity == 0 ? kKeepEntries : 64;
    clearKeepingFew(segments, keepEntries);
    clearKeepingFew(notes, keepEntries);
    clearKeepingFew(bytesNotes, keepEntries);
    bytes = 0;
}

template <class Add>
QueueResult Connection::enqueue(std::size_t length, std::uint64_t expected, Add add,
                                WantedWrites* wanted) {
    bool kick = false;
    bool overflow = false;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(outMutex_);
        if (state() == ConnState::Free || closing()) {
            return QueueResult::Dropped;
        }
        if (expected != kAnyGeneration &&
            expected != publicGeneration_.load(std::memory_order_acquire)) {
            return QueueResult::Dropped;  // the peer it was meant for is gone
        }
        overflow = pending_.bytes + inFlightBytes_ + length > engine_.options().maxPendingOutput;
        if (!overflow) {
            add(pending_);
            kick = !writeScheduled_;
            writeScheduled_ = true;
            generation = publicGeneration_.load(std::memory_order_acquire);
        }
    }
    if (overflow) {
        engine_.outputOverflow(shared_from_this());
        return QueueResult::Overflow;
    }
    if (kick && wanted != nullptr) {
        wanted->emplace_back(shared_from_this(), generation);
    } else if (kick) {
        engine_.wantWrite(shared_from_this(), generation);
    }
    return QueueResult::Queued;
}

QueueResult Connection::queue(std::string_view bytes, UndeliveredPtr ifUndelivered,
                              std::uint64_t generation) {
    return enqueue(bytes.size(), generation, [bytes, &ifUndelivered](OutBatch& b) {
        b.addInline(bytes);
        b.addNote(std::move(ifUndelivered));
    });
}

QueueResult Connection::queueShared(const SharedBytes& bytes, UndeliveredPtr ifUndelivered,
                                    std::uint64_t generation, WantedWrites* wanted) {
    return enqueue(
        bytes->size(), generation,
        [&bytes, &ifUndelivered](OutBatch& b) {
            b.addShared(bytes);
            b.addNote(std::move(ifUndelivered));
        },
        wanted);
}

QueueResult Connection::queueCopy(std::string_view head, std::string_view body,
                                  const UndeliveredBytes* ifUndelivered, std::uint64_t generation) {
    return enqueue(head.size() + body.size(), generation, [head, body, ifUndelivered](OutBatch& b) {
        b.addInline(head);
        b.addInline(body);
        b.addBytesNote(head.size() + body.size(), ifUndelivered);
    });
}

QueueResult Connection::queuePieces(std::string_view head, std::span<const SharedBytes> pieces,
                                    UndeliveredPtr ifUndelivered) {
    std::size_t length = head.size();
    for (const SharedBytes& p : pieces) {
        length += p->size();
    }
    return enqueue(length, kAnyGeneration, [head, pieces, &ifUndelivered](OutBatch& b) {
        b.addInline(head);
        for (const SharedBytes& p : pieces) {
            b.addShared(p);
        }
        b.addNote(std::move(ifUndelivered));
    });
}

std::size_t Connection::pendingOutput() const {
    std::lock_guard lock(outMutex_);
    return pending_.bytes + inFlightBytes_;
}

bool Connection::takePending() {
    std::lock_guard lock(outMutex_);
    if (pending_.empty() || closing()) {
        writeScheduled_ = false;
        inFlightBytes_ = 0;
        if (pending_.empty()) {
            pending_.clear(0);  // its memory; a closing connection's notes stay for the release
        }
        return false;
    }
    std::swap(pending_, writing_);
    inFlightBytes_ = writing_.bytes;
    return true;
}

// Writes go to the socket at once (it is non-blocking); only a full socket waits for room. A
// peer that keeps up while other threads keep queuing to it gets a few batches in a row, then
// the loop's other work has its turn.
void Connection::startWrite(std::uint64_t generation) {
    engine_.assertOnLoopOf(*this);
    if (generation != generation_ || writeInFlight_) {
        return;
    }
    for (int batch = 0; batch < kBatchesInARow; ++batch) {
        if (!takePending()) {
            // Idle: nothing queued and nothing being written (a batch cut short by an error
            // keeps its notes for the release).
            if (writing_.empty()) {
                writing_.clear(0);
                clearKeepingFew(gather_, kKeepEntries);
            }
            return;
        }
        gather_.clear();
        for (const Segment& s : writing_.segments) {
            const char* base = s.shared ? s.shared->data() : writing_.arena.data();
            gather_.emplace_back(base + s.offset, s.length);
        }
        gatherAt_ = 0;
        writtenOfBatch_ = 0;
        writeInFlight_ = true;
        lastWriteProgress_ = std::chrono::steady_clock::now();
        if (!writeOut()) {
            return;
        }
        finishBatch();
    }
    asio::post(socket_.get_executor(), [self = shared_from_this(), generation = generation_] {
        self->startWrite(generation);
    });
}

bool Connection::writeOut() {
    while (gatherAt_ < gather_.size()) {
        std::span<const asio::const_buffer> rest(gather_.data() + gatherAt_,
                                                 gather_.size() - gatherAt_);
        std::error_code error;
        std::size_t n = socket_.write_some(rest, error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            socket_.async_wait(asio::socket_base::wait_write,
                               [self = shared_from_this(), generation = generation_](
                                   const std::error_code& e) { self->onWritable(generation, e); });
            return false;
        }
        if (error) {
            writeInFlight_ = false;
            engine_.socketError(shared_from_this(), error);
            return false;
        }
        lastWriteProgress_ = std::chrono::steady_clock::now();
        writtenOfBatch_ += n;
        while (n > 0 && gatherAt_ < gather_.size()) {
            asio::const_buffer& b = gather_[gatherAt_];
            if (n >= b.size()) {
                n -= b.size();
                ++gatherAt_;
            } else {
                b += n;
                n = 0;
            }
        }
    }
    return true;
}

void Connection::onWritable(std::uint64_t generation, const std::error_code& error) {
    engine_.assertOnLoopOf(*this);
    if (generation != generation_) {
        return;
    }
    if (error) {
        writeInFlight_ = false;
        if (error != asio::error::operation_aborted) {
            engine_.socketError(shared_from_this(), error);
        }
        return;
    }
    if (!writeOut()) {
        return;
    }
    finishBatch();
    startWrite(generation_);
}

void Connection::finishBatch() {
    writeInFlight_ = false;
    writtenOfBatch_ = 0;
    writing_.clear(kKeepArena);
    if (gather_.capacity() > 64) {
        std::vector<asio::const_buffer>().swap(gather_);
    }
}

void Connection::OutBatch::takeNotes(std::size_t written, std::vector<UndeliveredPtr>& out) {
    for (auto& [end, note] : notes) {
        if (end > written) {
            out.push_back(std::move(note));
        }
    }
    notes.clear();
    for (const BytesNote& n : bytesNotes) {
        if (n.end > written) {
            out.push_back(
                std::make_shared<UndeliveredCopy>(arena.substr(n.arenaAt, n.length), *n.note));
        }
    }
    bytesNotes.clear();
}

std::vector<UndeliveredPtr> Connection::takeUndelivered() {
    engine_.assertOnLoopOf(*this);
    std::vector<UndeliveredPtr> out;
    writing_.takeNotes(writtenOfBatch_, out);
    std::lock_guard lock(outMutex_);
    pending_.takeNotes(0, out);
    return out;
}

void Connection::resetForReuse() {
    engine_.assertOnLoopOf(*this);
    std::error_code ignored;
    socket_.close(ignored);
    ++generation_;
    publicGeneration_.store(generation_, std::memory_order_release);
    std::string().swap(partial_);
    policy_.reset();
    writing_.clear(0);
    std::vector<asio::const_buffer>().swap(gather_);
    gatherAt_ = 0;
    writtenOfBatch_ = 0;
    writeInFlight_ = false;
    readPaused_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(outMutex_);
        pending_.clear(0);
        inFlightBytes_ = 0;
        writeScheduled_ = false;
    }
    {
        std::lock_guard lock(infoMutex_);
        userId_.clear();
        clientAddress_.clear();
    }
    state_.store(ConnState::Free, std::memory_order_release);
}

}  // namespace orvane::net
