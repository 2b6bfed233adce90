#pragma once
// The data operations on a user's Member row. Run on the store thread only (through
// DataStore); every call opens its record set, works and closes it.
//
// Member.Passwd is kept sealed (common/Secrets.h): ReadMemberInfo yields the plain password,
// WriteMemberInfo seals what it writes, and a plain value left by an older installation is
// accepted and sealed the next time the row is written.

#include <string_view>

#include "MEMBER_INFO.h"
#include "OperationContext.h"
#include "StoreResult.h"

namespace orvane::data {

class MemberOperations {
  public:
    explicit MemberOperations(const OperationContext& ctx) : ctx_(ctx) {}

    // Fills the record from the row of info.UserID. Done; NotFound when the user has no row
    // (UserID emptied, the other fields untouched); EngineError; SecretError when the stored
    // password cannot be opened. On an error the record may be partly filled.
    StoreResult ReadMemberInfo(MEMBER_INFO& info);

    // Writes the record to the row of info.UserID; newUserID, when not empty, renames the user
    // (lower-cased). An empty Passwd or UserName keeps the stored one. Done; NotFound (no such
    // user); EngineError; SecretError when the password cannot be sealed (nothing written).
    StoreResult WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID);

    // Sets bWebLogin on the user's first row. Done; NotFound; EngineError.
    StoreResult SetWebLogin(std::string_view userID);

  private:
    const OperationContext& ctx_;
};

}  // namespace orvane::data
