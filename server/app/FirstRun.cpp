/*
 * Shows the editor now when the account was saved before; otherwise it hands the showing to the
 * account question as its callback.
 */
#include "FirstRun.h"

#include "EditorLink.h"
#include "ShellUi.h"
#include "common/AdminMailAccount.h"

namespace orvane::server {

void FirstRun::run(const AdminMailAccount& account, ShellUi& ui, EditorLink& editor) {
    if (account.firstRunDone()) {
        editor.show();
        return;
    }
    ui.askAdminMailAccount([&editor] { editor.show(); });
}

}  // namespace orvane::server
