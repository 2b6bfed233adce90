#include "CGroup.h"

#include <algorithm>

namespace orvane::data {

CGroup* CGroup::AddSubGroup(std::unique_ptr<CGroup> child) {
    child->parent = this;
    auto at = std::upper_bound(
        subgroups_.begin(), subgroups_.end(), child->Position,
        [](int position, const std::unique_ptr<CGroup>& g) { return position < g->Position; });
    return subgroups_.insert(at, std::move(child))->get();
}

std::size_t CGroup::AddEmployee(std::unique_ptr<CEmployee> employee) {
    employee->group = this;
    employees_.push_back(std::move(employee));
    return employees_.size();
}

}  // namespace orvane::data
