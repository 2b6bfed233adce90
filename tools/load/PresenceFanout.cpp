/*
 * Logs the users in, then has the first user alternate two CHANGE_USERSTATE packets. It keeps a
 * window of changes that it has not yet seen in its own broadcast copy. Every copy on any
 * connection counts as a delivery. After the measured seconds it waits for sent times user count
 * deliveries, which is what arrives when each change reaches every online user, the toggler
 * included.
 */
#include "PresenceFanout.h"

#include "server/protocol/CommandTable.h"
#include "tools/ClientTexts.h"

namespace orvane::tools {

int PresenceFanout::run() {
    const int count = userCount(2000);
    std::printf("presence fan-out: %d users online, window %d, %d s\n", count, options_.window,
                options_.seconds);
    if (count < 1 || !loginAll(count)) {
        return 1;
    }
    settle();
    const LoadUser& u = directory_.users().front();
    const std::string packets[2] = {
        LoadLoop::textPacket(protocol::CHANGE_USERSTATE,
                             ClientTexts::userState(u.userID, u.groupID, "회의 중", true)),
        LoadLoop::textPacket(protocol::CHANGE_USERSTATE,
                             ClientTexts::userState(u.userID, u.groupID, "", false)),
    };
    LoadConnection& toggler = *crowd_.connection(0);
    std::uint64_t deliveries = 0;
    std::uint64_t seen = 0;  // the toggler's own copies
    bool sending = false;
    Clock::time_point lastDelivery{};
    auto topUp = [&] {
        // Also called from the callback each time the toggler sees its own copy, so at most a
        // window of changes is ever unseen.
        while (sending && toggler.sent - seen < static_cast<std::uint64_t>(options_.window)) {
            // Even counts send the away packet and odd counts the return.
            loop_.send(toggler, packets[toggler.sent % 2]);
            ++toggler.sent;
        }
    };
    crowd_.afterLogin([&](LoadConnection& c, const PacketReader::Frame& f) {
        // Other packets are ignored and do not count.
        if (f.header.command != protocol::CHANGE_USERSTATE) {
            return;
        }
        ++deliveries;
        lastDelivery = Clock::now();
        if (&c == &toggler) {
            ++seen;
            topUp();
        }
    });

    std::optional<double> cpu0 = probe_.cpuSeconds();
    auto t0 = Clock::now();
    sending = true;
    topUp();
    auto stopAt = t0 + std::chrono::seconds(options_.seconds);
    loop_.runUntil([&] { return Clock::now() >= stopAt; }, stopAt + std::chrono::seconds(1));
    sending = false;
    // 1000 changes with 2000 users online expect 2000000 deliveries.
    const std::uint64_t expected = toggler.sent * static_cast<std::uint64_t>(count);
    bool drained = loop_.runUntil([&] { return deliveries >= expected; }, deadline());
    std::optional<double> cpu1 = probe_.cpuSeconds();
    // Measured to the last delivery, so the drain after the stop is included.
    double secs = std::chrono::duration<double>(lastDelivery - t0).count();

    figure("state changes sent", std::to_string(toggler.sent));
    figure("deliveries expected / received",
           std::to_string(expected) + " / " + std::to_string(deliveries));
    figure("broadcast deliveries per second", number(deliveries / std::max(secs, 1e-9)));
    if (cpu0 && cpu1 && deliveries > 0) {
        figure("server CPU per delivery",
               number((*cpu1 - *cpu0) * 1e6 / deliveries, "%.2f") + " us");
    }
    return drained ? 0 : 1;
}

}  // namespace orvane::tools
