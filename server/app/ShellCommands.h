#pragma once
// The operator's commands as a desktop shell offers them (the tray menu "서버기능" and the
// status window): the server's state at a glance, showing the organisation-chart editor,
// moving the listener to another port, the administrator mail account, and the exit command.
//
// Made by the application once the server serves, handed to the shell through
// ShellUi::serving(), and shared with it: the shell may keep it longer than the server lives.
// detach() (at the start of the shutdown) turns every later call into nothing, and waits for a
// call in progress. Safe from any thread. Calls return at once: what takes longer (the
// listener, the database, the exit question) runs on the shell thread, and what the operator
// must see of its outcome comes back through ShellUi.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>

#include "common/AdminMailAccount.h"

namespace orvane::data {
class DataStore;
class ServerInfo;
}  // namespace orvane::data

namespace orvane::server {

class ExitCommand;
class EditorLink;
class MessengerServer;
class ShellThread;
class ShellUi;

class ShellCommands {
  public:
    struct Status {
        std::string serverName;
        std::uint16_t port = 0;  // 0: no listener
        std::size_t usersOnline = 0;
    };

    struct Parts {
        MessengerServer& server;
        data::DataStore& store;
        data::ServerInfo& serverInfo;
        AdminMailAccount& adminMail;
        EditorLink& editor;
        ShellThread& shell;
        ExitCommand& exit;
        ShellUi& ui;
    };

    // Everything borrowed must stay alive until detach() has returned.
    explicit ShellCommands(Parts parts) : parts_(parts) {}
    ShellCommands(const ShellCommands&) = delete;
    ShellCommands& operator=(const ShellCommands&) = delete;

    void detach();

    // Empty (port 0) once detached.
    Status status() const;

    // "조직도관리..": brings the editor to the front or starts it.
    void showManager();

    // "포트 설정": a new listener on `port`, every connection closed. A port that works is
    // stored in the server information (ServerInfo.Port) and announced in the popup; one that
    // does not shows the listener's message and leaves the server without a listener, and
    // the stored port as it was.
    void changePort(std::uint16_t port);
    // The same on the shell thread itself, waiting for the outcome: the listener's error, none
    // when the server now listens on the port.
    std::error_code movePort(std::uint16_t port);

    // "관리자메일계정": the four values as the settings file holds them now.
    AdminMailValues adminMailAccount() const;
    // Validates and saves them; *firstRun is set when this was the first save (bFirst has just
    // become 1). WriteFailed when detached.
    AdminMailAccount::SaveResult saveAdminMailAccount(const AdminMailValues& values,
                                                      bool* firstRun);

    // "종료": the exit command, which asks the operator first.
    void requestExit();

  private:
    const Parts parts_;
    mutable std::mutex mutex_;
    bool attached_ = true;  // guarded by mutex_
};

}  // namespace orvane::server
