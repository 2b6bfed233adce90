/*
 * Builds a modeless dialog with a two-column member list, a send check box that starts checked, a
 * message editor and a single confirm button. showEntries() refills the list. A filter on the
 * list's viewport resizes the columns whenever it resizes, and each text change is checked against
 * the character limit, restoring the last accepted text when the limit is exceeded. The confirm
 * button emits the message and check box state, then closes.
 */
#include "InstallDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "MemberIcons.h"
#include "common/ui/CloseKeys.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::manager {
namespace {

QString qt(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

InstallDialog::InstallDialog(ui::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      boxes_(boxes),
      list_(new QTreeWidget(this)),
      send_(new QCheckBox(QStringLiteral("사용자에게 설치 관련 메일을 발송합니다."), this)),
      message_(new QPlainTextEdit(this)),
      ok_(new QPushButton(QStringLiteral("확인"), this)) {
    setWindowTitle(QStringLiteral("관리자의 말"));
    setModal(false);

    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("성명"), QStringLiteral("아이디")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(false);
    list_->setMinimumHeight(120);
    // The viewport's size is the visible width the columns share, so its resize events drive
    // sizeColumns().
    list_->viewport()->installEventFilter(this);

    send_->setChecked(true);
    // Tab moves focus instead of inserting a tab character into the message.
    message_->setTabChangesFocus(true);
    message_->setMinimumHeight(110);
    ok_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(send_);
    auto* note = new QLabel(QStringLiteral("추가된 팀원에게 메일 내용을 남길 수 있습니다. "), this);
    auto* explanation = new QLabel(
        QStringLiteral("아래의 내용은 설치관련내용과 함께 관리자의 추가적인 메세지가 되어 "
                       "메일발송됩니다."),
        this);
    explanation->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(explanation);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    resize(420, 420);

    connect(message_, &QPlainTextEdit::textChanged, this, &InstallDialog::limitMessage);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The signal goes out while the dialog is still open, so the receiver can read or warn
        // before close() runs.
        emit confirmed(message_->toPlainText(), send_->isChecked());
        close();
    });
}

void InstallDialog::showEntries(const std::vector<InstallEntry>& entries) {
    list_->clear();
    for (const InstallEntry& entry : entries) {
        auto* row = new QTreeWidgetItem(list_, {qt(entry.UserName), qt(entry.UserID)});
        // Female entries get the female picture; every other value gets the male one.
        row->setIcon(0, memberIcon(entry.sex == InstallEntry::Sex::Female));
    }
    sizeColumns();
}

void InstallDialog::keyPressEvent(QKeyEvent* event) {
    // Closes by 확인 only.
    if (!ui::swallowCloseKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

bool InstallDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        sizeColumns();
    }
    return QDialog::eventFilter(watched, event);
}

void InstallDialog::sizeColumns() {
    const int width = list_->viewport()->width();
    // Example: a viewport 400 wide gives columns of 160 and 120, leaving 120 empty, because the
    // last section does not stretch.
    list_->setColumnWidth(0, width * 40 / 100);
    list_->setColumnWidth(1, width * 30 / 100);
}

void InstallDialog::limitMessage() {
    const QString text = message_->toPlainText();
    // Counts code points through toUcs4, so a character outside the BMP counts once. 1000
    // characters are accepted and 1001 are refused.
    if (text.toUcs4().size() <= kMessageLimit) {
        accepted_ = text;
        return;
    }
    // Refuse the input that went past the limit: the text goes back to what it was.
    {
        // The blocker keeps setPlainText from emitting textChanged and calling this method again
        // while the text is restored.
        QSignalBlocker blocker(message_);
        message_->setPlainText(accepted_);
        message_->moveCursor(QTextCursor::End);
    }
    // accepted_ starts empty, so text pasted past the limit into an empty editor leaves it empty.
    boxes_.warning(windowTitle(),
                   QStringLiteral("%1 이하의 문자를 입력하십시오.").arg(kMessageLimit));
}

}  // namespace orvane::manager
