/*
 * Pairs users by index and keeps each sender's window of memos full for the measured seconds. The
 * delivery callback queues a sender whenever its partner receives one of its memos, and that queue
 * is refilled on every round of the loop. Then sending stops and the loop runs until all memos
 * sent are delivered or the deadline passes. CPU time of the server and of this process is divided
 * by the delivered count.
 */
#include "MemoRelay.h"

#include <sys/resource.h>

#include "server/protocol/CommandTable.h"
#include "tools/ClientTexts.h"

namespace orvane::tools {
namespace {

// Flips the low bit: 0 and 1 are partners, as are 4 and 5.
int partner(int user) {
    return user ^ 1;
}

// This process's user plus system CPU time in seconds.
double ownCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

void MemoRelay::topUp(int user) {
    LoadConnection& c = *conns_[static_cast<std::size_t>(user)];
    const LoadConnection& p = *conns_[static_cast<std::size_t>(partner(user))];
    auto window = static_cast<std::uint64_t>(options_.window);
    // Memos this user sent that its partner has not yet received. For example, 40 sent and 30
    // received leave 10 in flight; with a window of 16, six more are appended and sent becomes 46.
    std::uint64_t inFlight = c.sent - p.received;
    if (inFlight >= window) {
        return;
    }
    std::string burst;
    for (; inFlight < window; ++inFlight) {
        burst += packets_[static_cast<std::size_t>(user)];
        ++c.sent;
    }
    // The whole refill goes out in one write.
    loop_.send(c, burst);
}

void MemoRelay::topUpWaiting() {
    for (int user : waiting_) {
        // The flag is cleared before the refill so the next delivery can queue the sender again;
        // once sending_ is false the queue is only emptied.
        isWaiting_[static_cast<std::size_t>(user)] = 0;
        if (sending_) {
            topUp(user);
        }
    }
    waiting_.clear();
}

int MemoRelay::run() {
    // Rounded down to an even count so every user has a partner: 7 users give 3 pairs.
    const int count = userCount(2 * options_.pairs) / 2 * 2;
    std::printf("memo relay: %d pairs, window %d, %d s\n", count / 2, options_.window,
                options_.seconds);
    if (count < 2 || !loginAll(count)) {
        return 1;
    }
    settle();
    const auto& users = directory_.users();
    for (int i = 0; i < count; ++i) {
        MemoFields m{users[static_cast<std::size_t>(i)].userID,
                     "부하시험",
                     users[static_cast<std::size_t>(partner(i))].userID,
                     {},
                     "메모 부하시험 " + std::to_string(i)};
        packets_.push_back(LoadLoop::textPacket(protocol::MEMO_COMMAND, ClientTexts::memo(m)));
        conns_.push_back(crowd_.connection(i));
    }
    isWaiting_.assign(static_cast<std::size_t>(count), 0);
    std::uint64_t delivered = 0;
    std::uint64_t other = 0;
    Clock::time_point lastDelivery{};
    crowd_.afterLogin([&](LoadConnection& c, const PacketReader::Frame& f) {
        if (f.header.command != protocol::MEMO_COMMAND) {
            ++other;
            return;
        }
        ++c.received;
        ++delivered;
        lastDelivery = Clock::now();
        // A memo arriving at c came from c's partner, whose window now has room; isWaiting_ keeps
        // that sender in the queue only once.
        int sender = partner(c.user());
        if (sending_ && !isWaiting_[static_cast<std::size_t>(sender)]) {
            isWaiting_[static_cast<std::size_t>(sender)] = 1;
            waiting_.push_back(sender);
        }
    });

    std::optional<double> cpu0 = probe_.cpuSeconds();
    double own0 = ownCpuSeconds();
    auto t0 = Clock::now();
    sending_ = true;
    for (int i = 0; i < count; ++i) {
        topUp(i);
    }
    auto stopAt = t0 + std::chrono::seconds(options_.seconds);
    loop_.runUntil(
        [&] {
            topUpWaiting();
            return Clock::now() >= stopAt;
        },
        stopAt + std::chrono::seconds(1));
    sending_ = false;
    std::uint64_t sent = 0;
    for (LoadConnection* c : conns_) {
        sent += c->sent;
    }
    bool drained = loop_.runUntil([&] { return delivered >= sent; }, deadline());
    std::optional<double> cpu1 = probe_.cpuSeconds();
    double own = ownCpuSeconds() - own0;
    // Measured to the last delivery rather than to the stop, so the drain is included.
    double secs = std::chrono::duration<double>(lastDelivery - t0).count();

    figure("memos sent / delivered", std::to_string(sent) + " / " + std::to_string(delivered));
    figure("memos delivered per second", number(delivered / std::max(secs, 1e-9)));
    if (cpu0 && cpu1 && delivered > 0) {
        figure("server CPU per memo", number((*cpu1 - *cpu0) * 1e6 / delivered, "%.2f") + " us");
    }
    figure("load generator CPU per memo",
           number(own * 1e6 / std::max<double>(delivered, 1), "%.2f") + " us");
    if (other > 0) {
        figure("other packets during the run", std::to_string(other));
    }
    return drained ? 0 : 1;
}

}  // namespace orvane::tools
