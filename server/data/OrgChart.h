#pragma once
// The organisation chart in memory: the tree of groups and employees of the server, its
// version, and the chart texts clients download.
//
// Owns the root CGroup (and through it the whole tree) and the one chart lock. Every operation
// holds that lock for its whole length: a worker thread takes an Access (which holds the lock)
// to find nodes and change presence fields; LoadChart runs on the store thread and holds the
// lock for the whole reload. Pointers obtained through an Access are valid only while it
// lives. Never hand an operation to the store thread while holding an Access: LoadChart
// takes the lock there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CGroup.h"
#include "OperationContext.h"
#include "WirePieces.h"

namespace orvane::data {

// A user's online state as the store thread wrote it, for the chart.
struct OnlineChange {
    std::uint64_t order = 0;  // OrgChart::numberOnlineChange(); 0: nothing was written
    std::string user;
    std::string groupID;
    bool online = false;
    std::string address;
    bool firewall = false;
    std::string proxy;
};

class OrgChart {
  public:
    OrgChart() = default;
    OrgChart(const OrgChart&) = delete;
    OrgChart& operator=(const OrgChart&) = delete;

    // The chart under its lock.
    class Access {
      public:
        CGroup* root() const { return chart_->root_.get(); }
        const std::string& version() const { return chart_->version_; }

        // Descends from the root one level per step; none when no child on the path matches.
        CGroup* FindGroup(std::string_view groupID) const;
        // The employee a depth-first walk (employees before subgroups) meets first.
        CEmployee* FindEmployee(std::string_view userID) const;
        // FindGroup, then a depth-first walk of that group's subtree.
        CEmployee* FindEmployeeInGroup(std::string_view userID, std::string_view groupID) const;

        // "|" + version + "|" + the group text of the root; empty with no chart.
        std::string MakeChartText() const;
        // The presence text of the root; empty with no chart.
        std::string MakePresenceText() const;
        // The same two texts in the wire code page, as clients receive them: the groups'
        // cached pieces, so a login shares what did not change since the last one rather than
        // building and copying the whole text. Empty with no chart.
        WirePieces ChartWire() const;
        WirePieces PresenceWire() const;

        // Applies a login's or a disconnect's change unless the employee has taken a newer
        // one already, or the chart was loaded after it was written: changes of one user may
        // reach the chart in another order than the store thread wrote them.
        void TakeOnlineChange(const OnlineChange& change) const;

        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;

      private:
        friend class OrgChart;
        explicit Access(OrgChart& chart);
        OrgChart* chart_;
        std::unique_lock<std::mutex> lock_;
    };

    // Takes the chart lock until the Access is destroyed.
    Access lock() { return Access(*this); }

    // How many Accesses the calling thread holds now. The store thread checks that nobody
    // waits for it with one held (debug builds), which is the deadlock the lock rule prevents.
    static int accessesHeldHere() noexcept;

    // Replaces the chart by the groups and members of the server's rows (store thread; the
    // lock is held throughout). Adds the root row when the server has none. False when a
    // group's parent is missing (the groups attached so far stay). An engine error is logged
    // and the part built so far kept: the load still counts as done.
    bool LoadChart(const OperationContext& ctx, std::string_view serverName);
    // Adds the root group row ("00", named after the server) when the server has none, also
    // when it has other groups already (a server registered without its root, whose chart
    // was loaded since): every other group hangs below it. Store thread; throws DbError.
    static void AddRootGroupIfMissing(const OperationContext& ctx, std::string_view serverName);
    // Destroys the whole tree; the chart is then empty.
    void ReleaseChart();
    // The chart version written into the chart text (the server's GroupVersion).
    void SetVersion(std::string version);

    // Store thread: the number of an online change being written, in the order written.
    std::uint64_t numberOnlineChange() { return ++onlineChanges_; }

  private:
    void indexEmployees();
    CGroup* findGroupLocked(std::string_view groupID) const;

    std::mutex mutex_;
    std::unique_ptr<CGroup> root_;  // guarded by mutex_
    std::string version_;           // guarded by mutex_
    // First employee of the depth-first walk for each UserID, guarded by mutex_. Rebuilt by
    // every load; the tree's structure changes only there.
    std::unordered_map<std::string, CEmployee*> byUserID_;
    std::atomic<std::uint64_t> onlineChanges_{0};  // numbered on the store thread
    std::uint64_t loadedAtChange_ = 0;             // guarded by mutex_: the last load saw these
};

}  // namespace orvane::data
