/*
 * Finds the user that owns the local peer of a TCP connection by sending one NETLINK_SOCK_DIAG
 * request that names the peer's four-tuple, then reading the uid from the first socket message in
 * the reply. tcpPeerOwner first asks with IPv4-mapped endpoints turned into plain IPv4. When the
 * remote was mapped and that finds nothing, it asks again with the addresses as received. Each ask
 * opens and closes its own netlink socket, so calls share no state. userInGroup answers
 * separately, from the password and group databases.
 */
#include "SocketOwner.h"

#include <grp.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The address bytes in the form inet_diag_sockid holds them (network order).
void putAddress(const asio::ip::address& address, __be32 (&out)[4]) {
    // Zeroes all 16 bytes first, because an IPv4 address fills only the first 4 and the rest must
    // read as 0.
    std::memset(out, 0, sizeof out);
    if (address.is_v4()) {
        auto bytes = address.to_v4().to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    } else {
        auto bytes = address.to_v6().to_bytes();
        std::memcpy(out, bytes.data(), bytes.size());
    }
}

// Owns one netlink descriptor so that every early return in ask closes it. Copying is deleted so
// that no two objects close the same descriptor.
class NetlinkSocket {
  public:
    // fd_ is -1 when socket() fails, and callers test fd() before using it.
    NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~NetlinkSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

asio::ip::tcp::endpoint unmapped(const asio::ip::tcp::endpoint& e) {
    asio::ip::address a = e.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) {
        return {asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()), e.port()};
    }
    return e;
}

std::optional<uid_t> ask(const asio::ip::tcp::endpoint& local,
                         const asio::ip::tcp::endpoint& remote) {
    // A request names one address family, so a pair that mixes IPv4 and IPv6 cannot match one
    // socket and is not sent.
    if (local.address().is_v4() != remote.address().is_v4()) {
        return std::nullopt;
    }
    NetlinkSocket netlink;
    if (netlink.fd() < 0) {
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    // Header and request travel back to back in one datagram, and nlmsg_len covers both.
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = remote.address().is_v4() ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // Every state bit is set, so the peer socket is found whatever TCP state it is in.
    message.request.idiag_states = ~0U;
    // The peer's socket: its source is our remote end, its destination our local end.
    message.request.id.idiag_sport = htons(remote.port());
    message.request.id.idiag_dport = htons(local.port());
    putAddress(remote.address(), message.request.id.idiag_src);
    putAddress(local.address(), message.request.id.idiag_dst);
    // Interface 0 and no cookie leave the match to addresses and ports alone.
    message.request.id.idiag_if = 0;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    // A zeroed sockaddr_nl has nl_pid 0, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // A failed or short send is treated like no answer.
    if (::sendto(netlink.fd(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof message)) {
        return std::nullopt;
    }
    std::array<char, 8192> buffer{};
    // A single recv is read. An exact four-tuple names at most one socket, so the first message of
    // the reply decides the result.
    ssize_t n = ::recv(netlink.fd(), buffer.data(), buffer.size(), 0);
    if (n <= 0) {
        return std::nullopt;
    }
    auto* reply = reinterpret_cast<nlmsghdr*>(buffer.data());
    auto left = static_cast<unsigned int>(n);
    // NLMSG_OK stops the walk at a truncated message. An error or done message that comes before
    // any socket message means no match.
    for (; NLMSG_OK(reply, left); reply = NLMSG_NEXT(reply, left)) {
        if (reply->nlmsg_type == NLMSG_ERROR || reply->nlmsg_type == NLMSG_DONE) {
            return std::nullopt;
        }
        if (reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            return static_cast<uid_t>(diag->idiag_uid);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<uid_t> tcpPeerOwner(const asio::ip::tcp::endpoint& local,
                                  const asio::ip::tcp::endpoint& remote) {
    // A dual-stack listener sees an IPv4 peer as ::ffff:a.b.c.d; its socket is an IPv4 one
    // then, unless it connected as IPv6 itself.
    if (std::optional<uid_t> owner = ask(unmapped(local), unmapped(remote))) {
        return owner;
    }
    // The second ask happens only when the remote was mapped; for any other remote it would repeat
    // the first query.
    if (unmapped(remote) != remote) {
        return ask(local, remote);
    }
    return std::nullopt;
}

// Looks up the uid's name, lists every group of that name with pw_gid included, and searches the
// list for gid. The answer is false when the user is unknown or the list cannot be read.
bool userInGroup(uid_t uid, gid_t gid) {
    passwd entry{};
    passwd* found = nullptr;
    // 16384 bytes hold the entry's strings; an entry that needs more makes getpwuid_r fail, and
    // the answer is false.
    std::vector<char> text(16384);
    if (::getpwuid_r(uid, &entry, text.data(), text.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When 64 slots are too few, getgrouplist returns -1 and sets count to the number needed. The
    // vector grows once to that size and the call is repeated.
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    // count now holds the number of groups written, and the vector is cut to it.
    groups.resize(static_cast<std::size_t>(count));
    for (gid_t g : groups) {
        if (g == gid) {
            return true;
        }
    }
    return false;
}

}  // namespace orvane
