#pragma once
// The organisation-chart editor as the server reaches it: its window "조직도 편집기" on the
// local bus, or the program `Manager` beside the server's executable.
//
// Holds nothing but the borrowed shell; safe from any thread.

#include <string_view>

#include "common/platform/BusMessages.h"

namespace orvane::server {

class ShellUi;

class EditorLink {
  public:
    static constexpr std::string_view kWindowTitle = bus::kEditorWindow;
    static constexpr std::string_view kProgram = "Manager";

    explicit EditorLink(ShellUi& ui) : ui_(ui) {}

    // Brings a running editor to the front (ASP_MANAGER_SHOW), else starts it; tells the
    // operator when it cannot be started.
    void show();
    // Closes a running editor (ASP_MANAGER_EXIT); nothing when none runs.
    void close();

  private:
    ShellUi& ui_;
};

}  // namespace orvane::server
