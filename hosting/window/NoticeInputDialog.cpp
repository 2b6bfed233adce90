/*
 * Builds the notice input dialog: an editor, a send button that accepts and a cancel button that
 * rejects. Each edit runs limit(), which cuts the text back to kMaxCharacters and puts the cursor
 * back where it was. After exec() returns Accepted, the caller reads the notice through text().
 */
#include "NoticeInputDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvane::hosting::window {

NoticeInputDialog::NoticeInputDialog(QWidget* parent)
    : QDialog(parent), editor_(new QPlainTextEdit(this)), send_(new QPushButton(this)) {
    setObjectName(QStringLiteral("NoticeInputDialog"));
    setWindowTitle(QStringLiteral("관리자입력화면_전체공지"));
    editor_->setObjectName(QStringLiteral("notice"));
    // Tab moves the focus on to the buttons instead of putting a tab character into the notice.
    editor_->setTabChangesFocus(true);
    editor_->setMinimumSize(360, 110);
    send_->setText(QStringLiteral("전송하기"));
    send_->setObjectName(QStringLiteral("send"));
    send_->setDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(send_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(editor_, &QPlainTextEdit::textChanged, this, &NoticeInputDialog::limit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(send_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("모든 온라인 사용자에게 전달됩니다."), this));
    layout->addWidget(editor_, 1);
    layout->addLayout(buttons);
    editor_->setFocus();
}

QString NoticeInputDialog::text() const {
    return editor_->toPlainText();
}

// Cuts from the end with left(), so typing in the middle of a full notice drops its last
// characters, not the ones just typed.
void NoticeInputDialog::limit() {
    const QString text = editor_->toPlainText();
    if (text.size() <= kMaxCharacters) {
        return;
    }
    // Keep the first 200 characters, never half of a surrogate pair.
    qsizetype keep = kMaxCharacters;
    // If the 200th character is a high surrogate, keeping it would split its pair. The limit then
    // drops to 199 and the whole pair goes.
    if (text.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    QTextCursor cursor = editor_->textCursor();
    // setPlainText moves the cursor, so the old position is taken first and clamped to the kept
    // length. For example, pasting 20 characters at the end of 190 leaves the cursor at 210, which
    // becomes 200.
    const int position = std::min<int>(cursor.position(), static_cast<int>(keep));
    // With signals blocked, the replacement emits no textChanged and does not run limit() again.
    editor_->blockSignals(true);
    editor_->setPlainText(text.left(keep));
    editor_->blockSignals(false);
    cursor = editor_->textCursor();
    cursor.setPosition(position);
    editor_->setTextCursor(cursor);
}

}  // namespace orvane::hosting::window
