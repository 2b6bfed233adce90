/*
 * Carries out the operator's commands against the borrowed server parts. Each entry point holds
 * mutex_, so detach() both waits out a call in progress and turns later calls into nothing. Longer
 * work is posted to the shell thread, and its job reports back through ShellUi.
 */
#include "ShellCommands.h"

#include "EditorLink.h"
#include "ExitCommand.h"
#include "ShellTexts.h"
#include "ShellThread.h"
#include "ShellUi.h"
#include "server/data/DataStore.h"
#include "server/data/ServerInfo.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {

void ShellCommands::detach() {
    std::lock_guard lock(mutex_);
    attached_ = false;
}

ShellCommands::Status ShellCommands::status() const {
    std::lock_guard lock(mutex_);
    if (!attached_) {
        return {};
    }
    Status s;
    s.serverName = parts_.server.config().serverName;
    s.port = parts_.server.port();
    // Counts only sockets in the LoggedIn state, not every open connection.
    s.usersOnline = parts_.server.engine().sockets().countInState(net::ConnState::LoggedIn);
    return s;
}

void ShellCommands::showManager() {
    std::lock_guard lock(mutex_);
    if (attached_) {
        parts_.shell.post([this] { parts_.editor.show(); });
    }
}

void ShellCommands::changePort(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    if (attached_) {
        parts_.shell.post([this, port] { movePort(port); });
    }
}

// Runs on the caller's thread without taking mutex_; changePort reaches it through a posted job.
std::error_code ShellCommands::movePort(std::uint16_t port) {
    if (std::error_code ec = parts_.server.changePort(port)) {
        parts_.server.log("Listen(" + std::to_string(port) + ") : " + ec.message());
        parts_.ui.message(texts::listenFailureText(ec));
        return ec;
    }
    // The port is stored only after the new listener has opened; a failure leaves ServerInfo as it
    // was.
    parts_.serverInfo.setPort(port);
    if (parts_.store.SaveServerInfo(parts_.serverInfo) ==
        data::ServerInfo::SaveResult::DuplicateRows) {
        // Duplicate rows add this message, but the listening notice below still follows.
        parts_.ui.message(data::ServerInfo::kDuplicateRowsText);
    }
    parts_.ui.notify(texts::listeningText(parts_.server.config().serverName, port));
    return {};
}

AdminMailValues ShellCommands::adminMailAccount() const {
    std::lock_guard lock(mutex_);
    if (!attached_) {
        return {};
    }
    // Reloads the settings file first, so the caller gets its current values rather than ones read
    // earlier.
    parts_.adminMail.load();
    return parts_.adminMail.values();
}

AdminMailAccount::SaveResult ShellCommands::saveAdminMailAccount(const AdminMailValues& values,
                                                                 bool* firstRun) {
    std::lock_guard lock(mutex_);
    if (!attached_) {
        if (firstRun != nullptr) {
            *firstRun = false;
        }
        return AdminMailAccount::SaveResult::WriteFailed;
    }
    return parts_.adminMail.save(values, firstRun);
}

void ShellCommands::requestExit() {
    std::lock_guard lock(mutex_);
    if (attached_) {
        parts_.shell.post([this] { parts_.exit.request(); });
    }
}

}  // namespace orvane::server
