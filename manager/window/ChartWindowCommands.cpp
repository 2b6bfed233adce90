// The chart window's commands: the popup menus, each command handed to the session with the
// selected item, the add and modify dialogs, and drag and drop in the view. GUI thread, like
// the rest of ChartWindow.
#include <QMenu>

#include "common/ui/MessageBoxes.h"
#include "common/ui/NoticePopup.h"
#include "manager/chart/ChartPictures.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartView.h"
#include "manager/window/ChartWindow.h"
#include "manager/window/ModifyDialog.h"

namespace orvane::manager {

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

// The command is dropped unless the session allows it right now, so a key press or a stale menu
// entry cannot run a command the session refuses. The current tree item is read once and passed to
// the session calls that act on the selection. Unknown command numbers reach default and do
// nothing.
void ChartWindow::execute(int command) {
    if (!session_->allows(command)) {
        return;
    }
    ChartNode* selected = view_->currentNode();
    switch (command) {
        case CMD_START_EDIT:
            session_->startEdit();
            return;
        case CMD_APPLY:
            session_->apply();
            return;
        case CMD_ADD:
            add();
            return;
        case CMD_DELETE:
            session_->remove(selected);
            return;
        case CMD_MODIFY:
            modify();
            return;
        case CMD_SORT_ASCENDING:
        case CMD_SORT_DESCENDING:
        case CMD_MOVE_TOP:
        case CMD_MOVE_BOTTOM:
        case CMD_STEP_UP:
        case CMD_STEP_DOWN:
            // reorder returns the node to select after the move, or null; the selection changes
            // only when a node comes back.
            if (ChartNode* select = session_->reorder(command, selected)) {
                view_->selectNode(select);
            }
            return;
        case CMD_MEMBER_INFO:
            session_->memberInfo(selected);
            return;
        case CMD_SERVER_INFO:
            session_->serverInfo();
            return;
        case CMD_INSTALL:
            session_->install(selected);
            return;
        // Closing from the menu runs the same exit sequence as closing the window.
        case CMD_CLOSE:
            exitSequence();
            return;
        case CMD_ABOUT:
            boxes_.information(q(texts::kWindowTitle), q(texts::kAboutText));
            return;
        default:
            return;
    }
}

// Each action stores its command number as data and calls execute() when triggered, so execute()
// checks it again with the session. The enabling here only decides what the user may click.
std::unique_ptr<QMenu> ChartWindow::buildMenu(ChartNode* node, bool fromTree) {
    auto menu = std::make_unique<QMenu>(QStringLiteral("조직도 편집(&E)"), this);
    const bool edit = session_->editMode();
    auto item = [&](QMenu* into, const QString& text, int command, bool enabled,
                    const QIcon& icon = {}) {
        QAction* action = into->addAction(icon, text);
        action->setData(command);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] { execute(command); });
        return action;
    };
    // The Department fallback never decides anything alone: each tree flag also needs a node and
    // fromTree. With a null node, or a menu not from the tree, all three flags are false and every
    // entry is listed.
    const NodeKind kind = node != nullptr ? node->kind : NodeKind::Department;
    const bool treeRoot = fromTree && node != nullptr && kind == NodeKind::Root;
    const bool treeDepartment = fromTree && node != nullptr && kind == NodeKind::Department;
    const bool treeMember = fromTree && node != nullptr && kind == NodeKind::Member;

    // Start edit is enabled only outside edit mode. Apply, sort, move, add, delete and modify are
    // enabled only inside it. Install, the info views, close and about are always enabled.
    item(menu.get(), QStringLiteral("편집시작(&E)\tCtrl+E"), CMD_START_EDIT, !edit);
    item(menu.get(), QStringLiteral("편집적용(&P)\tCtrl+P "), CMD_APPLY, edit, applyIcon());
    menu->addSeparator();
    QMenu* sort = menu->addMenu(QStringLiteral("정렬  "));
    item(sort, QStringLiteral("오름차순 정렬"), CMD_SORT_ASCENDING, edit);
    item(sort, QStringLiteral("내림차순 정렬"), CMD_SORT_DESCENDING, edit);
    // In edit mode, sorting is still disabled for a root or department clicked in the tree that
    // has no children.
    sort->menuAction()->setEnabled(edit &&
                                   !((treeRoot || treeDepartment) && node->childCount() == 0));
    // Tree menus on the root have no move submenu, and further down no delete or modify.
    if (!treeRoot) {
        QMenu* move = menu->addMenu(QStringLiteral("이동  "));
        item(move, QStringLiteral("맨 위로 이동  "), CMD_MOVE_TOP, edit);
        item(move, QStringLiteral("맨 아래로 이동"), CMD_MOVE_BOTTOM, edit);
        item(move, QStringLiteral("한단계 위로 이동"), CMD_STEP_UP, edit);
        item(move, QStringLiteral("한단계 아래로 이동"), CMD_STEP_DOWN, edit);
        move->menuAction()->setEnabled(edit);
    }
    menu->addSeparator();
    // Add is left out only for a member clicked in the tree.
    if (!treeMember) {
        item(menu.get(), QStringLiteral("추가(&A)\tCtrl+A"), CMD_ADD, edit,
             chartIcon(IMAGE_DEPARTMENT, IMAGE_DEPARTMENT));
    }
    if (!treeRoot) {
        item(menu.get(), QStringLiteral("삭제(&D)\tCtrl+D"), CMD_DELETE, edit);
        item(menu.get(), QStringLiteral("수정(&M)\tCtrl+M"), CMD_MODIFY, edit);
    }
    menu->addSeparator();
    // Install and member info appear for members clicked in the tree and in the button's menu,
    // never for a clicked root or department.
    if (!treeRoot && !treeDepartment) {
        item(menu.get(), QStringLiteral("설치파일전송\tCtrl+S"), CMD_INSTALL, true);
        item(menu.get(), QStringLiteral("사용자 정보보기(&V)\tCtrl+V"), CMD_MEMBER_INFO, true,
             chartIcon(IMAGE_MALE, IMAGE_MALE));
    }
    item(menu.get(), QStringLiteral("서버 정보보기"), CMD_SERVER_INFO, true,
         chartIcon(IMAGE_ROOT, IMAGE_ROOT));
    menu->addSeparator();
    item(menu.get(), QStringLiteral("닫기(&X)\tCtrl+X"), CMD_CLOSE, true);
    menu->addSeparator();
    item(menu.get(), q(texts::kAboutItem), CMD_ABOUT, true);
    return menu;
}

