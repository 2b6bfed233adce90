#include "ChartReorder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/CodePage.h"
#include "hosting/protocol/HostingCommand.h"

namespace orvane::manager {

using namespace hosting;

namespace {

// The text a sort compares, in the bytes the database stores.
std::string sortKey(const ChartNode& node) {
    return CodePage::toWire(node.isMember() ? memberText(node.member) : node.group.groupName);
}

// Byte-wise, each byte unsigned.
int compareBytes(const std::string& a, const std::string& b) {
    return std::string_view(a).compare(b);  // char_traits<char>::compare is unsigned
}

// The nearest sibling of the same kind before / after `node`; null when none.
ChartNode* previousOfKind(const ChartNode& node) {
    for (int row = node.row - 1; row >= 0; --row) {
        ChartNode* s = node.parent->child(row);
        if (s->isMember() == node.isMember()) {
            return s;
        }
    }
    return nullptr;
}

ChartNode* nextOfKind(const ChartNode& node) {
    for (int row = node.row + 1; row < node.parent->childCount(); ++row) {
        ChartNode* s = node.parent->child(row);
        if (s->isMember() == node.isMember()) {
            return s;
        }
    }
    return nullptr;
}

// The previous sibling's Position + 1 when it is of the same kind, else 0.
std::int32_t positionAfterPrevious(const ChartNode& node) {
    if (node.row == 0) {
        return 0;
    }
    const ChartNode* previous = node.parent->child(node.row - 1);
    return previous->isMember() == node.isMember() ? previous->position() + 1 : 0;
}

// The last two digits of each sub-department of `group`, in display order.
std::vector<int> departmentNumbers(const ChartNode& group) {
    std::vector<int> numbers;
    for (int row = group.firstDepartmentRow(); row < group.childCount(); ++row) {
        numbers.push_back(ChartTree::lastTwoDigits(group.child(row)->group.groupID));
    }
    return numbers;
}

// The next-number rule over those digits (ChartTree::nextNumber without the tree).
int nextNumberOf(const std::vector<int>& numbers) {
    int n = 0;
    for (int d : numbers) {
        n = std::max(n, d) + 1;
    }
    return n;
}

// Whether re-coding the sub-departments of `group` depth-first, as recodeChildren does it,
// gives every one of them two digits. A third digit would make the code unfindable on the next
// load, where the department would be re-created under the root and its members dropped.
bool subtreeCodesFit(const ChartNode& group) {
    std::vector<int> numbers = departmentNumbers(group);
    const int first = group.firstDepartmentRow();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = nextNumberOf(numbers);
        if (numbers[i] > 99 || !subtreeCodesFit(*group.child(first + static_cast<int>(i)))) {
            return false;
        }
    }
    return true;
}

std::string twoDigitCode(const std::string& parentID, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return parentID + digits;
}

}  // namespace

void ChartReorder::send(const ChartNode& node) {
    if (node.isMember()) {
        sink_.sendMember(MEMBER_UPDATE, node.member);
    } else {
        sink_.sendGroup(GROUP_UPDATE, node.group);
    }
}

void ChartReorder::sortByName(ChartNode& node, bool ascending) {
    if (node.childCount() == 0) {
        return;
    }
    // The keys are computed once: a department of many members would convert each text
    // many times over in the comparisons.
    std::vector<std::pair<const ChartNode*, std::string>> keys;
    for (const auto& child : node.children) {
        keys.emplace_back(child.get(), sortKey(*child));
    }
    auto keyOf = [&](const ChartNode& n) -> const std::string& { return keys[n.row].second; };
    tree_.sortChildren(node, [&](const ChartNode& a, const ChartNode& b) {
        if (a.isMember() != b.isMember()) {
            return a.isMember();
        }
        int order = compareBytes(keyOf(a), keyOf(b));
        return ascending ? order < 0 : order > 0;
    });
    std::int32_t members = 0;
    std::int32_t departments = 0;
    for (const auto& child : node.children) {
        child->setPosition(child->isMember() ? members++ : departments++);
    }
    for (const auto& child : node.children) {
        tree_.changed(*child);
        send(*child);
    }
}

ChartNode* ChartReorder::moveToTop(ChartNode& node) {
    if (node.isRoot()) {
        return nullptr;
    }
    ChartNode& parent = *node.parent;
    int first = node.isMember() ? 0 : parent.firstDepartmentRow();
    std::int32_t firstPosition = parent.child(first)->position();
    ChartNode* moved = tree_.move(node, parent, first);
    moved->setPosition(firstPosition - 1);
    tree_.changed(*moved);
    send(*moved);
    return moved;
}

