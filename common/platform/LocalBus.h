#pragma once
// The local bus: how the suite's programs on one machine find each other and pass messages
// that carry no data (the Linux form of window titles and registered window messages).
//
// A program that owns a "window" opens a LocalBusEndpoint named after the window title: a Unix
// stream socket "<runtime folder>/<title>". Finding a window is connecting to its socket. A
// message is its registered name. post() writes and goes; send() waits until the receiver has
// handled the message. The receiver accepts messages only from peers running as the same user.
//
// Wire form on a bus connection: one line "P <name>\n" (post) or "S <name>\n" (send); for a
// send the endpoint answers "OK\n" once its handler has returned. A query ("Q <request>\n",
// the Linux form of a sent message's result) is answered with the bytes its query handler
// returns, ended by the endpoint closing the connection.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

// Owns the listening socket and one thread that accepts bus connections and calls the handler,
// one message at a time, in arrival order. The handler runs on that thread: it must not send()
// to its own endpoint. Destroying the endpoint stops the thread and removes the socket file.
class LocalBusEndpoint {
  public:
    using Handler = std::function<void(const std::string& message)>;
    // Answers a query; runs on the endpoint's thread like the handler. Without one, queries
    // are closed unanswered.
    using QueryHandler = std::function<std::string(const std::string& request)>;

    // nullptr when a live endpoint of that title exists, the title is not a plain name, or the
    // socket cannot be made. A socket file left by a dead program is replaced.
    static std::unique_ptr<LocalBusEndpoint> open(const std::string& title, Handler handler,
                                                  QueryHandler query = {});

    ~LocalBusEndpoint();
    LocalBusEndpoint(const LocalBusEndpoint&) = delete;
    LocalBusEndpoint& operator=(const LocalBusEndpoint&) = delete;

    const std::string& title() const { return title_; }

  private:
    LocalBusEndpoint(std::string title, std::string path, int listenFd, int wakeFd, Handler handler,
                     QueryHandler query);
    void run();
    void serve(int fd);

    const std::string title_;
    const std::string path_;
    const int listenFd_;
    const int wakeFd_;  // eventfd: wakes the thread to stop
    const Handler handler_;
    const QueryHandler query_;
    std::thread thread_;
};

namespace LocalBus {

// True when a program owns the window titled `title`.
bool exists(const std::string& title);

// Writes the message and goes. False when no such window exists.
bool post(const std::string& title, const std::string& message);

// Writes the message and waits until the receiver has handled it, at most `timeout`.
bool send(const std::string& title, const std::string& message,
          std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sends a query and returns the receiver's whole answer; nothing when there is no such window,
// the receiver answers nothing, or the answer does not end within `timeout`. A request is one
// line of at most 250 bytes.
std::optional<std::string> query(const std::string& title, const std::string& request,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The titles of every live window on the bus.
std::vector<std::string> titles();

}  // namespace LocalBus
}  // namespace orvane
