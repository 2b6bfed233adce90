#include "FirstRun.h"

#include "ManagerLink.h"
#include "ShellUi.h"
#include "common/AdminMailAccount.h"

namespace orvane::server {

void FirstRun::run(const AdminMailAccount& account, ShellUi& ui, ManagerLink& manager) {
    if (account.firstRunDone()) {
        manager.show();
        return;
    }
    ui.askAdminMailAccount([&manager] { manager.show(); });
}

}  // namespace orvane::server
