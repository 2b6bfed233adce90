#pragma once
// The organisation-chart editor of this server as the server reaches it: its window on the
// local bus ("조직도 편집기", with the identity appended for any server but the default one), or
// the program `Manager` beside the server's executable (given `--server SITE|SERVER` for such a
// server).
//
// Holds nothing but the borrowed shell; safe from any thread.

#include <string_view>
#include <utility>

#include "common/db/SiteKey.h"
#include "common/platform/BusMessages.h"

namespace orvane::server {

class ShellUi;

class EditorLink {
  public:
    static constexpr std::string_view kWindowTitle = bus::kEditorWindow;
    static constexpr std::string_view kProgram = "Manager";

    // shared: a hosted server's editor is the hosting manager's administrator's to open and
    // close; ending the server (from Pellmar) leaves it, and the Pellmar it talks to, alone.
    explicit EditorLink(ShellUi& ui, db::SiteKey server = db::SiteKey::defaultServer(),
                        bool shared = false)
        : ui_(ui), server_(std::move(server)), shared_(shared) {}

    // Brings a running editor to the front (ASP_MANAGER_SHOW), else starts it; tells the
    // operator when it cannot be started.
    void show();
    // Closes a running editor (ASP_MANAGER_EXIT); nothing when none runs or it is shared.
    void close();

  private:
    ShellUi& ui_;
    db::SiteKey server_;
    const bool shared_;
};

}  // namespace orvane::server
