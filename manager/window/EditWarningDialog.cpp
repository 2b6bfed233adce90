/*
 * Builds the modal warning shown before edit mode: a framed, word-wrapped text, a check box and
 * Yes/No buttons. Yes is wired to accept() and No to reject(), so exec() gives the answer and
 * hideNextTime() reads the check box afterwards, whichever button was pressed.
 */
#include "EditWarningDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "manager/editor/ManagerTexts.h"

namespace orvane::manager {

EditWarningDialog::EditWarningDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(texts::kWarnCaption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QString::fromUtf8(texts::kWarnFrame));
    auto* inner = new QVBoxLayout(frame);
    auto* text = new QLabel(QString::fromUtf8(texts::kWarnText));
    text->setWordWrap(true);
    // A word-wrapped label can be laid out very narrow; the 360-pixel minimum keeps the text
    // readable.
    text->setMinimumWidth(360);
    inner->addWidget(text);
    layout->addWidget(frame);
    hide_ = new QCheckBox(QString::fromUtf8(texts::kWarnCheck));
    layout->addWidget(hide_);
    auto* buttons = new QHBoxLayout;
    yes_ = new QPushButton(QStringLiteral("예(&Y)"));
    no_ = new QPushButton(QStringLiteral("아니요(&N)"));
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    layout->addLayout(buttons);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

bool EditWarningDialog::hideNextTime() const {
    return hide_->isChecked();
}

}  // namespace orvane::manager