// A right click on empty space gives a null node and shows no menu. exec() blocks until an entry
// is chosen or the menu is dismissed. The menu is deleted when the unique_ptr leaves scope.
void ChartWindow::onContextMenu(ChartNode* node, const QPoint& globalPos) {
    if (node == nullptr) {
        return;
    }
    std::unique_ptr<QMenu> menu = buildMenu(node, true);
    menu->exec(globalPos);
}

// While the add dialog is open, selecting a group retargets it to that group's name. Selecting a
// member keeps the previous target.
void ChartWindow::onSelectionChanged() {
    ChartNode* node = view_->currentNode();
    if (addDialog_ != nullptr && node != nullptr && node->isGroup()) {
        addDialog_->setTarget(QString::fromStdString(node->group.groupName));
    }
}

// The session's addTarget picks the group to add under from the current item; null means no add.
// Only one add dialog exists at a time: a second request raises it. The dialog deletes itself on
// close, which nulls the QPointer, so the next add builds a new one.
void ChartWindow::add() {
    ChartNode* target = session_->addTarget(view_->currentNode());
    if (target == nullptr) {
        return;
    }
    if (addDialog_ != nullptr) {
        addDialog_->raise();
        return;
    }
    addDialog_ = new AddDialog(
        boxes_, settings_,
        [this](bool department, const MemberInput& input) {
            // The callback reads the selection at the moment of submitting, not the target shown
            // when the dialog opened.
            return session_->add(view_->currentNode(), department, input);
        },
        this);
    addDialog_->setObjectName(QStringLiteral("addDialog"));
    addDialog_->setWindowFlag(Qt::Window);
    addDialog_->setAttribute(Qt::WA_DeleteOnClose);
    addDialog_->setTarget(QString::fromStdString(target->group.groupName));
    addDialog_->show();
}

void ChartWindow::modify() {
    ChartNode* node = session_->modifiable(view_->currentNode());
    if (node == nullptr) {
        return;
    }
    // Events are still processed during exec(). The generation and the node are therefore taken
    // before the dialog runs and handed to modify with the answer.
    const std::uint64_t generation = session_->generation();
    ModifyDialog dialog(boxes_, *node, this);
    if (dialog.exec() == QDialog::Accepted) {
        session_->modify(*node, generation, dialog.input());
    }
}

void ChartWindow::onDragRequested(ChartNode* node) {
    // The view starts the drag only after allowDrag(); when the session says no, nothing happens.
    if (session_->dragAllowed(*node)) {
        view_->allowDrag();
    }
}

// Drops outside edit mode are ignored. After a move, the moved node is selected and the target is
// expanded so it shows. Ignored and same-text drops reselect the dragged item. TooMany leaves the
// selection as it is.
void ChartWindow::onDropped(ChartNode* dragged, ChartNode* target) {
    if (!session_->editMode()) {
        return;
    }
    DropOutcome outcome = session_->drop(*dragged, target);
    switch (outcome.kind) {
        case DropOutcome::Kind::Moved:
            view_->selectNode(outcome.node);
            view_->expand(model_->indexOf(target));
            return;
        case DropOutcome::Kind::Ignored:
        case DropOutcome::Kind::SameText:
            view_->selectNode(dragged);
            return;
        case DropOutcome::Kind::TooMany:
            return;
    }
}

}  // namespace orvane::manager
