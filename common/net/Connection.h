#pragma once
// One peer connection: its socket, state (free / connected / logged in), the superseded and
// closing flags, the user fields the login sets, the bytes of a packet still arriving, and
// its write queue.
//
// Connection objects are pooled: the I/O loop resets a released object and the next accept
// reuses it. A generation number tells the completions of an old socket from the current one.
//
// Threads: the socket, the arriving bytes and the batch being written belong to the
// connection's I/O loop (one for the object's whole life, chosen by its slot).
// queue()/queueShared() and every accessor are safe from any thread. Owned by CSocketManager
// (or, for unpooled connections, by the engine); others hold std::shared_ptr.

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/net/Framing.h"
#include "common/net/Undelivered.h"

namespace orvane::net {

class NetEngine;
struct ListenPolicy;

enum class ConnState : int { Free = 0, Connected = 1, LoggedIn = 2 };

enum class QueueResult { Queued, Dropped, Overflow };

// Connections whose writes are to start, with the generation each was asked for: a caller that
// queues to many connections at once collects them and hands them to the loop in one go
// (NetEngine::wantWrites).
using WantedWrites = std::vector<std::pair<std::shared_ptr<class Connection>, std::uint64_t>>;

// Queue to whatever peer the connection serves now (the caller's own work item's connection).
inline constexpr std::uint64_t kAnyGeneration = ~std::uint64_t{0};

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    static constexpr std::size_t kUnpooled = static_cast<std::size_t>(-1);

    Connection(NetEngine& engine, std::size_t slot);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ConnState state() const { return state_.load(std::memory_order_acquire); }
    bool loggedIn() const { return state() == ConnState::LoggedIn; }
    bool closing() const { return closing_.load(std::memory_order_acquire); }
    bool superseded() const { return superseded_.load(std::memory_order_acquire); }
    void setSuperseded(bool value) { superseded_.store(value, std::memory_order_release); }

    // Position in the socket manager's list, kUnpooled for connections outside it.
    std::size_t slot() const { return slot_; }
    // The work thread this connection is bound to; -1 while free.
    int workThread() const { return workThread_.load(std::memory_order_acquire); }
    // The listener kind it came from (a tag the server chose, e.g. messenger or web gateway).
    int channel() const { return channel_.load(std::memory_order_acquire); }
    const Framing& framing() const { return *framing_.load(std::memory_order_acquire); }

    std::string userId() const;
    std::string clientAddress() const;
    std::string authenticatedUser() const;
    void setAuthenticatedUser(std::string user);
    // The peer's IP address as accepted.
    std::string peerAddress() const;

    // Identifies the peer the object serves now: it changes every time the object is released.
    std::uint64_t generation() const { return publicGeneration_.load(std::memory_order_acquire); }

    // Appends packet bytes to the write queue (copied). Dropped when the connection is free or
    // closing, or, with a `generation` given, serves another peer than the one of that
    // generation by now; Overflow (the connection is then closed) when the pending output would
    // pass the engine's limit. When the result is Queued and the connection closes before the
    // packet's last byte went to the socket, the engine runs `ifUndelivered` once; for any other
    // result the caller still owns what the note stands for.
    QueueResult queue(std::string_view bytes, UndeliveredPtr ifUndelivered = {},
                      std::uint64_t generation = kAnyGeneration);
    // Queues a buffer shared with other connections (a broadcast packs once), or kept by the
    // note (a relayed memo), with the same results. With `wanted`, a write to start is added
    // there rather than handed to the loop at once.
    QueueResult queueShared(const SharedBytes& bytes, UndeliveredPtr ifUndelivered = {},
                            std::uint64_t generation = kAnyGeneration,
                            WantedWrites* wanted = nullptr);

    // Queues one packet made of a head and a body, both copied into the batch, with the same
    // results. Should the packet never reach the socket, `ifUndelivered` (when given) gets the
    // packet's bytes; it serves every packet queued with it and must outlive the engine.
    QueueResult queueCopy(std::string_view head, std::string_view body,
                          const UndeliveredBytes* ifUndelivered, std::uint64_t generation);

    // Queues one packet made of a head (copied) and pieces shared with other packets, written
    // in that order, with the same results.
    QueueResult queuePieces(std::string_view head, std::span<const SharedBytes> pieces,
                            UndeliveredPtr ifUndelivered = {});

    // Bytes waiting to be written or being written.
    std::size_t pendingOutput() const;
    // Bytes read and handed to the work thread, not handled yet (its packets wait their turn,
    // so none of them is handled on the loop meanwhile).
    std::size_t inputWaiting() const { return queuedIn_.load(std::memory_order_acquire); }

