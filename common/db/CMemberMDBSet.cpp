/*
 * Binds the Member table's columns to the record's members in table order. Introduce and OffMsg go
 * as long text, Birthday as a date, Position as an integer, and Sex and the b-prefixed flags as
 * booleans.
 */
#include "CMemberMDBSet.h"

namespace orvane::db {

void CMemberMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.text("UserID", UserID);
    fx.text("UserName", UserName);
    fx.text("Passwd", Passwd);
    fx.text("Email", Email);
    fx.longText("Introduce", Introduce);
    fx.boolean("Sex", Sex);
    fx.text("IPAddr", IPAddr);
    fx.text("Proxy", Proxy);
    fx.longText("OffMsg", OffMsg);
    fx.boolean("bUseFirewall", bUseFirewall);
    fx.boolean("bSetOffMsg", bSetOffMsg);
    fx.boolean("bOnline", bOnline);
    fx.text("LoginTime", LoginTime);
    fx.text("LogOutTime", LogOutTime);
    fx.boolean("bOpen", bOpen);
    fx.text("Telephone", Telephone);
    fx.date("Birthday", Birthday);
    fx.text("Hp_Bp", Hp_Bp);
    fx.text("ZipCode", ZipCode);
    fx.text("Address", Address);
    fx.integer("Position", Position);
    fx.text("GroupID", GroupID);
    fx.boolean("bWebLogin", bWebLogin);
    fx.boolean("bSolar", bSolar);
    fx.boolean("bWritePublicMsg", bWritePublicMsg);
}

}  // namespace orvane::db
