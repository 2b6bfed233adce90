#pragma once
// Changing the order of the chart in edit mode: sort a department's children by name, move
// an item to the top or bottom of its kind or one step, and move a member or a department
// (with its subtree, re-coded) onto another department. Members always stay before
// sub-departments. Every change is made in the tree and its records sent through the sink at
// once (MEMBER_UPDATE, GROUP_UPDATE, GROUP_CHANGEID). Borrows the tree and the sink; GUI
// thread only.

#include "manager/chart/ChartTree.h"
#include "manager/editor/PacketSink.h"

namespace orvane::manager {

struct DropOutcome {
    enum class Kind {
        Moved,     // `node` is the moved item
        Ignored,   // no target, itself, its parent, its own subtree or a member
        SameText,  // message 143 with `text`
        TooMany,   // message 144: 100 children, or a code that would need a third digit
    };
    Kind kind = Kind::Ignored;
    ChartNode* node = nullptr;
    std::string text;
};

class ChartReorder {
  public:
    ChartReorder(ChartTree& tree, PacketSink& sink) : tree_(tree), sink_(sink) {}

    // "OPTION"/"SORT" = 1: a dropped item goes first among the target's children.
    void setDropFirst(bool first) { dropFirst_ = first; }

    // Sorts the children of `node` by their stored bytes (members first), renumbers them and
    // sends each child's record in display order.
    void sortByName(ChartNode& node, bool ascending);
    // Each returns the item to select afterwards; the one-step moves return null (and send
    // nothing) without a neighbour of the same kind.
    ChartNode* moveToTop(ChartNode& node);
    ChartNode* moveToBottom(ChartNode& node);
    ChartNode* stepUp(ChartNode& node);
    ChartNode* stepDown(ChartNode& node);

    // A drop of `dragged` on `target` (null: no target).
    DropOutcome drop(ChartNode& dragged, ChartNode* target);

  private:
    void send(const ChartNode& node);
    // True when moving `department` onto `target` leaves every new code two digits a level.
    bool recodeFits(const ChartNode& department, const ChartNode& target) const;
    void moveMember(ChartNode& member, ChartNode& target);
    void moveDepartment(ChartNode& department, ChartNode& target);
    void recodeChildren(ChartNode& parent);
    void sendChangeID(ChartNode& department, const std::string& oldID);

    ChartTree& tree_;
    PacketSink& sink_;
    bool dropFirst_ = false;
};

}  // namespace orvane::manager
