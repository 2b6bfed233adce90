/*
 * The chart editor's main window. It lays its widgets out at fixed positions and routes the
 * buttons, the popup menu, the view's mouse signals and the keyboard shortcuts to execute() with a
 * command number. It also follows the add dialog's counterpart, the session, through its signals:
 * edit mode swaps the start and apply buttons and starts the blinking indicator, a reset retitles
 * the window, notices go to the popup, and finished hides the window and passes the exit code on.
 * A close request never closes the window directly; it starts the session's exit sequence, and
 * only finished() hides it.
 */
#include "AddDialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Settings.h"
#include "common/ui/MessageBoxes.h"
#include "manager/editor/InputCheck.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/MemberForm.h"

namespace orvane::manager {

// Picks the modify or add limit set. checkLimits reports at most one field over its limit; that
// limit is filled into message 61716. Returns true only when checkLimits reports nothing.
bool fitsLimits(ui::MessageBoxes& boxes, MemberForm& form, bool modify) {
    const Limits& limits = modify ? kModifyLimits : kAddLimits;
    std::optional<LimitExceeded> over = checkLimits(form.input(), limits, form.departmentMode());
    if (!over) {
        return true;
    }
    boxes.warning(QString::fromUtf8(texts::kWindowTitle),
                  QString::fromUtf8(texts::k61716TooLong).arg(over->limit));
    // The focus moves only when the form has a line edit for the reported field.
    if (QLineEdit* field = form.field(over->field)) {
        field->setFocus();
    }
    return false;
}

AddDialog::AddDialog(ui::MessageBoxes& boxes, Settings& settings, Commit commit, QWidget* parent)
    : QDialog(parent), boxes_(boxes), settings_(settings), commit_(std::move(commit)) {
    setWindowTitle(QStringLiteral("추가하기"));
    setModal(false);
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    info_ = new QLabel;
    info_->setWordWrap(true);
    layout->addWidget(info_);

    auto* modes = new QHBoxLayout;
    department_ = new QRadioButton(QStringLiteral("부서"));
    member_ = new QRadioButton(QStringLiteral("사원"));
    auto* group = new QButtonGroup(this);
    group->addButton(department_);
    group->addButton(member_);
    modes->addWidget(department_);
    modes->addWidget(member_);
    modes->addStretch();
    layout->addLayout(modes);

    form_ = new MemberForm;
    // These lengths cap typing only; the transfer limits are checked separately by fitsLimits when
    // Add is pressed.
    form_->field(InputField::Name)->setMaxLength(20);
    form_->field(InputField::UserID)->setMaxLength(8);
    form_->field(InputField::Password)->setMaxLength(8);
    form_->field(InputField::Email)->setMaxLength(100);
    layout->addWidget(form_);

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("추 가(&A)"));
    close_ = new QPushButton(QStringLiteral("닫기(&X)"));
    // With neither button auto-default, Enter in a field presses neither Add nor Close.
    add_->setAutoDefault(false);
    close_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    // Only the department button is watched. Both buttons share one exclusive group, so checking
    // the member button unchecks this one and fires toggled(false).
    connect(department_, &QRadioButton::toggled, this, [this](bool on) { setDepartmentMode(on); });
    connect(add_, &QPushButton::clicked, this, &AddDialog::onAdd);
    connect(close_, &QPushButton::clicked, this, [this] {
        storeMode();
        close();
    });

    // Any stored value other than 1 means member mode. The explicit setDepartmentMode is needed
    // because checking the member button leaves the already unchecked department button without a
    // toggled signal.
    bool team = settings_.getInt("ADDOPTION", "bTeam", 0) == 1;
    (team ? department_ : member_)->setChecked(true);
    setDepartmentMode(team);
    if (!team) {
        form_->resetChoices();
    }
}

void AddDialog::setTarget(const QString& groupName) {
    target_ = groupName;
    updateInfo();
}

QString AddDialog::infoLine() const {
    return info_->text();
}

void AddDialog::setDepartmentMode(bool department) {
    form_->setDepartmentMode(department);
    updateInfo();
}

// The text depends on both the target and the mode, so setTarget and the mode switch each rebuild
// it: 팀 in department mode, 팀원 otherwise.
void AddDialog::updateInfo() {
    info_->setText(
        QStringLiteral("현재  %1 그룹에  %2을  추가합니다.")
            .arg(target_, form_->departmentMode() ? QStringLiteral("팀") : QStringLiteral("팀원")));
}

void AddDialog::storeMode() {
    settings_.setInt("ADDOPTION", "bTeam", department_->isChecked() ? 1 : 0);
}

void AddDialog::onAdd() {
    // Stored first, so the chosen mode is remembered even when the entry is refused below.
    storeMode();
    if (!fitsLimits(boxes_, *form_, false)) {
        return;
    }
    const bool department = form_->departmentMode();
    MemberInput input = form_->input();
    // On a refusal, the field named by the refusal is emptied, and the focus returns to Name
    // whichever field was at fault.
    if (std::optional<Refusal> refusal = checkAdd(input, department)) {
        form_->clearField(refusal->clear);
        boxes_.warning(QString::fromUtf8(texts::kWindowTitle), QString::fromUtf8(refusal->message));
        form_->field(InputField::Name)->setFocus();
        return;
    }
    if (!commit_(department, input)) {
        return;  // refused by the tree: the entry stays for the administrator to correct
    }
    // After a successful add, the form is emptied and forced back to member mode. The settings
    // keep the mode of this add until the next add or close.
    form_->clearTexts();
    member_->setChecked(true);
    form_->resetChoices();
    form_->field(InputField::Name)->setFocus();
}

}  // namespace orvane::manager
