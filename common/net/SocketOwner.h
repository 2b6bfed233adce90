#pragma once
// Who owns the other end of a TCP connection made on this machine: the kernel's socket
// diagnostics (NETLINK_SOCK_DIAG) know every local TCP socket by its four-tuple and report the
// user that created it. The peer's socket is the one whose source is our remote end and whose
// destination is our local end.
//
// Pure system calls; safe from any thread.

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include <asio/ip/tcp.hpp>

namespace orvane {

// The uid owning the socket at `remote` that is connected to `local`; nothing when no socket
// of this machine matches (a remote peer, a peer already gone) or the kernel cannot be asked.
std::optional<uid_t> tcpPeerOwner(const asio::ip::tcp::endpoint& local,
                                  const asio::ip::tcp::endpoint& remote);

// True when `uid` is the user or has the group `gid` (primary or supplementary).
bool userInGroup(uid_t uid, gid_t gid);

}  // namespace orvane
