/*
 * Gives the server a named endpoint on the local bus and runs every message and query it receives
 * on the shell thread. open builds the object first, then gives the endpoint callbacks that hold a
 * raw pointer to it: the message callback hands handle to the shell thread, and the query callback
 * runs the query function there and returns its text. handle matches the message against the bus
 * names and calls one target; takeAlarm reads the alarm text from shared memory named after the
 * title. The destructor closes the endpoint before anything else.
 */
#include "WindowMessages.h"

#include <cassert>

#include "ExitCommand.h"
#include "ShellThread.h"
#include "common/platform/LocalBus.h"
#include "common/platform/SharedText.h"
#include "server/handlers/ChartActions.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"

namespace orvane::server {

std::unique_ptr<WindowMessages> WindowMessages::open(const std::string& title, ShellThread& shell,
                                                     Targets targets, Query query) {
    // Plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<WindowMessages> window(new WindowMessages(title, shell, targets));
    // The callbacks keep this raw pointer; the destructor closes the endpoint first, which is what
    // lets them use it.
    WindowMessages* self = window.get();
    LocalBusEndpoint::QueryHandler answer;
    // Without a query function the handler stays empty and is passed to the endpoint as it is.
    if (query) {
        answer = [self, query = std::move(query)](const std::string& request) {
            std::string text;
            // text is captured by reference and returned after run, so the reply holds the query's
            // answer only once run has executed the lambda.
            self->shell_.run([&] {
                assert(self->shell_.onThread());
                text = query(request);
            });
            return text;
        };
    }
    window->endpoint_ = LocalBusEndpoint::open(
        title,
        [self](const std::string& message) {
            // The message is copied into the task, since the endpoint's string is only borrowed
            // for the callback.
            self->shell_.run([self, message] { self->handle(message); });
        },
        std::move(answer));
    // Opening fails when the title is taken or the runtime folder is unusable; the half-built
    // window is destroyed here.
    if (!window->endpoint_) {
        return nullptr;
    }
    return window;
}

WindowMessages::WindowMessages(std::string title, ShellThread& shell, Targets targets)
    : title_(std::move(title)), shell_(shell), targets_(targets) {}

WindowMessages::~WindowMessages() {
    // Stops the endpoint's callbacks, which hold self, before the rest of the object is torn down.
    endpoint_.reset();
}

void WindowMessages::handle(const std::string& message) {
    assert(shell_.onThread());
    if (message == bus::kAspServerExit) {
        targets_.exit.request();
    } else if (message == bus::kAspServerAllMsg) {
        // An ALLMSG work item carries no body, hence nullopt.
        targets_.server.inject(protocol::MASTER_ALLMSG, std::nullopt);
    } else if (message == bus::kAspServerStartLoading) {
        targets_.chart.startLoading();
    } else if (message == bus::kAspServerUpdateGroupMap) {
        targets_.chart.updateGroupMap();
    } else if (message == bus::kAspServerDbWriteFail) {
        targets_.chart.cancelUpdate();
    } else if (message == bus::kUmServerInfoChanged) {
        targets_.chart.serverInfoChanged();
    } else if (message == bus::kAspServerAlarmMessage) {
        takeAlarm();
    }
}

void WindowMessages::takeAlarm() {
    // The sender writes the text in the wire code page; without it nothing happens.
    if (std::optional<std::string> text = SharedText::take(title_)) {
        targets_.server.inject(protocol::ALARM_MESSAGE, std::move(*text));
    }
}

}  // namespace orvane::server
