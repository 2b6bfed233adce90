#pragma once
// The fields the add and modify dialogs share: the frame with the name, ID, password,
// password check, e-mail and mobile fields and the sex and notice-right choices, switchable
// between department mode (the name alone) and member mode. A QWidget of the GUI thread.

#include <QGroupBox>

#include "manager/editor/InputCheck.h"
#include "manager/editor/MemberInput.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvane::manager {

class MemberForm : public QGroupBox {
    Q_OBJECT
  public:
    explicit MemberForm(QWidget* parent = nullptr);

    // Department mode: only the name is enabled, labelled "부 서 명 :" in the frame "부서 정보".
    void setDepartmentMode(bool department);
    bool departmentMode() const { return department_; }

    MemberInput input() const;
    void setInput(const MemberInput& input);
    // Empties the six text fields.
    void clearTexts();
    void clearField(InputField field);
    QLineEdit* field(InputField field) const;
    QRadioButton* maleButton() const { return male_; }
    QRadioButton* femaleButton() const { return female_; }
    QRadioButton* mayPostButton() const { return mayPost_; }
    QRadioButton* mayNotPostButton() const { return mayNotPost_; }
    // Male and no notice right.
    void resetChoices();

  private:
    bool department_ = false;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLineEdit* userID_;
    QLineEdit* password_;
    QLineEdit* passwordCheck_;
    QLineEdit* email_;
    QLineEdit* mobile_;
    QRadioButton* male_;
    QRadioButton* female_;
    QRadioButton* mayPost_;
    QRadioButton* mayNotPost_;
};

}  // namespace orvane::manager
