#pragma once
// Record set over the Member table: one row per user.
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CMemberMDBSet : public RecordSet {
  public:
    explicit CMemberMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "Member"; }

    std::string ServerID;
    std::string SiteID;
    std::string UserID;
    std::string UserName;
    std::string Passwd;
    std::string Email;
    std::string Introduce;
    bool Sex = false;
    std::string IPAddr;
    std::string Proxy;
    std::string OffMsg;
    bool bUseFirewall = false;
    bool bSetOffMsg = false;
    bool bOnline = false;
    std::string LoginTime;
    std::string LogOutTime;
    bool bOpen = false;
    std::string Telephone;
    DbDate Birthday;
    std::string Hp_Bp;
    std::string ZipCode;
    std::string Address;
    int Position = 0;
    std::string GroupID;
    bool bWebLogin = false;
    bool bSolar = false;
    bool bWritePublicMsg = false;

  protected:
    void exchange(FieldExchange& fx) override;
};

}  // namespace orvane::db
