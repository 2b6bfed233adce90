#pragma once
// The modify dialog "수정하기" (modal): a department's name, or a member's values with the ID
// read-only and both password fields filled with the current password. 수  정(&M) checks the
// transfer limits and the modify checks; the dialog closes accepted only when they pass.
// A QDialog of the GUI thread; the message boxes are borrowed.

#include <QDialog>

#include "manager/chart/ChartNode.h"
#include "manager/editor/MemberInput.h"

class QLabel;
class QPushButton;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class MemberForm;

class ModifyDialog : public QDialog {
    Q_OBJECT
  public:
    ModifyDialog(ui::MessageBoxes& boxes, const ChartNode& node, QWidget* parent = nullptr);

    MemberInput input() const;
    MemberForm& form() const { return *form_; }
    QPushButton* modifyButton() const { return modify_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void onModify();

    ui::MessageBoxes& boxes_;
    bool department_;
    MemberForm* form_;
    QPushButton* modify_;
    QPushButton* cancel_;
};

}  // namespace orvane::manager
