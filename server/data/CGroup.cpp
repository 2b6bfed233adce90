/*
 * Holds a group's employees and subgroups and builds the group's cached pieces of the chart and
 * presence texts. Adding a child or an employee drops both pieces, and piece rebuilds a missing
 * one from the group line, the employees' cached entries and the closing marker. Pieces are shared
 * pointers, so a packet that holds one keeps its text after the group drops it.
 */
#include "CGroup.h"

#include <algorithm>

#include "common/CodePage.h"

namespace orvane::data {
namespace {

void appendField(std::string& out, std::string_view value) {
    out.append(value);
    out.push_back('|');
}

}  // namespace

CGroup* CGroup::AddSubGroup(std::unique_ptr<CGroup> child) {
    dropWirePieces();  // a leaf's piece closes the group, one with subgroups does not
    child->parent = this;
    // Keeps subgroups ordered by Position: with positions 1, 3, 3, 5, a new 3 goes after both 3s
    // and before 5.
    auto at = std::upper_bound(
        subgroups_.begin(), subgroups_.end(), child->Position,
        [](int position, const std::unique_ptr<CGroup>& g) { return position < g->Position; });
    return subgroups_.insert(at, std::move(child))->get();
}

std::size_t CGroup::AddEmployee(std::unique_ptr<CEmployee> employee) {
    // The pieces list every employee, so a new one makes them stale.
    dropWirePieces();
    employee->group = this;
    employees_.push_back(std::move(employee));
    return employees_.size();
}

SharedWire CGroup::wireChartPiece() const {
    return piece(wireChartPiece_, true, &CEmployee::wireChartEntry);
}

SharedWire CGroup::wirePresencePiece() const {
    return piece(wirePresencePiece_, false, &CEmployee::wirePresenceEntry);
}

SharedWire CGroup::piece(SharedWire& cached, bool withName,
                         const std::string& (CEmployee::*entry)() const) const {
    if (!cached) {
        std::string text = "1|";
        // GroupID and GroupName are converted here; the employee entries are already in the wire
        // code page.
        appendField(text, CodePage::toWire(GroupID));
        if (withName) {
            appendField(text, CodePage::toWire(GroupName));
        }
        for (const auto& e : employees_) {
            text.append(((*e).*entry)());
        }
        // Only a leaf closes itself; a parent is closed after its last subgroup.
        if (subgroups_.empty()) {
            text.append("3|");
        }
        cached = std::make_shared<const std::string>(std::move(text));
    }
    return cached;
}

void CGroup::dropWirePieces() {
    wireChartPiece_.reset();
    wirePresencePiece_.reset();
}

}  // namespace orvane::data
