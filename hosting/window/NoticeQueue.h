#pragma once
// The hosting manager's notices in its self-closing popup (2.5 s each), one after another: a
// notice that comes while another is shown waits for its turn, so a walk over several servers
// shows every one of its messages and nothing blocks the window meanwhile.
//
// A QObject on the GUI thread. Owns its popup, which is also a child of the owner window (for
// its place): whichever goes first takes the popup with it.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

#include "common/ui/NoticePopup.h"

namespace orvane::hosting::window {

class NoticeQueue : public QObject {
    Q_OBJECT

  public:
    static constexpr int kDurationMs = 2500;

    // The popup is centred over `owner` (borrowed, may be null) while it is visible.
    explicit NoticeQueue(QWidget* owner = nullptr, QObject* parent = nullptr);
    ~NoticeQueue() override;

    void post(const QString& text);
    bool idle() const;
    ui::NoticePopup& popup() { return *popup_; }

  signals:
    // A notice was handed in (it shows at once or after those before it).
    void posted(const QString& text);
    // A notice has just appeared.
    void shown(const QString& text);
    // The last notice has gone and none waits.
    void drained();

  private:
    void next();

    QPointer<ui::NoticePopup> popup_;
    QStringList waiting_;
};

}  // namespace orvane::hosting::window
