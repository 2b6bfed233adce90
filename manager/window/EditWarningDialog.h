#pragma once
// The warning before edit mode starts (Yes/No, with "do not show again"). A modal QDialog of
// the GUI thread: exec() is Accepted for Yes.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace orvane::manager {

class EditWarningDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EditWarningDialog(QWidget* parent = nullptr);
    bool hideNextTime() const;
    QCheckBox* hideBox() const { return hide_; }
    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }

  private:
    QCheckBox* hide_;
    QPushButton* yes_;
    QPushButton* no_;
};

}  // namespace orvane::manager
