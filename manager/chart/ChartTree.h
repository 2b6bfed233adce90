#pragma once
// The organisation chart the editor shows: the root (the server) and its departments and
// members, with the rules that place what arrives from the hosting manager or what the
// administrator adds (find, create, next number, next position, position order). Owns every
// node; tells its observer (the Qt model) around each change. GUI thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "manager/chart/ChartNode.h"
#include "manager/chart/ChartObserver.h"

namespace orvane::manager {

class ChartTree {
  public:
    ChartTree() = default;
    ChartTree(const ChartTree&) = delete;
    ChartTree& operator=(const ChartTree&) = delete;

    // The observer is borrowed and must outlive the tree or be unset first.
    void setObserver(ChartObserver* observer) { observer_ = observer; }

    // Null until the first reset().
    ChartNode* root() const { return root_.get(); }
    // Drops every node and makes a new root named after the server, code "00".
    void reset(const std::string& serverName);
    // Drops every node (the tree is empty).
    void clear();

    // The department (or the root) with this code; null when it is not in the tree.
    ChartNode* findDepartment(std::string_view groupID) const;
    // A department arriving or added: found by its code or created, then given the record,
    // and its parent's children put in position order. Null without a root.
    ChartNode* applyGroup(const hosting::GroupRecord& record);
    // A member arriving or added: placed after its department's last member. Null (dropped)
    // when its department is not in the tree.
    ChartNode* applyMember(const hosting::MemberRecord& record);

    // The member whose ID is `userID`; null when none.
    ChartNode* findMember(std::string_view userID) const;

    // The last two characters of a code as a number (0 when they are not digits).
    static int lastTwoDigits(std::string_view groupID);
    // Two digits for a new sub-department of `group`: one more than the highest last two
    // digits of its sub-departments, 0 without any.
    static int nextNumber(const ChartNode& group);
    // The code of a new sub-department of `group` ("%s%02d").
    static std::string nextGroupID(const ChartNode& group);
    // Position of a new member / sub-department: the last one's plus 1, or 0.
    static std::int32_t nextMemberPosition(const ChartNode& group);
    static std::int32_t nextDepartmentPosition(const ChartNode& group);

    // Structure changes, each announced to the observer.
    ChartNode* insert(ChartNode& parent, int row, std::unique_ptr<ChartNode> node);
    std::unique_ptr<ChartNode> take(ChartNode& node);
    // Moves `node` with its subtree to `row` of `parent` (row counted without the node).
    ChartNode* move(ChartNode& node, ChartNode& parent, int row);
    // Stable sort of the children of `parent`.
    void sortChildren(ChartNode& parent,
                      const std::function<bool(const ChartNode&, const ChartNode&)>& less);
    // Members first, then departments, each by Position; equal ones keep their order.
    void sortByPosition(ChartNode& parent);
    void changed(const ChartNode& node);

    // Every node of the subtree, pre-order (the node first, then each child's subtree).
    static void walk(ChartNode& node, const std::function<void(ChartNode&)>& visit);

  private:
    ChartNode* createDepartment(std::string_view groupID);
    static void renumber(ChartNode& parent, int from);

    std::unique_ptr<ChartNode> root_;
    ChartObserver* observer_ = nullptr;
};

}  // namespace orvane::manager
