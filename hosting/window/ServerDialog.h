#pragma once
// The server dialog: a new server's fields (add mode, "서버 추가") or a registered server's
// (info mode, "정보보기 / 수정"). The action button runs the checks in their fixed order; the
// first failure is shown in a message box, the focus goes into the offending field with its
// whole text selected and the dialog stays open. When every check passes the dialog emits
// submitted() and stays open until the Pellmar window, having read form(), destroys it.
// "닫기", the close box and Escape emit closeRequested() instead of closing by themselves.
//
// A modeless QDialog on the GUI thread; the message boxes are borrowed from the Pellmar window.

#include <QDialog>

#include "hosting/console/ServerForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::hosting::window {

class ServerDialog : public QDialog {
    Q_OBJECT

  public:
    using Mode = FormMode;

    // Filled from `form` (in info mode its confirmation holds the password).
    ServerDialog(Mode mode, const ServerForm& form, ui::MessageBoxes& boxes,
                 QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // The fields as they stand (the port and host address as shown).
    ServerForm form() const;

    // The editor of a field (for the focus, and for tests that type into it).
    QWidget* field(FormField which) const;
    QPushButton* actionButton() const { return action_; }
    // Shows why the fields cannot be taken (a message box), focuses the field and selects its
    // text; the dialog stays open with what was typed.
    void showProblem(const FormProblem& problem);
    QPushButton* closeButton() const { return close_; }

  signals:
    void submitted();
    void closeRequested();

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    void fill(const ServerForm& form);
    void submit();

    const Mode mode_;
    ui::MessageBoxes& boxes_;
    const ServerForm shown_;  // the first values: what the read-only fields show
    QLabel* title_ = nullptr;
    QLineEdit* serverID_ = nullptr;
    QLineEdit* serverName_ = nullptr;
    QLineEdit* userCount_ = nullptr;
    QLineEdit* port_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QLineEdit* serverIP_ = nullptr;
    QLineEdit* adminID_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirmation_ = nullptr;
    QLineEdit* adminName_ = nullptr;
    QLineEdit* inumber_ = nullptr;
    QLineEdit* telephone_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace orvane::hosting::window
