/*
 * Builds the modal port dialog: a spin box limited to 1 to 65535 and two buttons. The first emits
 * portChosen with the value and accepts; the other rejects.
 */
#include "PortDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvane::server::desktop {

PortDialog::PortDialog(int current, QWidget* parent)
    : QDialog(parent),
      port_(new QSpinBox(this)),
      ok_(new QPushButton(QStringLiteral("확인"), this)),
      cancel_(new QPushButton(QStringLiteral("취소"), this)) {
    setWindowTitle(QStringLiteral("PORT 설정"));
    setModal(true);
    port_->setRange(1, 65535);
    // A current port of 0 or less shows 9201.
    port_->setValue(current > 0 ? current : 9201);
    port_->setButtonSymbols(QSpinBox::NoButtons);
    port_->setMinimumWidth(90);

    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("포트 번호  :"), this));
    field->addWidget(port_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);

    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Commits text still being typed before reading the value, so the number on screen is the
        // one emitted.
        port_->interpretText();
        emit portChosen(port_->value());
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace orvane::server::desktop
