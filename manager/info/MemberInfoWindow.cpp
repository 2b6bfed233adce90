/*
 * Builds a modal dialog of twelve read-only label and value rows under a heading, titled as
 * waiting for the named member. fill() later replaces the title, the heading and all twelve values
 * from a detail record and marks the window filled. field() finds a value by its label's displayed
 * text, and each key press goes through ui::swallowCloseKey before the dialog's default handling.
 */
#include "MemberInfoWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/CloseKeys.h"

namespace orvane::manager {
namespace {

// The labels as the window shows them, in order.
constexpr std::array<const char*, MemberInfoWindow::kFieldCount> kLabels = {
    "아 이 디", "이    름", "소 속 팀", "성    별", "전자우편", "전화번호",
    "수신상태", "접속 IP",  "Firewall", "Proxy",    "Login",    "Logout"};

QString qt(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString nameAndId(const QString& name, const QString& id) {
    return QStringLiteral("%1(%2)").arg(name, id);
}

}  // namespace

MemberInfoWindow::MemberInfoWindow(const QString& name, const std::string& userID, QWidget* parent)
    : QDialog(parent),
      userID_(userID),
      heading_(new QLabel(this)),
      close_(new QPushButton(QStringLiteral("닫기"), this)) {
    // The title shows name and ID as "name(ID)", e.g. "Name(abc1)" for the name "Name" and the ID
    // "abc1".
    setWindowTitle(QStringLiteral("%1의 정보 요청중 . . .").arg(nameAndId(name, qt(userID))));
    setModal(true);

    auto* grid = new QGridLayout;
    // Row i pairs kLabels[i] with values_[i], so the order of the texts in fill() must follow
    // kLabels.
    for (int i = 0; i < kFieldCount; ++i) {
        labels_[i] = new QLabel(QString::fromUtf8(kLabels[i]), this);
        values_[i] = new QLineEdit(this);
        values_[i]->setReadOnly(true);
        values_[i]->setMinimumWidth(220);
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(values_[i], i, 1);
    }
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    // Reserves one line of text plus 6 pixels, so the heading keeps its height while it is still
    // empty before fill().
    heading_->setMinimumHeight(heading_->fontMetrics().height() + 6);
    layout->addWidget(heading_);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
}

void MemberInfoWindow::fill(const hosting::MemberDetailRecord& r) {
    const QString who = nameAndId(qt(r.userName), qt(r.userID));
    setWindowTitle(QStringLiteral("%1 의 정보전송 완료").arg(who));
    heading_->setText(QStringLiteral("%1의 정보입니다.").arg(who));
    // The order must match kLabels: index 3 is the sex, 6 the online state and 8 the firewall. Any
    // non-zero flag counts as set, e.g. sex 2 still shows as female.
    const std::array<QString, kFieldCount> texts = {
        qt(r.userID),
        qt(r.userName),
        qt(r.groupName),
        r.sex != 0 ? QStringLiteral("여자") : QStringLiteral("남자"),
        qt(r.email),
        qt(r.hpBp),
        r.online != 0 ? QStringLiteral("접속 중") : QStringLiteral("접속하지 않음"),
        qt(r.ipAddr),
        r.useFirewall != 0 ? QStringLiteral("사용함") : QStringLiteral("사용하지 않음"),
        qt(r.proxy),
        qt(r.loginTime),
        qt(r.logOutTime)};
    for (int i = 0; i < kFieldCount; ++i) {
        values_[i]->setText(texts[i]);
        // Puts the cursor at the start, so a value wider than the field shows its beginning.
        values_[i]->setCursorPosition(0);
    }
    filled_ = true;
}

QString MemberInfoWindow::heading() const {
    return heading_->text();
}

QString MemberInfoWindow::field(const QString& label) const {
    for (int i = 0; i < kFieldCount; ++i) {
        // Compares with the label text as displayed, so the argument must use the exact spacing of
        // kLabels. The first match wins.
        if (labels_[i]->text() == label) {
            return values_[i]->text();
        }
    }
    return {};
}

void MemberInfoWindow::keyPressEvent(QKeyEvent* event) {
    // Closes by 닫기 only.
    if (!ui::swallowCloseKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

}  // namespace orvane::manager