  private:
    friend class NetEngine;
    friend class CSocketManager;
    friend class CSThread;

    struct Segment {
        SharedBytes shared;  // null: the bytes are in the batch's arena
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    // A packet copied into the batch's arena whose bytes go to its note should they never
    // reach the socket.
    struct BytesNote {
        std::size_t arenaAt = 0;
        std::size_t length = 0;
        std::size_t end = 0;  // batch offset where the packet ends
        const UndeliveredBytes* note = nullptr;
    };
    struct OutBatch {
        std::string arena;
        std::vector<Segment> segments;
        std::size_t bytes = 0;
        // Notes of packets in the batch, with the batch offset where each packet ends.
        std::vector<std::pair<std::size_t, UndeliveredPtr>> notes;
        std::vector<BytesNote> bytesNotes;
        bool empty() const { return bytes == 0; }
        void addInline(std::string_view b);
        void addNote(UndeliveredPtr note);
        void addBytesNote(std::size_t length, const UndeliveredBytes* note);
        void addShared(const SharedBytes& b);
        void clear(std::size_t keepCapacity);
        // Moves out the notes of packets whose last byte lies beyond `written`.
        void takeNotes(std::size_t written, std::vector<UndeliveredPtr>& out);
    };

    template <class Add>
    QueueResult enqueue(std::size_t length, std::uint64_t generation, Add add,
                        WantedWrites* wanted = nullptr);

    // I/O loop only.
    void startWrite(std::uint64_t generation);
    // Hands the batch to the socket as far as it takes it: true when all of it went, false
    // when the rest waits for room (onWritable) or the write failed.
    bool writeOut();
    void onWritable(std::uint64_t generation, const std::error_code& error);
    void finishBatch();
    bool takePending();
    void resetForReuse();
    // The notes of packets whose last byte never reached the socket; on a closed connection.
    std::vector<UndeliveredPtr> takeUndelivered();

    NetEngine& engine_;
    const std::size_t slot_;
    const std::size_t loop_;  // index of the engine's I/O loop that serves it

    // Its I/O loop only.
    asio::ip::tcp::socket socket_;
    // The listener's policy it was accepted under; null while free (not yet bound to a peer).
    std::shared_ptr<const ListenPolicy> policy_;
    std::uint64_t generation_ = 0;
    std::string partial_;  // bytes of a packet not complete yet
    std::chrono::steady_clock::time_point partialSince_;
    OutBatch writing_;
    std::vector<asio::const_buffer> gather_;
    std::size_t gatherAt_ = 0;
    std::size_t writtenOfBatch_ = 0;  // bytes of writing_ handed to the socket
    bool writeInFlight_ = false;
    std::chrono::steady_clock::time_point lastWriteProgress_;
    // Since when a connection that has not logged in counts as idle: its accept, or on a
    // listener whose connections never log in, its last packet.
    std::chrono::steady_clock::time_point idleSince_;
    bool idleFromLastPacket_ = false;

    // Bytes read and posted to the work thread but not handled yet; reading pauses above a
    // bound so that a peer faster than its work thread is held back by TCP flow control.
    std::atomic<std::size_t> queuedIn_{0};
    std::atomic<bool> readPaused_{false};

    std::atomic<int> workThread_{-1};
    std::atomic<ConnState> state_{ConnState::Free};
    std::atomic<bool> closing_{false};
    std::atomic<bool> superseded_{false};
    std::atomic<int> channel_{0};
    std::atomic<const Framing*> framing_{nullptr};
    std::atomic<std::uint64_t> publicGeneration_{0};  // generation_ as other threads see it

    mutable std::mutex outMutex_;
    OutBatch pending_;               // guarded by outMutex_
    std::size_t inFlightBytes_ = 0;  // guarded by outMutex_
    bool writeScheduled_ = false;    // guarded by outMutex_: a write is posted or running

    mutable std::mutex infoMutex_;
    std::string userId_;             // guarded by infoMutex_
    std::string clientAddress_;      // guarded by infoMutex_
    std::string authenticatedUser_;  // guarded by infoMutex_
    std::string peerAddress_;        // guarded by infoMutex_
};

// A connection as found for one peer: the object and the generation it served that peer under.
// Queuing with the generation reaches that peer only, never a later one the object went to.
struct Peer {
    std::shared_ptr<Connection> connection;
    std::uint64_t generation = 0;
    explicit operator bool() const { return connection != nullptr; }
};

}  // namespace orvane::net
