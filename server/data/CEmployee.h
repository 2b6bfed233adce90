#pragma once
// One employee (user) node of the organisation chart: the presence fields the server keeps
// current while the user logs in, out and changes state.
//
// Owned by its CGroup. Read and written only while the chart lock is held (OrgChart::Access).
// After the chart is built, the fields change only through the setters: they drop the
// employee's cached pieces of the chart and presence texts, which every login would otherwise
// build and convert to the wire code page again.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::data {

class CGroup;

class CEmployee {
  public:
    CGroup* group = nullptr;  // the owning group (borrowed)
    std::string IPAddr;
    std::string UserID;
    std::string UserName;
    std::string GroupID;
    int Position = 0;
    bool Sex = false;
    std::string OffMsg;
    bool bSetOffMsg = false;
    bool bOnline = false;
    bool bUseFirewall = false;
    std::string Proxy;
    std::string Email;
    std::string Hp_Bp;
    // The number of the last online change the chart took for this employee.
    std::uint64_t onlineOrder = 0;

    // bSetOffMsg := flag; OffMsg := text when set, else empty.
    void SetAwayState(bool flag, std::string_view text);
    void SetUserInfo(std::string_view name, bool sex, std::string_view email,
                     std::string_view telephone);
    // Clears the away state; online takes the address, firewall flag and proxy, offline
    // clears them.
    void SetOnlineState(bool flag, std::string_view address, bool firewall, std::string_view proxy);

    // The employee's entry of the chart text ("2|UserID|...|Hp_Bp|") and of the presence text,
    // in the wire code page; built at the first call after a change.
    const std::string& wireChartEntry() const;
    const std::string& wirePresenceEntry() const;

  private:
    void dropWireEntries();

    mutable std::string wireChartEntry_;     // empty: not built
    mutable std::string wirePresenceEntry_;  // empty: not built
};

}  // namespace orvane::data
