#pragma once
// The changes the administrator makes in edit mode: add, modify and delete. Each change is
// made in the tree at once and sent at once through the sink (the hosting manager collects
// them in the open edit transaction). The dialogs have checked the input already (InputCheck);
// what is refused here is what depends on the tree. Borrows the tree and the sink; GUI thread
// only.

#include <string>

#include "manager/chart/ChartTree.h"
#include "manager/editor/MemberInput.h"
#include "manager/editor/PacketSink.h"

namespace orvane::manager {

struct EditResult {
    const char* refusal = nullptr;  // the notice to show (texts::k...); null when done
    ChartNode* node = nullptr;      // the node added or changed
    bool done() const { return refusal == nullptr; }
};

class ChartEditor {
  public:
    ChartEditor(ChartTree& tree, PacketSink& sink) : tree_(tree), sink_(sink) {}

    // A department named `name` under `target` (the root or a department): GROUP_ADD.
    // Refused: no group target (152), a sub-department of that name (116), no two-digit
    // number left (144).
    EditResult addDepartment(ChartNode* target, const std::string& name);
    // A member under `target`: MEMBER_ADD. Refused: no group target (152), the ID in use (117).
    EditResult addMember(ChartNode* target, const MemberInput& input);

    // A department's new name (GROUP_UPDATE) or a member's new values (MEMBER_UPDATE).
    EditResult modifyDepartment(ChartNode& node, const std::string& name);
    EditResult modifyMember(ChartNode& node, const MemberInput& input);

    // Sends MEMBER_DELETE / GROUP_DELETE for the node's subtree in pre-order, then removes it.
    // The root is never deleted (false).
    bool remove(ChartNode& node);

  private:
    ChartTree& tree_;
    PacketSink& sink_;
};

}  // namespace orvane::manager
