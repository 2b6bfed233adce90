#pragma once
// One statement of a chart load (MEMBER_ADD, MEMBER_UPDATE, MEMBER_DELETE, GROUP_ADD,
// GROUP_UPDATE, GROUP_DELETE, GROUP_CHANGEID) for the server its own header names: checked
// against what exists, then applied. Every value is bound; a member's password is sealed when
// the statement is made, so the stored form is never the plain text.
//
// The check keeps a server's chart sound: a member or group ID added twice, a group renamed to
// an ID in use, or an empty ID fails the statement (and with it the load). A statement that
// matches no row succeeds. A value type; apply() runs on the thread owning the connection.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/db/Database.h"
#include "common/db/SiteKey.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/Packet.h"

namespace orvane::hosting {

// Whether a member (member = true) or a group of a server exists, as the caller sees it.
using ChartExists =
    std::function<bool(bool member, const db::SiteKey& site, const std::string& id)>;

class ChartStatement {
  public:
    // True for the seven statement commands.
    static bool isStatement(std::uint8_t command);
    // The body type a statement command carries (member or group record).
    static std::uint8_t bodyTypeOf(std::uint8_t command);

    // The statement a packet carries; nothing (with the reason) when its body is not the
    // command's record or the password cannot be sealed.
    static std::optional<ChartStatement> fromPacket(const Packet& packet, std::string* error);

    // The reason the statement cannot apply given what exists; nothing when it can.
    std::optional<std::string> conflict(const ChartExists& exists) const;
    // What exists after it (for a caller that stages statements before applying them).
    void note(const std::function<void(bool member, const std::string& id, bool exists)>& set,
              const ChartExists& exists) const;
    // Runs it on the connection (inside the caller's transaction). Throws db::DbError.
    void apply(db::Database& db) const;

    std::uint8_t command() const { return command_; }
    const db::SiteKey& site() const { return site_; }

  private:
    std::uint8_t command_ = 0;
    db::SiteKey site_;
    MemberRecord member_;
    GroupRecord group_;
    std::string storedPasswd_;
};

// What a connection to the database sees now: one indexed lookup per question.
ChartExists databaseLookup(db::Database& db);

}  // namespace orvane::hosting
