#pragma once
// The organisation-chart manager as the server reaches it: its window "조직도 편집기" on the
// local bus, or the program `Manager` beside the server's executable.
//
// Holds nothing but the borrowed shell; safe from any thread.

#include <string_view>

namespace orvane::server {

class ShellUi;

class ManagerLink {
  public:
    static constexpr std::string_view kWindowTitle = "조직도 편집기";
    static constexpr std::string_view kProgram = "Manager";

    explicit ManagerLink(ShellUi& ui) : ui_(ui) {}

    // Brings a running manager to the front (ASP_MANAGER_SHOW), else starts it; tells the
    // operator when it cannot be started.
    void show();
    // Closes a running manager (ASP_MANAGER_EXIT); nothing when none runs.
    void close();

  private:
    ShellUi& ui_;
};

}  // namespace orvane::server
