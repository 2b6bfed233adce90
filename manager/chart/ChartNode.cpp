/*
 * Gives a chart node its derived views: its display text, its picture, the row where
 * sub-departments begin among its children, and whether another node lies in its subtree.
 */
#include "ChartNode.h"

namespace orvane::manager {

std::string memberText(const hosting::MemberRecord& member) {
    return member.userName + "(" + member.userID + ")";
}

std::string ChartNode::text() const {
    // For example, userName "A" and userID "a1" give "A(a1)".
    return isMember() ? memberText(member) : group.groupName;
}

void ChartNode::setPosition(std::int32_t value) {
    if (isMember()) {
        member.position = value;
    } else {
        group.position = value;
    }
}

ChartImage ChartNode::image(bool selected) const {
    switch (kind) {
        case NodeKind::Root:
            return selected ? IMAGE_ROOT_SELECTED : IMAGE_ROOT;
        case NodeKind::Department:
            return selected ? IMAGE_DEPARTMENT_SELECTED : IMAGE_DEPARTMENT;
        case NodeKind::Member:
            break;
    }
    // Any non-zero sex value shows the female picture.
    return member.sex != 0 ? IMAGE_FEMALE : IMAGE_MALE;
}

int ChartNode::firstDepartmentRow() const {
    // Members come first, so the boundary is found by bisection.
    int low = 0;
    int high = childCount();
    while (low < high) {
        int mid = (low + high) / 2;
        // The bisection depends on members coming before departments. For children M,M,D: low=0,
        // high=3; mid=1 is a member, so low=2; mid=2 is a department, so high=2; the result is 2.
        if (child(mid)->isMember()) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

bool ChartNode::contains(const ChartNode* node) const {
    // Walks up the parent pointers from `node`; a null node gives false.
    for (; node != nullptr; node = node->parent) {
        if (node == this) {
            return true;
        }
    }
    return false;
}

}  // namespace orvane::manager
