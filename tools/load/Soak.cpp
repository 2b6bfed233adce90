/*
 * Repeats cycles until the run's seconds are spent. Each cycle is a fresh scenario that logs the
 * users in and sends memos from user to user with a window in flight, mixing in state changes and
 * notice requests; it then drains and is destroyed. The server's resident memory is sampled at the
 * start, at most once a minute during traffic, and at the end. Totals across cycles give the final
 * figures, and a failing cycle ends the run with exit code 1.
 */
#include "Soak.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "Scenario.h"
#include "server/protocol/CommandTable.h"
#include "tools/ClientTexts.h"

namespace orvane::tools {
namespace {

// Of every so many memos, one is followed by a state change (broadcast to everyone online) and
// one by a notice read.
constexpr long long kMemosPerStateChange = 50;
constexpr long long kMemosPerNoticeRead = 10;

// One cycle: its own loop and crowd, so that ending it closes every connection.
class SoakCycle : public Scenario {
  public:
    using Scenario::Scenario;

    // Logs `count` users in, runs the traffic for `seconds` while calling tick(), then lets the
    // memos in flight arrive. False when the logins or the traffic did not complete.
    bool run(int count, int seconds, long long& memos, long long& states, long long& notices,
             const std::function<void()>& tick) {
        CrowdStats s =
            crowd_.login(count, options_.batch, directory_.chartVersion(), false, true, deadline());
        if (s.loggedIn != count) {
            std::fprintf(stderr, "orvane-load: soak: %d of %d logged in (%d refused)\n", s.loggedIn,
                         count, s.refused);
            return false;
        }
        const auto& users = directory_.users();
        long long sent = 0;
        long long delivered = 0;
        bool sending = true;
        auto sendOne = [&] {
            // Senders rotate through the users while the receiver steps by seven: with 4 users,
            // memo 1 goes from user 1 to user 0 and memo 2 from user 2 to user 3.
            auto from = static_cast<std::size_t>(sent % count);
            auto to = static_cast<std::size_t>((sent * 7 + 1) % count);
            LoadConnection& c = *crowd_.connection(static_cast<int>(from));
            MemoFields m{users[from].userID, users[from].userID, users[to].userID, "",
                         "soak memo " + std::to_string(sent)};
            loop_.sendText(c, protocol::MEMO_COMMAND, ClientTexts::memo(m));
            // Memos 0, 50, 100 and so on add a state change, alternating between away (0, 100) and
            // back (50).
            if (sent % kMemosPerStateChange == 0) {
                bool away = (sent / kMemosPerStateChange) % 2 == 0;
                loop_.sendText(c, protocol::CHANGE_USERSTATE,
                               ClientTexts::userState(users[from].userID, users[from].groupID,
                                                      away ? "자리 비움" : "", away));
                ++states;
            }
            // Every tenth memo, starting from 0, also requests a notice.
            if (sent % kMemosPerNoticeRead == 0) {
                loop_.sendText(c, protocol::REQUEST_PUBLICMSG,
                               ClientTexts::noticeRequest("1", "soak"));
                ++notices;
            }
            ++sent;
        };
        auto topUp = [&] {
            // Only delivered memos open the window; state changes and notices do not count against
            // it.
            while (sending && sent - delivered < options_.window) {
                sendOne();
            }
        };
        crowd_.afterLogin([&](LoadConnection&, const PacketReader::Frame& f) {
            if (f.header.command == protocol::MEMO_COMMAND) {
                ++delivered;
                topUp();
            }
        });
        topUp();
        auto stopAt = Clock::now() + std::chrono::seconds(seconds);
        loop_.runUntil(
            [&] {
                // tick lets Soak sample memory during the traffic.
                tick();
                return Clock::now() >= stopAt;
            },
            stopAt + std::chrono::seconds(1));
        sending = false;
        bool drained = loop_.runUntil([&] { return delivered >= sent; }, deadline());
        // Only delivered memos are added to the total.
        memos += delivered;
        if (!drained) {
            std::fprintf(stderr, "orvane-load: soak: %lld of %lld memos arrived\n", delivered,
                         sent);
        }
        return drained;
    }
};

}  // namespace

void Soak::sample(bool force) {
    auto now = std::chrono::steady_clock::now();
    // Unforced calls sample at most once a minute. The next time is set even when the read fails,
    // so a failed read is not retried before then.
    if (!force && now < nextSample_) {
        return;
    }
    nextSample_ = now + std::chrono::minutes(1);
    std::optional<long> rss = probe_.residentKiB();
    if (!rss) {
        return;
    }
    samples_.push_back(*rss);
    double minutes = std::chrono::duration<double>(now - start_).count() / 60.0;
    Scenario::figure(("server RSS at " + Scenario::number(minutes, "%.1f") + " min").c_str(),
                     std::to_string(*rss) + " KiB");
}

int Soak::run() {
    const int count = std::min(options_.users > 0 ? options_.users : 2000,
                               static_cast<int>(directory_.users().size()));
    const int cycle = std::max(1, options_.cycle);
    std::printf("soak: %d users, %d s in cycles of %d s, window %d\n", count, options_.seconds,
                cycle, options_.window);
    // Fewer than two users end the run with exit code 1 before any sample is taken.
    if (count < 2) {
        return 1;
    }
    start_ = std::chrono::steady_clock::now();
    sample(true);
    auto endAt = start_ + std::chrono::seconds(options_.seconds);
    Totals t;
    int cycles = 0;
    while (std::chrono::steady_clock::now() < endAt) {
        auto left = std::chrono::duration_cast<std::chrono::seconds>(
            endAt - std::chrono::steady_clock::now());
        // The last cycle is cut to the seconds left, but never below one: with 30 s cycles and 12
        // s left, it runs for 12 s.
        int seconds =
            static_cast<int>(std::max<long long>(1, std::min<long long>(cycle, left.count())));
        // A new cycle each pass, so its connections end with it before the next cycle logs in.
        SoakCycle c(options_, directory_);
        if (!c.run(count, seconds, t.memos, t.states, t.notices, [this] { sample(); })) {
            return 1;
        }
        t.logins += count;
        ++cycles;
    }
    sample(true);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    Scenario::figure("cycles (all users in and out)", std::to_string(cycles));
    Scenario::figure("logins", std::to_string(t.logins));
    Scenario::figure("memos delivered", std::to_string(t.memos) + " (" +
                                            Scenario::number(t.memos / secs) + " per second)");
    Scenario::figure("state changes / notice reads",
                     std::to_string(t.states) + " / " + std::to_string(t.notices));
    if (samples_.size() >= 3) {
        // Growth is measured from the second sample, not from the one taken before any login; the
        // peak also skips that first sample.
        long afterFirst = samples_[1];
        long peak = *std::max_element(samples_.begin() + 1, samples_.end());
        Scenario::figure("RSS growth after the first minute",
                         std::to_string(samples_.back() - afterFirst) + " KiB (peak " +
                             std::to_string(peak) + " KiB)");
    }
    return 0;
}

}  // namespace orvane::tools
