#pragma once
// One group (department) node of the organisation chart. Owns its employees and its
// subgroups: destroying a group destroys its whole subtree.
//
// Read and written only while the chart lock is held (OrgChart::Access). Keeps its own piece of
// the chart and presence texts in the wire code page, built at the first call after one of its
// employees or its list of subgroups changed, and shared with every packet that carries it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "CEmployee.h"
#include "WirePieces.h"

namespace orvane::data {

class CGroup {
  public:
    CGroup(std::string name, std::string id, int position)
        : GroupName(std::move(name)), GroupID(std::move(id)), Position(position) {}
    CGroup(const CGroup&) = delete;
    CGroup& operator=(const CGroup&) = delete;

    CGroup* parent = nullptr;  // the group above (borrowed); none for the root
    std::string GroupName;
    std::string GroupID;
    int Position = 0;

    const std::vector<std::unique_ptr<CEmployee>>& employees() const { return employees_; }
    const std::vector<std::unique_ptr<CGroup>>& subgroups() const { return subgroups_; }

    // Inserts the child before the first child with a greater Position (after any with an
    // equal one) and makes this group its parent. Returns the child.
    CGroup* AddSubGroup(std::unique_ptr<CGroup> child);
    // Appends the employee, makes this group its owner; returns the new employee count.
    std::size_t AddEmployee(std::unique_ptr<CEmployee> employee);

    // The group's own part of the chart text ("1|GroupID|GroupName|" and its employees'
    // entries) and of the presence text ("1|GroupID|" and the entries), each closed by "3|" when
    // the group has no subgroups; a group with subgroups is closed after the last of them.
    SharedWire wireChartPiece() const;
    SharedWire wirePresencePiece() const;
    // Forgets both pieces: an employee of the group changed.
    void dropWirePieces();

    // Visits the group's employees in list order, then every subgroup the same way (members
    // before subgroups, depth first).
    template <class Visit>
    void ForEachEmployee(Visit&& visit) const {
        for (const auto& e : employees_) {
            visit(*e);
        }
        for (const auto& g : subgroups_) {
            g->ForEachEmployee(visit);
        }
    }

  private:
    // The cached piece, built first when missing: the group's line (with its name or not),
    // its employees' entries, and the close of a group without subgroups.
    SharedWire piece(SharedWire& cached, bool withName,
                     const std::string& (CEmployee::*entry)() const) const;

    std::vector<std::unique_ptr<CEmployee>> employees_;
    std::vector<std::unique_ptr<CGroup>> subgroups_;
    mutable SharedWire wireChartPiece_;     // null: not built
    mutable SharedWire wirePresencePiece_;  // null: not built
};

}  // namespace orvane::data
