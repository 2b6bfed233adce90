#pragma once
// The operator's side of the hosting manager on the desktop, as the core sees it (HostingUi):
// every call is carried over to the GUI thread and handled there by the shell's functions;
// a call made on the GUI thread itself is handled at once. Calls from other threads return
// without waiting; a call whose context object is gone by then is dropped.
//
// Safe from any thread. The context object lives on the GUI thread and outlives the calls
// that matter (the shell that owns this object).

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "hosting/supervision/HostingUi.h"

namespace orvane::hosting::window {

class QtHostingUi final : public HostingUi {
  public:
    struct Handlers {
        std::function<void(const QString&)> notify;
        std::function<void(const QString&)> message;
        std::function<void(const QString&, std::function<void(bool)>)> confirm;
        std::function<void()> showManager;
    };

    QtHostingUi(QObject* context, Handlers handlers);

    void notify(std::string_view text) override;
    void message(std::string_view text) override;
    void confirm(std::string_view text, std::function<void(bool yes)> answer) override;
    void showManager() override;

  private:
    void onGuiThread(std::function<void()> work);

    QPointer<QObject> context_;
    const Handlers handlers_;
};

}  // namespace orvane::hosting::window
