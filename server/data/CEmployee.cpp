#include "CEmployee.h"

namespace orvane::data {

void CEmployee::SetAwayState(bool flag, std::string_view text) {
    bSetOffMsg = flag;
    OffMsg = flag ? std::string(text) : std::string();
}

void CEmployee::SetUserInfo(std::string_view name, bool sex, std::string_view email,
                            std::string_view telephone) {
    UserName = name;
    Sex = sex;
    Email = email;
    Hp_Bp = telephone;
}

void CEmployee::SetOnlineState(bool flag, std::string_view address, bool firewall,
                               std::string_view proxy) {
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
