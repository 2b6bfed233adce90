/*
 * Builds the add form and the info/modify form for one server: a server group and an administrator
 * group of fields, filled from a ServerForm and read back into one. Pressing the action button
 * runs checkServerForm over the form read back. A pass emits submitted; a failure shows its
 * message in a box and puts focus on the field at fault. The dialog never closes itself: the close
 * button, Escape and the window's close box only emit closeRequested, which leaves hiding or
 * dropping it to the owner. In Info mode the server ID and the administrator fields are disabled.
 */
#include "ServerDialog.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/ui/MessageBoxes.h"

namespace orvane::hosting::window {

namespace {

// A resident number of this many characters counts as complete and moves focus on; see the
// textEdited handler in build().
constexpr int kResidentNumberLength = 13;

// An empty stored date shows as today rather than as an invalid QDate.
QDate toQDate(const db::DbDate& d) {
    return d.empty() ? QDate::currentDate() : QDate(d.year, d.month, d.day);
}

// The picker carries only a calendar day, and that day is all ofDay is given.
db::DbDate fromQDate(const QDate& d) {
    return db::DbDate::ofDay(d.year(), d.month(), d.day());
}

// toStdString encodes as UTF-8, matching the fromStdString calls that fill the fields.
std::string s(const QLineEdit* edit) {
    return edit->text().toStdString();
}

QDateEdit* datePicker(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

}  // namespace

ServerDialog::ServerDialog(Mode mode, const ServerForm& form, ui::MessageBoxes& boxes,
                           QWidget* parent)
    : QDialog(parent), mode_(mode), boxes_(boxes), shown_(form) {
    setObjectName(mode == Mode::Add ? QStringLiteral("AddServerDialog")
                                    : QStringLiteral("InfoServerDialog"));
    setWindowTitle(mode == Mode::Add ? QStringLiteral("서버 추가")
                                     : QStringLiteral("정보보기 / 수정"));
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);
    build();
    fill(form);
}

void ServerDialog::build() {
    title_ = new QLabel(mode_ == Mode::Add ? QStringLiteral("서버 정보를 입력하세요!")
                                           : QStringLiteral("선택한 서버의 정보입니다. "),
                        this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);

    auto* serverBox = new QGroupBox(QStringLiteral("서버 정보 "), this);
    auto* serverForm = new QFormLayout(serverBox);
    serverID_ = new QLineEdit(serverBox);
    serverName_ = new QLineEdit(serverBox);
    userCount_ = new QLineEdit(serverBox);
    // At most nine digits, so toInt in form() cannot exceed int: 999999999 is the largest value
    // that can be entered, and it fits.
    userCount_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    port_ = new QLineEdit(serverBox);
    // Port and IP are for display only; form() never reads them, so they pass through unchanged
    // from shown_.
    port_->setReadOnly(true);
    startDate_ = datePicker(serverBox);
    endDate_ = datePicker(serverBox);
    serverIP_ = new QLineEdit(serverBox);
    serverIP_->setReadOnly(true);
    serverForm->addRow(QStringLiteral("서버 ID"), serverID_);
    serverForm->addRow(QStringLiteral("서버명"), serverName_);
    serverForm->addRow(QStringLiteral("사용자수"), userCount_);
    serverForm->addRow(QStringLiteral("포트번호"), port_);
    serverForm->addRow(QStringLiteral("등 록 일"), startDate_);
    serverForm->addRow(QStringLiteral("유효기간"), endDate_);
    serverForm->addRow(QStringLiteral("서버 IP"), serverIP_);

    auto* adminBox = new QGroupBox(QStringLiteral("관리자정보 "), this);
    auto* adminForm = new QFormLayout(adminBox);
    adminID_ = new QLineEdit(adminBox);
    password_ = new QLineEdit(adminBox);
    password_->setEchoMode(QLineEdit::Password);
    confirmation_ = new QLineEdit(adminBox);
    confirmation_->setEchoMode(QLineEdit::Password);
    adminName_ = new QLineEdit(adminBox);
    inumber_ = new QLineEdit(adminBox);
    telephone_ = new QLineEdit(adminBox);
    email_ = new QLineEdit(adminBox);
    adminForm->addRow(QStringLiteral("ID"), adminID_);
    adminForm->addRow(QStringLiteral("비밀번호"), password_);
    adminForm->addRow(QStringLiteral("번호확인"), confirmation_);
    adminForm->addRow(QStringLiteral("이    름"), adminName_);
    adminForm->addRow(QStringLiteral("주민등록번호"), inumber_);
    adminForm->addRow(QStringLiteral("전화번호"), telephone_);
    adminForm->addRow(QStringLiteral("전자우편"), email_);

    // fieldNames and fields are parallel arrays: entry i of one names entry i of the other, so
    // both must keep the same order and length.
    const QString fieldNames[] = {
        QStringLiteral("serverID"),  QStringLiteral("serverName"), QStringLiteral("userCount"),
        QStringLiteral("port"),      QStringLiteral("startDate"),  QStringLiteral("endDate"),
        QStringLiteral("serverIP"),  QStringLiteral("adminID"),    QStringLiteral("password"),
        QStringLiteral("confirm"),   QStringLiteral("adminName"),  QStringLiteral("inumber"),
        QStringLiteral("telephone"), QStringLiteral("email")};
    QWidget* const fields[] = {serverID_,  serverName_, userCount_, port_,     startDate_,
                               endDate_,   serverIP_,   adminID_,   password_, confirmation_,
                               adminName_, inumber_,    telephone_, email_};
    // Wide enough for the longest value each field takes (40 bytes of a server name).
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(21, QChar(0xAC00)));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        fields[i]->setObjectName(fieldNames[i]);
        fields[i]->setMinimumWidth(fieldWidth);
    }

    if (mode_ == Mode::Info) {
        // In Info mode the server ID stays as loaded; form() still reads it from the disabled
        // edit.
        serverID_->setEnabled(false);
        // The administrator's ID, password and name are never stored: nothing to show or change.
        for (QLineEdit* edit : {adminID_, password_, confirmation_, adminName_}) {
            edit->setEnabled(false);
        }
    }

    // A complete resident number moves on to the telephone.
    connect(inumber_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only when the operator types, not on setText in fill(), so loading a
        // form never moves focus. For example, the 13th typed character jumps to the telephone and
        // selects its text for overwriting.
        if (text.size() >= kResidentNumberLength) {
            telephone_->setFocus();
            telephone_->selectAll();
        }
    });

    action_ =
        new QPushButton(mode_ == Mode::Add ? QStringLiteral("추가") : QStringLiteral("수정"), this);
    action_->setObjectName(QStringLiteral("action"));
    action_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("닫기"), this);
    close_->setObjectName(QStringLiteral("close"));
    // The action button only validates; the close button leaves the decision to close to the owner
    // through closeRequested.
    connect(action_, &QPushButton::clicked, this, &ServerDialog::submit);
    connect(close_, &QPushButton::clicked, this, &ServerDialog::closeRequested);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(serverBox, 1);
    boxes->addWidget(adminBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(action_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

void ServerDialog::fill(const ServerForm& r) {
    serverID_->setText(QString::fromStdString(r.serverID));
    serverName_->setText(QString::fromStdString(r.serverName));
    userCount_->setText(QString::number(r.userCount));
    port_->setText(QString::number(r.port));
    startDate_->setDate(toQDate(r.startDate));
    endDate_->setDate(toQDate(r.endDate));
    serverIP_->setText(QString::fromStdString(r.ipAddr));
    adminID_->setText(QString::fromStdString(r.adminID));
    password_->setText(QString::fromStdString(r.adminPassword));
    confirmation_->setText(QString::fromStdString(r.passwordConfirm));
    adminName_->setText(QString::fromStdString(r.adminName));
    inumber_->setText(QString::fromStdString(r.inumber));
    telephone_->setText(QString::fromStdString(r.telephone));
    email_->setText(QString::fromStdString(r.email));
    (mode_ == Mode::Add ? serverID_ : serverName_)->setFocus();
}

ServerForm ServerDialog::form() const {
    // Starting from shown_ keeps the fields without an editable input, such as the port and IP, at
    // the values the dialog was opened with.
    ServerForm f = shown_;
    f.serverID = s(serverID_);
    f.serverName = s(serverName_);
    // An empty user count reads as 0.
    f.userCount = userCount_->text().toInt();
    f.startDate = fromQDate(startDate_->date());
    f.endDate = fromQDate(endDate_->date());
    f.adminID = s(adminID_);
    f.adminPassword = s(password_);
    f.passwordConfirm = s(confirmation_);
    f.adminName = s(adminName_);
    f.inumber = s(inumber_);
    f.telephone = s(telephone_);
    f.email = s(email_);
    return f;
}

QWidget* ServerDialog::field(FormField which) const {
    switch (which) {
        // SiteID has no field of its own, so a problem with it focuses the server ID.
        case FormField::SiteID:  // the site is the selector's; the ID is what the dialog enters
        case FormField::ServerID:
            return serverID_;
        case FormField::ServerName:
            return serverName_;
        case FormField::UserCount:
            return userCount_;
        case FormField::Port:
            return port_;
        case FormField::StartDate:
            return startDate_;
        case FormField::EndDate:
            return endDate_;
        case FormField::AdminID:
            return adminID_;
        case FormField::AdminPassword:
            return password_;
        case FormField::PasswordConfirm:
            return confirmation_;
        case FormField::AdminName:
            return adminName_;
        case FormField::Inumber:
            return inumber_;
        case FormField::Telephone:
            return telephone_;
        case FormField::Email:
            return email_;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

void ServerDialog::submit() {
    // The check is given the current date and the mode; an empty result lets submitted go out.
    const auto failure = checkServerForm(form(), db::DbDate::now(), mode_);
    if (!failure) {
        // Submitted leaves the dialog open; the receiver reads form() and decides what follows.
        emit submitted();
        return;
    }
    showProblem(*failure);
}

void ServerDialog::showProblem(const FormProblem& problem) {
    boxes_.information(QStringLiteral("Pellmar"), QString::fromStdString(problem.message));
    QWidget* offending = field(problem.field);
    // Focus goes to the field the problem names, and its text is selected so that typing replaces
    // it.
    offending->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(offending)) {
        edit->selectAll();
    } else if (auto* date = qobject_cast<QDateEdit*>(offending)) {
        date->selectAll();
    }
}

// Escape calls reject; overriding it keeps QDialog from hiding the dialog on its own.
void ServerDialog::reject() {
    emit closeRequested();
}

void ServerDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; only the owner's response to closeRequested hides
    // or drops it.
    event->ignore();
    emit closeRequested();
}

}  // namespace orvane::hosting::window
