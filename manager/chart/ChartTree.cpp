/*
 * Keeps the chart as a tree of ChartNodes owned through unique_ptr. Department codes add two
 * digits per level below the root's "00", so a top-level department has a code like "0003" and its
 * child one like "000307". Each node's children list its members first, then its departments, and
 * firstDepartmentRow marks the boundary. Every change of structure goes through insert, take or
 * sortChildren. Each of these brackets its work with the observer's paired calls and renumbers the
 * cached row of each sibling it shifted.
 */
#include "ChartTree.h"

#include <algorithm>
#include <cstdio>

namespace orvane::manager {

// For "0312" the loop reads '1' then '2' and gives 12. "03a2" and "5" both give 0.
int ChartTree::lastTwoDigits(std::string_view groupID) {
    if (groupID.size() < 2) {
        return 0;
    }
    int value = 0;
    for (char c : groupID.substr(groupID.size() - 2)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void ChartTree::reset(const std::string& serverName) {
    if (observer_ != nullptr) {
        observer_->aboutToReset();
    }
    // The new root replaces the old one between aboutToReset and resetDone, so the old nodes are
    // destroyed while the view expects a reset.
    root_ = std::make_unique<ChartNode>();
    root_->kind = NodeKind::Root;
    root_->group.groupName = serverName;
    root_->group.groupID = "00";
    root_->group.kind = 1;
    if (observer_ != nullptr) {
        observer_->resetDone();
    }
}

void ChartTree::clear() {
    if (observer_ != nullptr) {
        observer_->aboutToReset();
    }
    root_.reset();
    if (observer_ != nullptr) {
        observer_->resetDone();
    }
}

ChartNode* ChartTree::findDepartment(std::string_view groupID) const {
    if (!root_) {
        return nullptr;
    }
    // Codes are matched by prefix, one level at a time. For "000305" it looks for "0003" among the
    // root's departments, then for "000305" under that node. A code of any other length 2, or of
    // odd length, finds nothing.
    if (groupID == "00") {
        return root_.get();
    }
    ChartNode* current = root_.get();
    for (std::size_t length = 4; length <= groupID.size(); length += 2) {
        std::string_view prefix = groupID.substr(0, length);
        ChartNode* next = nullptr;
        // Only rows from firstDepartmentRow on are searched, because members come before
        // departments.
        for (int row = current->firstDepartmentRow(); row < current->childCount(); ++row) {
            if (current->child(row)->group.groupID == prefix) {
                next = current->child(row);
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        if (length == groupID.size()) {
            return next;
        }
        current = next;
    }
    return nullptr;
}

ChartNode* ChartTree::createDepartment(std::string_view groupID) {
    ChartNode* parent = nullptr;
    if (groupID.size() >= 2) {
        // The parent's code is the code minus its last two digits. When that parent is not found,
        // the department is put under the root.
        parent = findDepartment(groupID.substr(0, groupID.size() - 2));
    }
    if (parent == nullptr) {
        parent = root_.get();  // the top level: the root is the only top-level item
    }
    auto node = std::make_unique<ChartNode>();
    node->kind = NodeKind::Department;
    node->group.groupID = std::string(groupID);
    node->group.kind = 1;
    // The new node is appended after its parent's last child. applyGroup fills in its record and
    // sorts its siblings afterwards.
    return insert(*parent, parent->childCount(), std::move(node));
}

ChartNode* ChartTree::applyGroup(const hosting::GroupRecord& record) {
    if (!root_) {
        return nullptr;
    }
    ChartNode* node = findDepartment(record.groupID);
    if (node == nullptr) {
        node = createDepartment(record.groupID);
    }
    // The whole record replaces the node's group, but kind is forced back to 1.
    node->group = record;
    node->group.kind = 1;
    changed(*node);
    // The root has no parent, so a record for "00" renames the root without sorting anything.
    if (node->parent != nullptr) {
        sortByPosition(*node->parent);
    }
    return node;
}

ChartNode* ChartTree::applyMember(const hosting::MemberRecord& record) {
    ChartNode* group = findDepartment(record.groupID);
    if (group == nullptr) {
        return nullptr;
    }
    auto node = std::make_unique<ChartNode>();
    node->kind = NodeKind::Member;
    node->member = record;
    // Inserting at firstDepartmentRow puts the member after the last member and before any
    // department, which keeps the members-first order.
    return insert(*group, group->firstDepartmentRow(), std::move(node));
}

ChartNode* ChartTree::findMember(std::string_view userID) const {
    if (!root_) {
        return nullptr;
    }
    ChartNode* found = nullptr;
    walk(*root_, [&](ChartNode& node) {
        // The walk visits every node even after a match, and the null check keeps the first match
        // in pre-order.
        if (found == nullptr && node.isMember() && node.member.userID == userID) {
            found = &node;
        }
    });
    return found;
}

int ChartTree::nextNumber(const ChartNode& group) {
    int n = 0;
    for (int row = group.firstDepartmentRow(); row < group.childCount(); ++row) {
        // Each department raises n to at least its digits plus 1. For sub-departments ending 00,
        // 05 and 02, n goes 1, then 6, then 7.
        n = std::max(n, lastTwoDigits(group.child(row)->group.groupID)) + 1;
    }
    return n;
}

std::string ChartTree::nextGroupID(const ChartNode& group) {
    char digits[16];
    // %02d pads to two digits, so 7 becomes "07". The 16-byte buffer holds any int.
    std::snprintf(digits, sizeof digits, "%02d", nextNumber(group));
    return group.group.groupID + digits;
}

std::int32_t ChartTree::nextMemberPosition(const ChartNode& group) {
    int members = group.memberCount();
    // Members occupy rows 0 to members - 1, so the last member is at row members - 1.
    return members == 0 ? 0 : group.child(members - 1)->member.position + 1;
}

std::int32_t ChartTree::nextDepartmentPosition(const ChartNode& group) {
    if (group.childCount() == group.memberCount()) {
        return 0;
    }
    // When there is any department, the last child is one, because departments follow the members.
    return group.children.back()->group.position + 1;
}

ChartNode* ChartTree::insert(ChartNode& parent, int row, std::unique_ptr<ChartNode> node) {
    // An out-of-range row is clamped to the ends: -3 becomes 0, and 99 with four children becomes
    // 4, which appends.
    row = std::clamp(row, 0, parent.childCount());
    if (observer_ != nullptr) {
        observer_->aboutToInsert(parent, row);
    }
    node->parent = &parent;
    ChartNode* raw = node.get();
    parent.children.insert(parent.children.begin() + row, std::move(node));
    // Renumbering from `row` fixes the cached row of the new node and of every sibling after it.
    renumber(parent, row);
    if (observer_ != nullptr) {
        observer_->insertDone();
    }
    return raw;
}

std::unique_ptr<ChartNode> ChartTree::take(ChartNode& node) {
    // The node must have a parent, so the root cannot be taken. Its cached row must be current,
    // which renumber keeps true.
    ChartNode& parent = *node.parent;
    int row = node.row;
    if (observer_ != nullptr) {
        observer_->aboutToRemove(parent, row);
    }
    std::unique_ptr<ChartNode> owned = std::move(parent.children[static_cast<std::size_t>(row)]);
    parent.children.erase(parent.children.begin() + row);
    renumber(parent, row);
    // The returned pointer owns the whole subtree. If the caller drops it, the subtree is
    // destroyed after removeDone.
    owned->parent = nullptr;
    if (observer_ != nullptr) {
        observer_->removeDone();
    }
    return owned;
}

ChartNode* ChartTree::move(ChartNode& node, ChartNode& parent, int row) {
    // The take happens first, so `row` counts the remaining children. Moving row 1 of four
    // children to row 3 leaves three children, then appends the node.
    return insert(parent, row, take(node));
}

void ChartTree::sortChildren(ChartNode& parent,
                             const std::function<bool(const ChartNode&, const ChartNode&)>& less) {
    auto byNode = [&](const std::unique_ptr<ChartNode>& a, const std::unique_ptr<ChartNode>& b) {
        return less(*a, *b);
    };
    // An already sorted list returns without any observer call, so the view is not disturbed.
    if (std::is_sorted(parent.children.begin(), parent.children.end(), byNode)) {
        return;
    }
    if (observer_ != nullptr) {
        observer_->aboutToReorder(parent);
    }
    std::stable_sort(parent.children.begin(), parent.children.end(), byNode);
    // Any row may have changed, so every child is renumbered.
    renumber(parent, 0);
    if (observer_ != nullptr) {
        observer_->reorderDone(parent);
    }
}

void ChartTree::sortByPosition(ChartNode& parent) {
    sortChildren(parent, [](const ChartNode& a, const ChartNode& b) {
        if (a.isMember() != b.isMember()) {
            // Members sort before departments, whatever their positions.
            return a.isMember();
        }
        return a.position() < b.position();
    });
}

void ChartTree::changed(const ChartNode& node) {
    if (observer_ != nullptr) {
        observer_->changed(node);
    }
}

// The recursion goes as deep as the tree.
void ChartTree::walk(ChartNode& node, const std::function<void(ChartNode&)>& visit) {
    visit(node);
    for (int row = 0; row < node.childCount(); ++row) {
        walk(*node.child(row), visit);
    }
}

void ChartTree::renumber(ChartNode& parent, int from) {
    for (int row = from; row < parent.childCount(); ++row) {
        parent.child(row)->row = row;
    }
}

}  // namespace orvane::manager
