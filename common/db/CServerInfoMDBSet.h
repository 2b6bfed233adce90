#pragma once
// Record set over the ServerInfo table: one row per messenger server.
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CServerInfoMDBSet : public RecordSet {
  public:
    explicit CServerInfoMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "ServerInfo"; }

    std::string ServerID = "veltrasoft";
    std::string SiteID = "ambrel";
    std::string ServerName;
    int UserCount = 0;
    std::string Telephone;
    std::string Email;
    std::string Inumber;
    DbDate StartDate;
    DbDate EndDate;
    std::string GroupVersion;
    int PID = 0;
    std::string IPAddr;
    int WebPort = 0;
    int Port = 9201;
    std::string TargetURL;
    std::string ZipCode;
    std::string Address;
    std::string Fax_Num;
    DbDate OrderDate;
    std::string UseType;
    bool bOpen = false;
    int TemplateNum = 0;
    std::string Serial;
    std::string Version;

  protected:
    void exchange(FieldExchange& fx) override;
};

}  // namespace orvane::db
