#pragma once
// The port dialog "PORT 설정": one number field "포트 번호  :" and the buttons 확인 and 취소.
// 확인 emits the port chosen and closes; what happens to the listener is the shell's business.
// Modal while it is open, as it was for the operator; nothing but the GUI thread waits for it.
//
// A QWidget: GUI thread.

#include <QDialog>

class QSpinBox;
class QPushButton;

namespace orvane::server::desktop {

class PortDialog : public QDialog {
    Q_OBJECT

  public:
    // `current`: the port shown at first (the one the server listens on, when any).
    explicit PortDialog(int current, QWidget* parent = nullptr);

    QSpinBox* portField() const { return port_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  signals:
    void portChosen(int port);

  private:
    QSpinBox* port_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace orvane::server::desktop
