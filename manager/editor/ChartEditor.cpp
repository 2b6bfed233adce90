/*
 * Makes the administrator's edits to the chart. Each call first refuses what the tree forbids,
 * then changes the tree through ChartTree, then sends the matching record through the sink. It
 * returns an EditResult that carries either the refusal text or the node touched.
 */
#include "ChartEditor.h"

#include "hosting/protocol/HostingCommand.h"
#include "manager/editor/ManagerTexts.h"

namespace orvane::manager {

using namespace hosting;

EditResult ChartEditor::addDepartment(ChartNode* target, const std::string& name) {
    if (target == nullptr || !target->isGroup()) {
        return {texts::k152SelectParent};
    }
    // Names are compared only among the target's own sub-departments, as exact strings.
    for (int row = target->firstDepartmentRow(); row < target->childCount(); ++row) {
        if (target->child(row)->group.groupName == name) {
            return {texts::k116SameDepartment};
        }
    }
    // A third digit would break the two-digits-per-level codes.
    if (ChartTree::nextNumber(*target) > 99) {
        return {texts::k144TooMany};
    }
    GroupRecord record;
    record.groupName = name;
    // The code and position are set before applyGroup. It then finds no department with that code,
    // creates one under the target and sorts the target's children.
    record.groupID = ChartTree::nextGroupID(*target);
    record.position = ChartTree::nextDepartmentPosition(*target);
    record.kind = 1;
    ChartNode* node = tree_.applyGroup(record);
    sink_.sendGroup(GROUP_ADD, record);
    return {nullptr, node};
}

EditResult ChartEditor::addMember(ChartNode* target, const MemberInput& input) {
    if (target == nullptr || !target->isGroup()) {
        return {texts::k152SelectParent};
    }
    // The ID must be unique in the whole tree, not only under the target.
    if (tree_.findMember(input.userID) != nullptr) {
        return {texts::k117SameId};
    }
    MemberRecord record;
    record.userID = input.userID;
    record.userName = input.name;
    record.passwd = input.password;
    record.email = input.email;
    record.sex = input.female ? 1 : 0;
    record.groupID = target->group.groupID;
    record.hpBp = input.mobile;
    record.position = ChartTree::nextMemberPosition(*target);
    record.writePublicMsg = input.mayPost ? 1 : 0;
    // The record's groupID is the target's own code, so applyMember finds the target, the root
    // included.
    ChartNode* node = tree_.applyMember(record);
    sink_.sendMember(MEMBER_ADD, record);
    return {nullptr, node};
}

EditResult ChartEditor::modifyDepartment(ChartNode& node, const std::string& name) {
    node.group.groupName = name;
    tree_.changed(node);
    sink_.sendGroup(GROUP_UPDATE, node.group);
    return {nullptr, &node};
}

EditResult ChartEditor::modifyMember(ChartNode& node, const MemberInput& input) {
    // The member's userID, groupID and position are left as they are, and the update carries them
    // unchanged.
    MemberRecord& m = node.member;
    m.userName = input.name;
    m.passwd = input.password;
    m.email = input.email;
    m.hpBp = input.mobile;
    m.sex = input.female ? 1 : 0;
    m.writePublicMsg = input.mayPost ? 1 : 0;
    tree_.changed(node);
    sink_.sendMember(MEMBER_UPDATE, m);
    return {nullptr, &node};
}

bool ChartEditor::remove(ChartNode& node) {
    if (node.isRoot()) {
        return false;
    }
    // The deletes are sent while the subtree is still in the tree. Pre-order sends a department's
    // delete before those of its contents.
    ChartTree::walk(node, [&](ChartNode& n) {
        if (n.isMember()) {
            sink_.sendMember(MEMBER_DELETE, n.member);
        } else {
            sink_.sendGroup(GROUP_DELETE, n.group);
        }
    });
    // The returned pointer is dropped, so the subtree is destroyed and `node` is dangling
    // afterwards.
    tree_.take(node);
    return true;
}

}  // namespace orvane::manager
