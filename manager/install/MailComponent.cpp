/*
 * Creates the mail component and, when that fails, shows an error box whose text comes from
 * failureText. The component is returned either way, empty on failure.
 */
#include "MailComponent.h"

#include "IMail.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::manager {

Component MailComponent::create(ui::MessageBoxes& boxes) {
    Component component =
        createComponent(ketmail::kVersionIndependentProgId, ketmail::kInterfaceId);
    if (!component) {
        boxes.error(QStringLiteral("조직도 편집기"),
                    failureText(QString::fromStdString(component.error())));
    }
    return component;
}

QString MailComponent::failureText(const QString& description) {
    // Formats the fixed code as eight upper-case hex digits, zero-padded: 0x80040154 gives
    // 80040154.
    const QString code =
        QStringLiteral("%1").arg(kClassNotRegistered, 8, 16, QChar(u'0')).toUpper();
    const QString source = QString::fromUtf8(ketmail::kVersionIndependentProgId);
    // An empty description is replaced by a placeholder word, so that line of the box is never
    // blank.
    return QStringLiteral("에러가 발생했습니다!\n") + QStringLiteral("에러 코드 : ") + code +
           QStringLiteral("\n") +
           QStringLiteral("에러 내용 : %1\n").arg(QStringLiteral("클래스가 등록되지 않았습니다.")) +
           QStringLiteral("에러 소스 : %1\n").arg(source) +
           QStringLiteral("에러 설명 : %1\n")
               .arg(description.isEmpty() ? QStringLiteral("없음") : description);
}

}  // namespace orvane::manager
