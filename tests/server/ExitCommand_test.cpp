// The exit command as an operator meets it: one question at a time, no means no, yes closes
// the organisation-chart manager and ends the server; the editor a server reaches is the one of
// its own identity.
#include "server/app/ExitCommand.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "common/platform/LocalBus.h"
#include "server/app/EditorLink.h"
#include "server/app/ShellThread.h"
#include "server/app/ShellUi.h"

namespace orvane::server {
namespace {

using namespace std::chrono_literals;

// An operator who answers when the test says so.
class WaitingOperator final : public ShellUi {
  public:
    void notify(std::string_view) override {}
    void message(std::string_view, std::string_view) override {}
    void confirm(std::string_view text, std::string_view caption,
                 std::function<void(bool)> answer) override {
        std::lock_guard lock(mutex_);
        questions.push_back(std::string(caption) + ": " + std::string(text));
        pending = std::move(answer);
    }
    void askAdminMailAccount(std::function<void()>) override {}

    std::mutex mutex_;
    std::vector<std::string> questions;
    std::function<void(bool)> pending;
};

// Collects the messages a window receives.
class Window {
  public:
    explicit Window(const std::string& title)
        : endpoint_(LocalBusEndpoint::open(title, [this](const std::string& m) {
              std::lock_guard lock(mutex_);
              received_.push_back(m);
              arrived_.notify_all();
          })) {}
    bool opened() const { return endpoint_ != nullptr; }
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 10s, [&] { return received_.size() >= count; });
        return received_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> received_;
    std::unique_ptr<LocalBusEndpoint> endpoint_;
};

// Runs a job on the shell thread and waits for it, and for whatever it posted there.
void onShell(ShellThread& shell, std::function<void()> job) {
    ASSERT_TRUE(shell.run(std::move(job)));
    ASSERT_TRUE(shell.run([] {}));
}

}  // namespace

TEST(ExitCommand, AsksOnceAtATimeAndEndsOnlyOnYes) {
    test::TempFolder runtime;
    test::ScopedEnv env("ORVANE_RUNTIME_DIR", runtime.path().string());
    Window manager(std::string(EditorLink::kWindowTitle));
    ASSERT_TRUE(manager.opened());

    WaitingOperator op;
    EditorLink link(op);
    ShellThread shell;
    int ended = 0;
    ExitCommand exit(op, shell, link, [&] { ++ended; });

    onShell(shell, [&] { exit.request(); });
    onShell(shell, [&] { exit.request(); });  // while the question is open: ignored
    ASSERT_EQ(op.questions.size(), 1u);
    EXPECT_EQ(op.questions[0], "알림: Quill Messenger 서버 프로그램을 종료합니다.");

    onShell(shell, [&] { op.pending(false); });
    EXPECT_EQ(ended, 0);

    onShell(shell, [&] { exit.request(); });  // asked again after a no
    ASSERT_EQ(op.questions.size(), 2u);
    // The operator answers from another thread, as a desktop shell's GUI thread would.
    std::thread([&] { op.pending(true); }).join();
    onShell(shell, [] {});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(manager.waitFor(1), std::vector<std::string>{"ASP_MANAGER_EXIT"});
}

TEST(EditorLink, AHostedServerReachesTheEditorOfItsOwnIdentity) {
    test::TempFolder runtime;
    test::ScopedEnv env("ORVANE_RUNTIME_DIR", runtime.path().string());
    Window plain(std::string(EditorLink::kWindowTitle));
    Window acme("조직도 편집기(acme|main)");
    ASSERT_TRUE(plain.opened() && acme.opened());

    WaitingOperator op;
    EditorLink hosted(op, db::SiteKey{"acme", "main"});
    hosted.show();
    hosted.close();
    EXPECT_EQ(acme.waitFor(2), (std::vector<std::string>{"ASP_MANAGER_SHOW", "ASP_MANAGER_EXIT"}));
    // The default server's editor keeps its plain name and got nothing before this marker.
    EditorLink(op).close();
    EXPECT_EQ(plain.waitFor(1), std::vector<std::string>{"ASP_MANAGER_EXIT"});
}

TEST(ShellThread, RunsJobsInPostedOrderAndNoneAfterStop) {
    ShellThread shell;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        shell.post([&order, i] { order.push_back(i); });
    }
    ASSERT_TRUE(shell.run([&] { order.push_back(5); }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    shell.stop();
    EXPECT_FALSE(shell.run([&] { order.push_back(6); }));
    EXPECT_EQ(order.size(), 6u);
}

}  // namespace orvane::server
