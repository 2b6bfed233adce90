/*
 * Keeps the server's group and employee tree in memory behind one mutex. LoadChart rebuilds the
 * tree from the group and member rows, attaching each group to the group whose ID is its own minus
 * the last two characters. It then indexes employees by UserID. Readers hold an Access, which owns
 * the lock, to find groups and employees. Through an Access they build the chart and presence
 * texts or their cached wire pieces, and apply numbered online changes. TakeOnlineChange uses the
 * change numbers, compared with loadedAtChange_ and each employee's onlineOrder, to drop changes
 * that are already in the rows or older than the last one applied.
 */
#include "OrgChart.h"

#include <cctype>
#include <new>

#include "TextFields.h"
#include "common/CodePage.h"
#include "common/db/CGroupMDBSet.h"
#include "common/db/CMemberMDBSet.h"

namespace orvane::data {

namespace {
// This counts, per thread, the Accesses that are alive. The constructor increments it only after
// lock_ has taken the mutex in the initializer list.
thread_local int accessesHeld = 0;
}  // namespace

OrgChart::Access::Access(OrgChart& chart) : chart_(&chart), lock_(chart.mutex_) {
    ++accessesHeld;
}

OrgChart::Access::~Access() {
    --accessesHeld;
}

int OrgChart::accessesHeldHere() noexcept {
    return accessesHeld;
}
namespace {

const char* flag(bool b) {
    return b ? "1" : "0";
}

// The walk checks a group's employees before its subgroups, and the first match wins. IDs are
// compared exactly, and employeeFrom stores them in lower case, so a mixed-case userID never
// matches.
CEmployee* findInSubtree(const CGroup& group, std::string_view userID) {
    for (const auto& e : group.employees()) {
        if (e->UserID == userID) {
            return e.get();
        }
    }
    for (const auto& g : group.subgroups()) {
        if (CEmployee* found = findInSubtree(*g, userID)) {
            return found;
        }
    }
    return nullptr;
}

void appendField(std::string& out, std::string_view value) {
    out.append(value);
    out.push_back('|');
}

// Example: a group "0001" named Sales, with one employee and no subgroups, gives "1|0001|Sales|2|"
// plus eleven employee fields, then "3|".
void appendGroupText(std::string& out, const CGroup& g) {
    out.append("1|");
    appendField(out, g.GroupID);
    appendField(out, g.GroupName);
    for (const auto& e : g.employees()) {
        out.append("2|");
        appendField(out, e->UserID);
        appendField(out, e->UserName);
        appendField(out, e->IPAddr);
        appendField(out, flag(e->Sex));
        appendField(out, flag(e->bOnline));
        appendField(out, flag(e->bSetOffMsg));
        appendField(out, e->OffMsg);
        appendField(out, flag(e->bUseFirewall));
        appendField(out, e->Proxy);
        appendField(out, e->Email);
        appendField(out, e->Hp_Bp);
    }
    for (const auto& child : g.subgroups()) {
        appendGroupText(out, *child);
    }
    out.append("3|");
}

// An online employee gets "1|" and five fields, while an offline one gets only "0|". Email and
// Hp_Bp follow in both cases.
void appendPresenceText(std::string& out, const CGroup& g) {
    out.append("1|");
    appendField(out, g.GroupID);
    for (const auto& e : g.employees()) {
        out.append("2|");
        appendField(out, e->UserID);
        if (e->bOnline) {
            out.append("1|");
            appendField(out, e->IPAddr);
            appendField(out, flag(e->bSetOffMsg));
            appendField(out, e->OffMsg);
            appendField(out, flag(e->bUseFirewall));
            appendField(out, e->Proxy);
        } else {
            out.append("0|");
        }
        appendField(out, e->Email);
        appendField(out, e->Hp_Bp);
    }
    for (const auto& child : g.subgroups()) {
        appendPresenceText(out, *child);
    }
    out.append("3|");
}

// The pieces of a group and its subtree in text order: the group's own piece, its subgroups',
// and, for a group with subgroups, the "3|" that closes it.
void appendPieces(std::vector<SharedWire>& out, const CGroup& g,
                  SharedWire (CGroup::*piece)() const) {
    // A single shared close piece serves every call, so closing a group allocates nothing.
    static const SharedWire kCloseGroup = std::make_shared<const std::string>("3|");
    out.push_back((g.*piece)());
    for (const auto& child : g.subgroups()) {
        appendPieces(out, *child, piece);
    }
    if (!g.subgroups().empty()) {
        out.push_back(kCloseGroup);
    }
}

// Each subgroup counts as one entry on top of its employees. Example: a root with 3 employees and
// one subgroup of 2 gives 3 + (2 + 1) = 6. The result only sizes the reserve.
std::size_t countEmployees(const CGroup& g) {
    std::size_t n = g.employees().size();
    for (const auto& child : g.subgroups()) {
        n += countEmployees(*child) + 1;
    }
    return n;
}

std::unique_ptr<CEmployee> employeeFrom(const db::CMemberMDBSet& m) {
    auto e = std::make_unique<CEmployee>();
    e->IPAddr = m.IPAddr;
    // IDs are stored in lower case, so the index and the walks match only lower-case IDs.
    e->UserID = lowerCase(m.UserID);
    e->UserName = m.UserName;
    e->GroupID = m.GroupID;
    e->Position = m.Position;
    e->Sex = m.Sex;
    e->OffMsg = m.OffMsg;
    e->bSetOffMsg = m.bSetOffMsg;
    e->bOnline = m.bOnline;
    e->bUseFirewall = m.bUseFirewall;
    e->Proxy = m.Proxy;
    e->Email = m.Email;
    e->Hp_Bp = m.Hp_Bp;
    return e;
}

}  // namespace

// Each step compares the next child with a prefix two characters longer. Example: for "000102",
// "00" leads to its child "0001", then to "000102". A groupID shorter than the next prefix, or one
// with no matching child, ends at nullptr.
CGroup* OrgChart::findGroupLocked(std::string_view groupID) const {
    CGroup* current = root_.get();
    std::size_t level = 1;
    while (current != nullptr && current->GroupID != groupID) {
        std::string_view prefix = groupID.substr(0, 2 * level + 2);
        CGroup* next = nullptr;
        for (const auto& child : current->subgroups()) {
            if (child->GroupID == prefix) {
                next = child.get();
                break;
            }
        }
        current = next;
        ++level;
    }
    return current;
}

CGroup* OrgChart::Access::FindGroup(std::string_view groupID) const {
    return chart_->findGroupLocked(groupID);
}

CEmployee* OrgChart::Access::FindEmployee(std::string_view userID) const {
    auto it = chart_->byUserID_.find(std::string(userID));
    return it == chart_->byUserID_.end() ? nullptr : it->second;
}

CEmployee* OrgChart::Access::FindEmployeeInGroup(std::string_view userID,
                                                 std::string_view groupID) const {
    CGroup* group = FindGroup(groupID);
    return group != nullptr ? findInSubtree(*group, userID) : nullptr;
}

std::string OrgChart::Access::MakeChartText() const {
    const CGroup* root = chart_->root_.get();
    if (root == nullptr) {
        return {};
    }
    std::string out;
    // Sixty-four bytes per entry is only a capacity guess; the text may grow past it.
    out.reserve(64 * (countEmployees(*root) + 1));
    out.push_back('|');
    appendField(out, chart_->version_);
    appendGroupText(out, *root);
    return out;
}

std::string OrgChart::Access::MakePresenceText() const {
    const CGroup* root = chart_->root_.get();
    if (root == nullptr) {
        return {};
    }
    std::string out;
    out.reserve(48 * (countEmployees(*root) + 1));
    appendPresenceText(out, *root);
    return out;
}

WirePieces OrgChart::Access::ChartWire() const {
    const CGroup* root = chart_->root_.get();
    if (root == nullptr) {
        return {};
    }
    WirePieces out;
    // Only the version is converted here. The group parts come from each group's cached wire
    // pieces.
    out.head = "|" + CodePage::toWire(chart_->version_) + "|";
    appendPieces(out.pieces, *root, &CGroup::wireChartPiece);
    return out;
}

WirePieces OrgChart::Access::PresenceWire() const {
    const CGroup* root = chart_->root_.get();
    if (root == nullptr) {
        return {};
    }
    WirePieces out;
    appendPieces(out.pieces, *root, &CGroup::wirePresencePiece);
    return out;
}

void OrgChart::Access::TakeOnlineChange(const OnlineChange& change) const {
    // Example: after a load with loadedAtChange_ 5, a change numbered 5 is already in the rows and
    // is skipped, while a change numbered 7 goes on to the employee check.
    if (change.order == 0 || change.order <= chart_->loadedAtChange_) {
        return;
    }
    CEmployee* e = FindEmployeeInGroup(change.user, change.groupID);
    // A change older than the one the employee has already taken is dropped. Example: onlineOrder
    // 9 rejects a late change numbered 8.
    if (e != nullptr && change.order > e->onlineOrder) {
        e->onlineOrder = change.order;
        e->SetOnlineState(change.online, change.address, change.firewall, change.proxy);
    }
}

void OrgChart::ReleaseChart() {
    // The index is cleared before the tree it points into is destroyed.
    std::lock_guard lock(mutex_);
    byUserID_.clear();
    root_.reset();
}

void OrgChart::SetVersion(std::string version) {
    std::lock_guard lock(mutex_);
    version_ = std::move(version);
}

void OrgChart::indexEmployees() {
    byUserID_.clear();
    if (root_) {
        // try_emplace keeps the first employee the walk gives for a UserID; later ones with the
        // same ID do not replace it.
        root_->ForEachEmployee([this](CEmployee& e) { byUserID_.try_emplace(e.UserID, &e); });
    }
}

void OrgChart::AddRootGroupIfMissing(const OperationContext& ctx, std::string_view serverName) {
    db::CGroupMDBSet groups(&ctx.db);
    db::Filter filter = siteFilter(ctx.site);
    filter.push_back({"GroupID", std::string("00")});
    groups.setFilter(std::move(filter));
    groups.setMaxRows(1);
    groups.open();
    // With no matching row, the root row is added with position 0.
    if (groups.recordCount() == 0) {
        groups.addNew();
        groups.SiteID = ctx.site.siteID;
        groups.ServerID = ctx.site.serverID;
        groups.GroupID = "00";
        groups.GroupName = serverName;
        groups.Position = 0;
        groups.update();
    }
    groups.close();
}

bool OrgChart::LoadChart(const OperationContext& ctx, std::string_view serverName) {
    // The lock is held for the whole rebuild, so no Access ever sees a half-built tree.
    std::lock_guard lock(mutex_);
    byUserID_.clear();
    root_.reset();
    // The rows read below hold every online change numbered so far.
    loadedAtChange_ = onlineChanges_.load();
    bool ok = true;
    db::CGroupMDBSet groups(&ctx.db);
    db::CMemberMDBSet members(&ctx.db);
    try {
        AddRootGroupIfMissing(ctx, serverName);
        groups.setFilter(siteFilter(ctx.site));
        groups.setSort("GroupID");
        groups.open();
        // The sort is set once. Each group's requery reuses it with that group's filter.
        members.setSort("Position");
        for (; !groups.isEOF(); groups.moveNext()) {
            auto group =
                std::make_unique<CGroup>(groups.GroupName, groups.GroupID, groups.Position);
            CGroup* added = nullptr;
            // The rows are sorted by GroupID, so a parent's row is read before its children's
            // rows.
            if (groups.GroupID == "00") {
                if (root_) {
                    continue;  // a second root row of the same server: the first one holds
                }
                root_ = std::move(group);
                added = root_.get();
            } else {
                std::string_view id = groups.GroupID;
                // The parent ID is the ID without its last two characters: "000102" gives "0001",
                // and "0001" gives "00".
                CGroup* parent = findGroupLocked(id.substr(0, id.size() < 2 ? 0 : id.size() - 2));
                if (parent == nullptr) {
                    // The break leaves the remaining groups unread. Groups attached so far stay in
                    // the tree.
                    ok = false;
                    break;
                }
                added = parent->AddSubGroup(std::move(group));
            }
            db::Filter filter = siteFilter(ctx.site);
            filter.push_back({"GroupID", groups.GroupID});
            members.setFilter(std::move(filter));
            members.requery();
            for (; !members.isEOF(); members.moveNext()) {
                added->AddEmployee(employeeFrom(members));
            }
        }
    } catch (const db::DbError& e) {
        // The error is logged and `ok` stays true, so a partial tree counts as a finished load.
        ctx.log.write(e.composed());
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    groups.close();
    members.close();
    // The index is rebuilt on every path, including after errors, so it matches whatever tree was
    // built.
    indexEmployees();
    return ok;
}

}  // namespace orvane::data
