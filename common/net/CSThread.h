#pragma once
// One work thread with its own queue. The I/O loop posts it batches of complete packets of
// one connection, close events and one-off tasks; the thread takes the whole queue at once and
// runs the jobs in posting order, so a connection bound to it has its packets handled one at
// a time and in order.
//
// post*() and takeBuffer() are safe from any thread. currentConnection() belongs to the thread
// itself. The object owns its std::jthread; destroying it stops the thread after the jobs
// already queued.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/net/WorkHandler.h"

namespace orvane::net {

class Connection;

class CSThread {
  public:
    CSThread(int index, WorkHandler& handler);
    ~CSThread();
    CSThread(const CSThread&) = delete;
    CSThread& operator=(const CSThread&) = delete;

    int index() const { return index_; }

    // bytes holds one or more whole packets of the connection, in arrival order. Packets and
    // close events carry the generation of the peer they came from; a job whose connection
    // object serves another peer by the time it runs is dropped.
    void postPackets(std::shared_ptr<Connection> connection, std::uint64_t generation,
                     std::string bytes);
    void postClose(std::shared_ptr<Connection> connection, std::uint64_t generation);
    void postTask(std::function<void()> task);

    // An empty buffer for postPackets, recycled from earlier batches when one is spare.
    std::string takeBuffer();

    // The connection of the job being handled (none for tasks). This thread only.
    const std::shared_ptr<Connection>& currentConnection() const { return current_; }
    void setCurrentConnection(std::shared_ptr<Connection> c) { current_ = std::move(c); }

    bool onThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Job {
        enum class Type { Packets, Close, Task } type;
        std::shared_ptr<Connection> connection;
        std::uint64_t generation = 0;
        std::string bytes;
        std::function<void()> task;
    };

    void post(Job job);
    void run(std::stop_token stop);
    void runPackets(Job& job);
    static bool current(const Job& job);
    void recycle(std::vector<Job>& done);

    const int index_;
    WorkHandler& handler_;
    std::shared_ptr<Connection> current_;  // this thread only

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Job> queue_;          // guarded by mutex_
    std::vector<std::string> spare_;  // guarded by mutex_
    bool sleeping_ = false;           // guarded by mutex_
    std::jthread thread_;
};

}  // namespace orvane::net
