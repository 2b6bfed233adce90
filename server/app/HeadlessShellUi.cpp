#include "HeadlessShellUi.h"

#include <iostream>
#include <string>

namespace orvane::server {

void HeadlessShellUi::notify(std::string_view text) {
    log_.write(text);
    if (!log_.copiesToStderr()) {
        std::cout << text << std::endl;
    }
}

void HeadlessShellUi::message(std::string_view text, std::string_view caption) {
    log_.writeUrgent(text);
    if (log_.copiesToStderr()) {
        return;
    }
    if (caption.empty()) {
        std::cerr << text << std::endl;
    } else {
        std::cerr << caption << ": " << text << std::endl;
    }
}

void HeadlessShellUi::confirm(std::string_view text, std::string_view,
                              std::function<void(bool yes)> answer) {
    log_.write(text);
    answer(true);
}

void HeadlessShellUi::askAdminMailAccount(std::function<void()>) {
    // Nobody can type into a dialog here: say where the values go. bFirst stays 0 until the
    // account has been saved once, so the reminder comes back at every start until then.
    std::string line = "관리자메일계정이 아직 저장되지 않았습니다: " + settingsFile_.string() +
                       " 의 [DeskTop] EmailAddress, MailServer, MailAccount, MailPasswd 를 "
                       "쓰고 bFirst=1 로 하십시오.";
    log_.write(line);
    if (!log_.copiesToStderr()) {
        std::cout << line << std::endl;
    }
}

}  // namespace orvane::server
