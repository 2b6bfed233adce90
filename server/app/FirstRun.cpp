#include "FirstRun.h"

#include "ManagerLink.h"
#include "ShellUi.h"
#include "server/data/AdminMailAccount.h"

namespace orvane::server {

void FirstRun::run(const data::AdminMailAccount& account, ShellUi& ui, ManagerLink& manager) {
    if (account.firstRunDone()) {
        manager.show();
        return;
    }
    ui.askAdminMailAccount([&manager] { manager.show(); });
}

}  // namespace orvane::server
