#pragma once
// One item of the organisation chart as the editor holds it: the root (the server), a
// department or a member, with the hosting record it stands for and its children in display
// order (members first, then sub-departments). Owned by its parent; the root by ChartTree.
// Plain data, GUI thread only (the thread of the chart window).

#include <memory>
#include <string>
#include <vector>

#include "hosting/protocol/ChartRecords.h"

namespace orvane::manager {

enum class NodeKind { Root, Department, Member };

// The six pictures of the tree, in the order of the image list.
enum ChartImage : int {
    IMAGE_ROOT = 0,
    IMAGE_ROOT_SELECTED = 1,
    IMAGE_DEPARTMENT = 2,
    IMAGE_DEPARTMENT_SELECTED = 3,
    IMAGE_MALE = 4,
    IMAGE_FEMALE = 5,
};

struct ChartNode {
    NodeKind kind = NodeKind::Department;
    hosting::GroupRecord group;    // root and departments
    hosting::MemberRecord member;  // members
    ChartNode* parent = nullptr;   // borrowed; null for the root
    int row = 0;                   // index among the parent's children
    std::vector<std::unique_ptr<ChartNode>> children;

    bool isMember() const { return kind == NodeKind::Member; }
    // The root or a department: something that holds members and departments.
    bool isGroup() const { return kind != NodeKind::Member; }
    bool isRoot() const { return kind == NodeKind::Root; }

    // The root and departments show their name, a member "name(ID)".
    std::string text() const;
    const std::string& groupID() const { return isMember() ? member.groupID : group.groupID; }
    std::int32_t position() const { return isMember() ? member.position : group.position; }
    void setPosition(std::int32_t value);
    ChartImage image(bool selected) const;

    ChartNode* child(int index) const { return children[static_cast<std::size_t>(index)].get(); }
    int childCount() const { return static_cast<int>(children.size()); }
    // The first sub-department's row, or childCount() when there is none.
    int firstDepartmentRow() const;
    // The number of member children (they come first).
    int memberCount() const { return firstDepartmentRow(); }
    // True when `node` is this node or lies in its subtree.
    bool contains(const ChartNode* node) const;
};

// "%s(%s)" of a member's name and ID.
std::string memberText(const hosting::MemberRecord& member);

}  // namespace orvane::manager