ChartNode* ChartReorder::moveToBottom(ChartNode& node) {
    if (node.isRoot()) {
        return nullptr;
    }
    ChartNode& parent = *node.parent;
    // Rows counted without the node itself.
    int row = node.isMember() ? parent.firstDepartmentRow() - 1 : parent.childCount() - 1;
    ChartNode* moved = tree_.move(node, parent, row);
    if (ChartNode* previous = previousOfKind(*moved)) {
        moved->setPosition(previous->position() + 1);
        tree_.changed(*moved);
    }
    send(*moved);
    return moved;
}

ChartNode* ChartReorder::stepUp(ChartNode& node) {
    if (node.isRoot()) {
        return nullptr;
    }
    ChartNode* previous = previousOfKind(node);
    if (previous == nullptr) {
        return nullptr;
    }
    previous->setPosition(node.position());
    node.setPosition(node.position() - 1);
    send(node);
    send(*previous);
    tree_.changed(node);
    // The neighbour goes directly after the node.
    return tree_.move(*previous, *node.parent, node.row);
}

ChartNode* ChartReorder::stepDown(ChartNode& node) {
    if (node.isRoot()) {
        return nullptr;
    }
    ChartNode* next = nextOfKind(node);
    if (next == nullptr) {
        return nullptr;
    }
    std::int32_t value = node.position();
    next->setPosition(value);
    node.setPosition(value + 1);
    send(node);
    send(*next);
    tree_.changed(*next);
    // The node goes directly after the neighbour (rows counted without the node).
    return tree_.move(node, *node.parent, next->row);
}

DropOutcome ChartReorder::drop(ChartNode& dragged, ChartNode* target) {
    if (target == nullptr || target == &dragged || target == dragged.parent ||
        dragged.contains(target) || target->isMember() || dragged.isRoot()) {
        return {DropOutcome::Kind::Ignored, &dragged, {}};
    }
    std::string text = dragged.text();
    for (const auto& child : target->children) {
        if (child->text() == text) {
            return {DropOutcome::Kind::SameText, &dragged, text};
        }
    }
    if (target->childCount() >= 100 || (!dragged.isMember() && !recodeFits(dragged, *target))) {
        return {DropOutcome::Kind::TooMany, &dragged, {}};
    }
    if (dragged.isMember()) {
        moveMember(dragged, *target);
    } else {
        moveDepartment(dragged, *target);
    }
    return {DropOutcome::Kind::Moved, &dragged, {}};
}

bool ChartReorder::recodeFits(const ChartNode& department, const ChartNode& target) const {
    // The department's new number counts it too, with its old code, at the row it will take.
    std::vector<int> numbers = departmentNumbers(target);
    const int own = ChartTree::lastTwoDigits(department.group.groupID);
    numbers.insert(dropFirst_ ? numbers.begin() : numbers.end(), own);
    return nextNumberOf(numbers) <= 99 && subtreeCodesFit(department);
}

void ChartReorder::moveMember(ChartNode& member, ChartNode& target) {
    int row = dropFirst_ ? 0 : target.firstDepartmentRow();
    tree_.move(member, target, row);
    member.member.groupID = target.group.groupID;
    member.member.position = positionAfterPrevious(member);
    tree_.changed(member);
    sink_.sendMember(MEMBER_UPDATE, member.member);
}

void ChartReorder::moveDepartment(ChartNode& department, ChartNode& target) {
    int row = dropFirst_ ? 0 : target.childCount();
    // First among all children would put a department before members: the first department
    // row keeps members first.
    if (dropFirst_) {
        row = target.firstDepartmentRow();
    }
    tree_.move(department, target, row);
    std::string oldID = department.group.groupID;
    // The rule counts the moved department too, still with its old code.
    department.group.groupID = twoDigitCode(target.group.groupID, ChartTree::nextNumber(target));
    department.group.position = positionAfterPrevious(department);
    tree_.changed(department);
    sendChangeID(department, oldID);
    recodeChildren(department);
}

void ChartReorder::recodeChildren(ChartNode& parent) {
    const std::string& code = parent.group.groupID;
    for (int row = 0; row < parent.childCount(); ++row) {
        ChartNode& child = *parent.child(row);
        if (child.isMember()) {
            child.member.groupID = code;
            child.member.position = positionAfterPrevious(child);
            tree_.changed(child);
            sink_.sendMember(MEMBER_UPDATE, child.member);
            continue;
        }
        std::string oldID = child.group.groupID;
        std::string newID = twoDigitCode(code, ChartTree::nextNumber(parent));
        child.group.groupID = newID;
        child.group.position = positionAfterPrevious(child);
        tree_.changed(child);
        if (oldID != newID) {
            sendChangeID(child, oldID);
        }
        recodeChildren(child);
    }
}

void ChartReorder::sendChangeID(ChartNode& department, const std::string& oldID) {
    GroupRecord record = department.group;
    record.groupName = oldID;
    sink_.sendGroup(GROUP_CHANGEID, record);
}

}  // namespace orvane::manager
