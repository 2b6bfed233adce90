#pragma once
// Notices in a self-closing popup, one after another, each for the owner's time (the hosting
// manager 2.5 s, the chart editor 2 s): a notice that comes while another is shown waits for
// its turn, so a walk over several servers or several mails shows every one of its messages
// and nothing blocks the window meanwhile.
//
// A QObject on the GUI thread. Owns its popup, which is also a child of the owner window (for
// its place): whichever goes first takes the popup with it.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

#include "NoticePopup.h"

namespace orvane::ui {

class NoticeQueue : public QObject {
    Q_OBJECT

  public:
    // Each notice stays durationMs. The popup is centred over `owner` (borrowed, may be null)
    // while it is visible.
    NoticeQueue(int durationMs, QWidget* owner = nullptr, QObject* parent = nullptr);
    ~NoticeQueue() override;

    void post(const QString& text);
    bool idle() const;
    NoticePopup& popup() { return *popup_; }

  signals:
    // A notice was handed in (it shows at once or after those before it).
    void posted(const QString& text);
    // A notice has just appeared.
    void shown(const QString& text);
    // The last notice has gone and none waits.
    void drained();

  private:
    void next();

    QPointer<NoticePopup> popup_;
    QStringList waiting_;
};

}  // namespace orvane::ui
