/*
 * Drives many logins over one LoadLoop through the three handlers it installs. onOpen counts
 * greetings and sends the login request unless requests are being held back. onFrame feeds each
 * packet to the connection's LoginFlow and passes packets after the login to the scenario. onClose
 * counts logins that were cut short. login() resets the counters, opens connections in batches
 * inside runUntil, and stops when loggedIn + refused + failed reaches the count (each tallied in
 * ended()) or at the deadline.
 */
#include "Crowd.h"

#include "server/protocol/CommandTable.h"

namespace orvane::tools {

// byUser_ starts with one nullptr per user, so connection(i) answers even for users never opened.
// The handlers capture this, so the Crowd must outlive any run of the loop.
Crowd::Crowd(LoadLoop& loop, const std::vector<LoadUser>& users)
    : loop_(loop), users_(users), byUser_(users.size(), nullptr) {
    loop_.onOpen([this](LoadConnection& c) {
        ++greeted_;
        // In `together` mode greeted connections are only counted here; login() sends their
        // requests once all have been greeted.
        if (!holding_) {
            request(c);
        }
    });
    loop_.onFrame([this](LoadConnection& c, const PacketReader::Frame& f) { frame(c, f); });
    loop_.onClose([this](LoadConnection& c) { closed(c); });
}

void Crowd::request(LoadConnection& c) {
    const LoadUser& u = users_.at(static_cast<std::size_t>(c.user()));
    LoginFields f;
    f.userID = u.userID;
    f.password = u.password;
    f.chartVersion = chartVersion_;
    f.echo = "0";
    f.address = "127.0.0.1";
    c.login = std::make_unique<LoginFlow>(f, false);
    // Only the first request of a run sets this, because login() resets stats_; seconds() measures
    // from it to the last end.
    if (stats_.firstRequest == LoadLoop::Clock::time_point{}) {
        stats_.firstRequest = LoadLoop::Clock::now();
    }
    loop_.sendText(c, protocol::GET_AUTHORIZATION, c.login->requestText());
}

void Crowd::ended(LoadConnection& c) {
    // Freeing an in-flight slot lets login()'s step open the next connection. A login counts as
    // logged in only while its connection is still open; one that closed while confirming counts
    // as failed.
    --inFlight_;
    stats_.lastEnd = LoadLoop::Clock::now();
    if (c.loggedIn() && c.phase() != LoadConnection::Phase::Closed) {
        ++stats_.loggedIn;
    } else if (c.login && c.login->state() == LoginFlow::State::Refused) {
        ++stats_.refused;
        stats_.lastRefusal = c.login->refusal();
    } else {
        ++stats_.failed;
    }
}

void Crowd::frame(LoadConnection& c, const PacketReader::Frame& f) {
    if (c.confirming && f.header.command == protocol::REQUEST_USERINFO) {
        c.confirming = false;
        ended(c);
        return;
    }
    // Once the flow has finished, every frame goes to the scenario, including any that arrive
    // while the confirmation is still pending.
    if (c.login && c.login->finished()) {
        if (afterLogin_) {
            afterLogin_(c, f);
        }
        return;
    }
    if (!c.login) {
        return;  // nothing is expected before the request
    }
    std::optional<std::string> answer =
        c.login->onPacket(f.header.command, PacketReader::textOf(f));
    if (answer) {
        loop_.sendText(c, protocol::SUCCESS_GROUPFORM, *answer);
    }
    // With confirm the login is not ended yet; the REQUEST_USERINFO answer ends it above.
    if (c.login->loggedIn() && confirm_) {
        c.confirming = true;
        loop_.sendText(c, protocol::REQUEST_USERINFO, c.login->fields().userID);
    } else if (c.login->finished()) {
        ended(c);
    }
}

void Crowd::closed(LoadConnection& c) {
    // Finished logins were already counted in frame(); only unfinished or still-confirming ones
    // are ended here.
    if (!c.login || !c.login->finished() || c.confirming) {
        c.confirming = false;
        ended(c);
    }
}

CrowdStats Crowd::login(int count, int batch, const std::string& chartVersion, bool together,
                        bool confirm, LoadLoop::Clock::time_point deadline) {
    stats_ = CrowdStats{};
    confirm_ = confirm;
    chartVersion_ = chartVersion;
    // A count larger than the user list is clamped to it.
    count = std::min<int>(count, static_cast<int>(users_.size()));
    holding_ = together;
    greeted_ = 0;
    inFlight_ = 0;
    int next = 0;
    // A connection that could not be opened counts as failed at once and holds no batch slot;
    // byUser_ keeps its nullptr.
    auto openNext = [&] {
        LoadConnection* c = loop_.open(next);
        byUser_[static_cast<std::size_t>(next)] = c;
        ++next;
        ++inFlight_;
        if (c == nullptr) {
            --inFlight_;
            ++stats_.failed;
        }
    };
    auto allEnded = [&] { return stats_.loggedIn + stats_.refused + stats_.failed >= count; };
    // Every connection is opened regardless of batch, so all requests then go out together once
    // every one is greeted or failed, or the deadline passes.
    if (together) {
        while (next < count) {
            openNext();
        }
        loop_.runUntil([&] { return greeted_ + stats_.failed >= count; }, deadline);
        holding_ = false;
        for (LoadConnection* c : byUser_) {
            if (c != nullptr && c->phase() == LoadConnection::Phase::Open && !c->login) {
                request(*c);
            }
        }
    }
    loop_.runUntil(
        [&] {
            while (next < count && inFlight_ < batch) {
                openNext();
            }
            return allEnded();
        },
        deadline);
    // After a deadline the counts are partial.
    return stats_;
}

}  // namespace orvane::tools
