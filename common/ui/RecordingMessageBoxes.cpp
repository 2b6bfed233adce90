/*
 * Each show() takes the next scripted reply when there is one; otherwise it answers Yes for yes/no
 * boxes and Ok for the rest. It records the request together with its answer. texts() reads that
 * record, and clear() empties both lists.
 */
#include "RecordingMessageBoxes.h"

#include <QStringList>

namespace orvane::ui {

MessageBoxes::Answer RecordingMessageBoxes::show(Kind kind, const QString& caption,
                                                 const QString& text, Buttons buttons) {
    Answer answer = Answer::Ok;
    if (!replies_.isEmpty()) {
        answer = replies_.takeFirst();
    } else if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) {
        answer = Answer::Yes;
    }
    shown_.append(Shown{kind, caption, text, buttons, answer});
    return answer;
}

QStringList RecordingMessageBoxes::texts() const {
    QStringList result;
    for (const Shown& box : shown_) {
        result.append(box.text);
    }
    return result;
}

void RecordingMessageBoxes::clear() {
    replies_.clear();
    shown_.clear();
}

}  // namespace orvane::ui
