#pragma once
// The first-run rule: once the administrator mail account has been saved (bFirst is 1) every
// start shows the organisation-chart editor; before that the operator is asked for the
// account instead, and the editor is shown only after it has been saved for the first time.
// Called once at start; the borrowed objects must outlive the program's run.

namespace orvane {
class AdminMailAccount;
}

namespace orvane::server {

class EditorLink;
class ShellUi;

class FirstRun {
  public:
    static void run(const AdminMailAccount& account, ShellUi& ui, EditorLink& editor);
};

}  // namespace orvane::server
