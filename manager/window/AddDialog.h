#pragma once
// The add dialog "추가하기": modeless, it stays open across several adds. Department or member
// mode (remembered in "ADDOPTION"/"bTeam"), the typing limits, the transfer limits (61716) and
// the checks of InputCheck; a valid entry goes to the window's commit, after which the form is
// emptied and reset to member mode for the next one. A QDialog of the GUI thread; the message
// boxes and settings are borrowed from the window.

#include <QDialog>
#include <functional>

#include "manager/editor/MemberInput.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace orvane {
class Settings;
}
namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class MemberForm;

class AddDialog : public QDialog {
    Q_OBJECT
  public:
    // Adds in the tree; true when it was added (a refusal has been shown by the window).
    using Commit = std::function<bool(bool department, const MemberInput& input)>;

    AddDialog(ui::MessageBoxes& boxes, Settings& settings, Commit commit,
              QWidget* parent = nullptr);

    // The department the entry goes to, shown in the info line.
    void setTarget(const QString& groupName);
    QString infoLine() const;

    MemberForm& form() const { return *form_; }
    QRadioButton* departmentButton() const { return department_; }
    QRadioButton* memberButton() const { return member_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* closeButton() const { return close_; }

  private:
    void setDepartmentMode(bool department);
    void updateInfo();
    void onAdd();
    void storeMode();

    ui::MessageBoxes& boxes_;
    Settings& settings_;
    Commit commit_;
    QString target_;
    QLabel* info_;
    QRadioButton* department_;
    QRadioButton* member_;
    MemberForm* form_;
    QPushButton* add_;
    QPushButton* close_;
};

// Message 61716 for the first field over its limit (the field gets the focus); true when every
// field fits.
bool fitsLimits(ui::MessageBoxes& boxes, MemberForm& form, bool modify);

}  // namespace orvane::manager
