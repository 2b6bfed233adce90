/*
 * Builds one employee's entries of the chart and presence texts, in the wire code page, and keeps
 * each one until a setter changes the fields. An empty cache string means not built; a built entry
 * always starts with "2|", so it is never empty. Every setter drops both entries and the owning
 * group's pieces before it changes anything, because those pieces contain the entries.
 */
#include "CEmployee.h"

#include "CGroup.h"
#include "common/CodePage.h"

namespace orvane::data {
namespace {

const char* bit(bool b) {
    return b ? "1" : "0";
}

// Every field is followed by '|', so an empty field still takes its place as "|".
void appendField(std::string& out, std::string_view value) {
    out.append(value);
    out.push_back('|');
}

}  // namespace

const std::string& CEmployee::wireChartEntry() const {
    if (wireChartEntry_.empty()) {
        // Eleven fields follow the marker; for example user "kim", name "K", offline, no away
        // text, gives "2|kim|K|...|0|0||...|" with every field closed by '|'.
        std::string text = "2|";
        for (std::string_view field :
             {std::string_view(UserID), std::string_view(UserName), std::string_view(IPAddr),
              std::string_view(bit(Sex)), std::string_view(bit(bOnline)),
              std::string_view(bit(bSetOffMsg)), std::string_view(OffMsg),
              std::string_view(bit(bUseFirewall)), std::string_view(Proxy), std::string_view(Email),
              std::string_view(Hp_Bp)}) {
            appendField(text, field);
        }
        // The whole text is converted at once, and only when the entry is rebuilt.
        wireChartEntry_ = CodePage::toWire(text);
    }
    return wireChartEntry_;
}

const std::string& CEmployee::wirePresenceEntry() const {
    if (wirePresenceEntry_.empty()) {
        std::string text = "2|";
        appendField(text, UserID);
        // An offline employee skips the address through proxy fields: "kim" offline gives
        // "2|kim|0|" followed by the email and telephone fields.
        if (bOnline) {
            text.append("1|");
            appendField(text, IPAddr);
            appendField(text, bit(bSetOffMsg));
            appendField(text, OffMsg);
            appendField(text, bit(bUseFirewall));
            appendField(text, Proxy);
        } else {
            text.append("0|");
        }
        appendField(text, Email);
        appendField(text, Hp_Bp);
        wirePresenceEntry_ = CodePage::toWire(text);
    }
    return wirePresenceEntry_;
}

void CEmployee::dropWireEntries() {
    wireChartEntry_.clear();
    wirePresenceEntry_.clear();
    // The group's pieces contain this entry, so they would keep the old text without this.
    if (group != nullptr) {
        group->dropWirePieces();
    }
}

void CEmployee::SetAwayState(bool flag, std::string_view text) {
    dropWireEntries();
    bSetOffMsg = flag;
    // The text is discarded when flag is false, so a later set needs the text again.
    OffMsg = flag ? std::string(text) : std::string();
}

void CEmployee::SetUserInfo(std::string_view name, bool sex, std::string_view email,
                            std::string_view telephone) {
    dropWireEntries();
    UserName = name;
    Sex = sex;
    Email = email;
    Hp_Bp = telephone;
}

void CEmployee::SetOnlineState(bool flag, std::string_view address, bool firewall,
                               std::string_view proxy) {
    // Also drops the cached entries, so the online fields below never sit in stale entries.
    SetAwayState(false, {});
    bOnline = flag;
    if (flag) {
        IPAddr = address;
        bUseFirewall = firewall;
        Proxy = proxy;
    } else {
        IPAddr.clear();
        bUseFirewall = false;
        Proxy.clear();
    }
}

}  // namespace orvane::data
