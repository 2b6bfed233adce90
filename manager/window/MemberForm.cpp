/*
 * Builds the field frame shared by the add and modify dialogs. It has six line edits and two radio
 * pairs in one QFormLayout. input() and setInput() copy values between the widgets and a
 * MemberInput. setDepartmentMode() turns every field except the name off or on. After construction
 * the form is in member mode with male and no notice right checked.
 */
#include "MemberForm.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace orvane::manager {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}
// Reads a line edit's text as a UTF-8 std::string.
std::string s(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

MemberForm::MemberForm(QWidget* parent) : QGroupBox(parent) {
    auto* form = new QFormLayout(this);
    nameLabel_ = new QLabel;
    name_ = new QLineEdit;
    userID_ = new QLineEdit;
    password_ = new QLineEdit;
    passwordCheck_ = new QLineEdit;
    email_ = new QLineEdit;
    mobile_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    passwordCheck_->setEchoMode(QLineEdit::Password);
    form->addRow(nameLabel_, name_);
    form->addRow(QStringLiteral("아 이 디 :"), userID_);
    form->addRow(QStringLiteral("비밀번호 :"), password_);
    form->addRow(QStringLiteral("비밀번호 확인 :"), passwordCheck_);
    form->addRow(QStringLiteral("전자우편 :"), email_);
    form->addRow(QStringLiteral("휴 대 폰 :"), mobile_);

    // Each radio pair sits in a margin-free row widget. Its QButtonGroup is exclusive by default
    // and owned by the row, so checking one button unchecks the other.
    auto choice = [&](const QString& label, QRadioButton*& first, const QString& a,
                      QRadioButton*& second, const QString& b) {
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        first = new QRadioButton(a);
        second = new QRadioButton(b);
        auto* group = new QButtonGroup(row);
        group->addButton(first);
        group->addButton(second);
        box->addWidget(first);
        box->addWidget(second);
        box->addStretch();
        form->addRow(label, row);
    };
    choice(QStringLiteral("성    별 :"), male_, QStringLiteral("남"), female_,
           QStringLiteral("여"));
    choice(QStringLiteral("공지권한 :"), mayPost_, QStringLiteral("예"), mayNotPost_,
           QStringLiteral("아니요"));
    setDepartmentMode(false);
    resetChoices();
}

// Fields are disabled, not cleared, so input() still returns what they hold in department mode.
// When switching to member mode with no sex chosen, male is checked.
void MemberForm::setDepartmentMode(bool department) {
    department_ = department;
    nameLabel_->setText(department ? QStringLiteral("부 서 명 :") : QStringLiteral("사 원 명 :"));
    setTitle(department ? QStringLiteral("부서 정보") : QStringLiteral("사원 정보"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{userID_, password_, passwordCheck_, email_, mobile_, male_,
                                         female_, mayPost_, mayNotPost_}) {
        w->setEnabled(!department);
    }
    if (!department && !male_->isChecked() && !female_->isChecked()) {
        male_->setChecked(true);
    }
}

// Each pair is read only through its first-listed counterpart (female_, mayPost_). A pair with
// neither button checked reads as male and no notice right.
MemberInput MemberForm::input() const {
    MemberInput in;
    in.name = s(name_);
    in.userID = s(userID_);
    in.password = s(password_);
    in.passwordCheck = s(passwordCheck_);
    in.email = s(email_);
    in.mobile = s(mobile_);
    in.female = female_->isChecked();
    in.mayPost = mayPost_->isChecked();
    return in;
}

// Exactly one button of each pair is checked; the exclusive group clears the other.
void MemberForm::setInput(const MemberInput& in) {
    name_->setText(q(in.name));
    userID_->setText(q(in.userID));
    password_->setText(q(in.password));
    passwordCheck_->setText(q(in.passwordCheck));
    email_->setText(q(in.email));
    mobile_->setText(q(in.mobile));
    (in.female ? female_ : male_)->setChecked(true);
    (in.mayPost ? mayPost_ : mayNotPost_)->setChecked(true);
}

void MemberForm::clearTexts() {
    for (QLineEdit* e : {name_, userID_, password_, passwordCheck_, email_, mobile_}) {
        e->clear();
    }
}

// InputField::None has no line edit, so clearing it does nothing.
void MemberForm::clearField(InputField f) {
    if (QLineEdit* e = field(f)) {
        e->clear();
    }
}

// Returns null for None; callers must check before using the result.
QLineEdit* MemberForm::field(InputField f) const {
    switch (f) {
        case InputField::Name:
            return name_;
        case InputField::UserID:
            return userID_;
        case InputField::Password:
            return password_;
        case InputField::PasswordCheck:
            return passwordCheck_;
        case InputField::Email:
            return email_;
        case InputField::Mobile:
            return mobile_;
        case InputField::None:
            break;
    }
    return nullptr;
}

// Only the radio pairs change; the text fields keep their contents.
void MemberForm::resetChoices() {
    male_->setChecked(true);
    mayNotPost_->setChecked(true);
}

}  // namespace orvane::manager
