/*
 * Builds the server menu of five actions, each connected only to its own signal. Separators go
 * before the about and exit items, and the manager item is the default.
 */
#include "ServerMenu.h"

#include "server/app/ShellTexts.h"

namespace orvane::server::desktop {

ServerMenu::ServerMenu(QWidget* parent) : QMenu(QStringLiteral("서버기능"), parent) {
    manager_ = addAction(QStringLiteral("조직도관리.."), this, &ServerMenu::showManagerChosen);
    port_ = addAction(QStringLiteral("포트 설정"), this, &ServerMenu::portChosen);
    adminMail_ = addAction(QStringLiteral("관리자메일계정"), this, &ServerMenu::adminMailChosen);
    addSeparator();
    // The about text is UTF-8 bytes with an explicit length.
    about_ = addAction(QString::fromUtf8(texts::kAboutItem.data(),
                                         static_cast<qsizetype>(texts::kAboutItem.size())),
                       this, &ServerMenu::aboutChosen);
    addSeparator();
    exit_ = addAction(QStringLiteral("종       료"), this, &ServerMenu::exitChosen);
    setDefaultAction(manager_);
}

}  // namespace orvane::server::desktop
