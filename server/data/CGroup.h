#pragma once
// One group (department) node of the organisation chart. Owns its employees and its
// subgroups: destroying a group destroys its whole subtree.
//
// Read and written only while the chart lock is held (OrgChart::Access).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "CEmployee.h"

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
    std::vector<std::unique_ptr<CEmployee>> employees_;
    std::vector<std::unique_ptr<CGroup>> subgroups_;
};

}  // namespace orvane::data
