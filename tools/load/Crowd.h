#pragma once
// Logs many users in over one LoadLoop: opens their connections, sends GET_AUTHORIZATION,
// carries each login sequence to ENDSERVICE (answering START_LOAD_GROUP), and afterwards hands
// every packet of a logged-in connection to the scenario's handler.
//
// Borrows the loop and the user list, which must outlive it; installs its own handlers on the
// loop. Runs on the loop's thread.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LoadLoop.h"
#include "UserDirectory.h"

namespace orvane::tools {

struct CrowdStats {
    int loggedIn = 0;
    int refused = 0;
    int failed = 0;  // connection refused or closed before the end of the login
    std::optional<int> lastRefusal;
    LoadLoop::Clock::time_point firstRequest{};
    LoadLoop::Clock::time_point lastEnd{};

    double seconds() const { return std::chrono::duration<double>(lastEnd - firstRequest).count(); }
};

class Crowd {
  public:
    using OnFrame = LoadLoop::OnFrame;

    Crowd(LoadLoop& loop, const std::vector<LoadUser>& users);

    // Packets of logged-in connections go here.
    void afterLogin(OnFrame f) { afterLogin_ = std::move(f); }

    // Logs in users [0, count): at most `batch` logins under way at once, each sending
    // chartVersion as the chart it holds. With `together`, every connection is opened and
    // greeted first and then all requests go out back to back. Returns when every login has
    // ended or the deadline has passed. With `confirm`, a login ends only when the answer to a
    // REQUEST_USERINFO sent after ENDSERVICE has come back: the server makes a connection
    // findable just after ENDSERVICE, and handles that request after that step, so others can
    // then address the user.
    CrowdStats login(int count, int batch, const std::string& chartVersion, bool together,
                     bool confirm, LoadLoop::Clock::time_point deadline);

    // The connection of user i, once opened.
    LoadConnection* connection(int user) const {
        return byUser_.at(static_cast<std::size_t>(user));
    }

  private:
    void request(LoadConnection& c);
    void frame(LoadConnection& c, const PacketReader::Frame& f);
    void closed(LoadConnection& c);
    void ended(LoadConnection& c);

    LoadLoop& loop_;
    const std::vector<LoadUser>& users_;
    std::vector<LoadConnection*> byUser_;
    OnFrame afterLogin_;
    CrowdStats stats_;
    std::string chartVersion_;
    bool confirm_ = false;
    bool holding_ = false;  // greeted connections wait for the go
    int greeted_ = 0;
    int inFlight_ = 0;
};

}  // namespace orvane::tools
