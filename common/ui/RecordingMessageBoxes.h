#pragma once
// The test double of MessageBoxes: records every box shown and answers with the replies a test
// scripted beforehand, in order. With no scripted reply left it answers like
// HeadlessMessageBoxes (yes, or Ok). Not thread-safe: the GUI thread only, like the real ones.

#include <QList>
#include <QString>

#include "MessageBoxes.h"

namespace orvane::ui {

class RecordingMessageBoxes : public MessageBoxes {
  public:
    struct Shown {
        Kind kind;
        QString caption;
        QString text;
        Buttons buttons;
        Answer answer;
    };

    Answer show(Kind kind, const QString& caption, const QString& text, Buttons buttons) override;

    // The next box answers `answer`; several calls queue several replies.
    void reply(Answer answer) { replies_.append(answer); }

    const QList<Shown>& shown() const { return shown_; }
    // The texts of the boxes shown, in order.
    QStringList texts() const;
    // Scripted replies not yet used.
    qsizetype pendingReplies() const { return replies_.size(); }
    void clear();

  private:
    QList<Answer> replies_;
    QList<Shown> shown_;
};

}  // namespace orvane::ui
