#pragma once
// The notice input dialog ("관리자입력화면_전체공지"): one notice of at most 200 characters for
// every online user, sent with "전송하기" (accept) or dropped with "취소". A character beyond the
// 200th is not taken. A modal QDialog on the GUI thread.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace orvane::hosting::window {

class NoticeInputDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kMaxCharacters = 200;

    explicit NoticeInputDialog(QWidget* parent = nullptr);

    QString text() const;
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* sendButton() const { return send_; }

  private:
    void limit();

    QPlainTextEdit* editor_;
    QPushButton* send_;
};

}  // namespace orvane::hosting::window
