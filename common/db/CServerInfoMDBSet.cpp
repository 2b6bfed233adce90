/*
 * Binds the ServerInfo columns to the record's members. The three dates go as dates; UserCount,
 * PID, WebPort, Port and TemplateNum as integers; bOpen as a boolean; and the rest as text.
 */
#include "CServerInfoMDBSet.h"

namespace orvane::db {

void CServerInfoMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.text("ServerName", ServerName);
    fx.integer("UserCount", UserCount);
    fx.text("Telephone", Telephone);
    fx.text("Email", Email);
    fx.text("Inumber", Inumber);
    fx.date("StartDate", StartDate);
    fx.date("EndDate", EndDate);
    fx.text("GroupVersion", GroupVersion);
    fx.integer("PID", PID);
    fx.text("IPAddr", IPAddr);
    fx.integer("WebPort", WebPort);
    fx.integer("Port", Port);
    fx.text("TargetURL", TargetURL);
    fx.text("ZipCode", ZipCode);
    fx.text("Address", Address);
    fx.text("Fax_Num", Fax_Num);
    fx.date("OrderDate", OrderDate);
    fx.text("UseType", UseType);
    fx.boolean("bOpen", bOpen);
    fx.integer("TemplateNum", TemplateNum);
    fx.text("Serial", Serial);
    fx.text("Version", Version);
}

}  // namespace orvane::db
