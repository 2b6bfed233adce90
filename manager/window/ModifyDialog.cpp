/*
 * Builds the modal modify dialog for one node. The node is treated as a department whenever it is
 * not a member. The form is prefilled from the node, and a member's ID is read-only. The modify
 * button runs the limit check and then the department or member modify check. A refusal shows a
 * warning and keeps the dialog open; otherwise the dialog is accepted and the caller reads
 * input().
 */
#include "ModifyDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/MessageBoxes.h"
#include "manager/editor/InputCheck.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/AddDialog.h"
#include "manager/window/MemberForm.h"

namespace orvane::manager {

ModifyDialog::ModifyDialog(ui::MessageBoxes& boxes, const ChartNode& node, QWidget* parent)
    : QDialog(parent), boxes_(boxes), department_(!node.isMember()) {
    setWindowTitle(QStringLiteral("수정하기"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const QString name =
        QString::fromStdString(department_ ? node.group.groupName : node.member.userName);
    layout->addWidget(
        new QLabel(QStringLiteral("%1 %2의 정보를 수정합니다.")
                       .arg(name, department_ ? QStringLiteral("부서") : QStringLiteral("사원"))));
    form_ = new MemberForm;
    form_->setDepartmentMode(department_);
    layout->addWidget(form_);
    if (department_) {
        MemberInput in;
        in.name = node.group.groupName;
        form_->setInput(in);
    } else {
        const hosting::MemberRecord& m = node.member;
        // The fields follow MemberInput's order: name, ID, password, password check, e-mail,
        // mobile, female, notice right. The stored password fills both password fields, so they
        // agree until edited. Any nonzero sex reads as female.
        MemberInput in{m.userName, m.userID, m.passwd,   m.passwd,
                       m.email,    m.hpBp,   m.sex != 0, m.writePublicMsg != 0};
        form_->setInput(in);
        form_->field(InputField::UserID)->setReadOnly(true);
    }
    auto* buttons = new QHBoxLayout;
    modify_ = new QPushButton(QStringLiteral("수  정(&M)"));
    cancel_ = new QPushButton(QStringLiteral("취  소(&X)"));
    // With neither button auto-default, Enter in a field triggers no button; only a click or the
    // &M / &X mnemonic does.
    modify_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(modify_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(modify_, &QPushButton::clicked, this, &ModifyDialog::onModify);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

MemberInput ModifyDialog::input() const {
    return form_->input();
}

void ModifyDialog::onModify() {
    // When the transfer limits fail, the dialog simply stays open with its values.
    if (!fitsLimits(boxes_, *form_, true)) {
        return;
    }
    MemberInput in = form_->input();
    // Focus goes back to the name field whichever field the refusal concerns.
    std::optional<Refusal> refusal =
        department_ ? checkModifyDepartment(in.name) : checkModifyMember(in);
    if (refusal) {
        boxes_.warning(QString::fromUtf8(texts::kWindowTitle), QString::fromUtf8(refusal->message));
        form_->field(InputField::Name)->setFocus();
        return;
    }
    accept();
}

}  // namespace orvane::manager
