/*
 * Shows a MessageBoxes request as a modal QMessageBox. The kind and button set are mapped to Qt's
 * icon and standard buttons, and the box is placed in front of the opener window. The button Qt
 * returns is mapped back to an Answer; when that button is not a known one, the answer falls back
 * according to the button set.
 */
#include "QtMessageBoxes.h"

#include <QMessageBox>

#include "DialogPlacement.h"

namespace orvane::ui {
namespace {

QMessageBox::Icon iconFor(MessageBoxes::Kind kind) {
    switch (kind) {
        case MessageBoxes::Kind::Information:
            return QMessageBox::Information;
        case MessageBoxes::Kind::Question:
            return QMessageBox::Question;
        case MessageBoxes::Kind::Warning:
            return QMessageBox::Warning;
        case MessageBoxes::Kind::Error:
            return QMessageBox::Critical;
    }
    // Only for a kind outside the enumerators; the box then shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsFor(MessageBoxes::Buttons buttons) {
    switch (buttons) {
        case MessageBoxes::Buttons::Ok:
            return QMessageBox::Ok;
        case MessageBoxes::Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageBoxes::Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageBoxes::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// button is the value QMessageBox::exec() returned, which for a box built from standard buttons is
// one of those StandardButton values.
MessageBoxes::Answer answerFor(int button, MessageBoxes::Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return MessageBoxes::Answer::Ok;
        case QMessageBox::Yes:
            return MessageBoxes::Answer::Yes;
        case QMessageBox::No:
            return MessageBoxes::Answer::No;
        case QMessageBox::Cancel:
            return MessageBoxes::Answer::Cancel;
        default:
            break;
    }
    // Closed without a button (Escape on a box without an escape button).
    switch (buttons) {
        case MessageBoxes::Buttons::Ok:
            return MessageBoxes::Answer::Ok;
        case MessageBoxes::Buttons::YesNo:
            return MessageBoxes::Answer::No;
        default:
            return MessageBoxes::Answer::Cancel;
    }
}

}  // namespace

MessageBoxes::Answer QtMessageBoxes::show(Kind kind, const QString& caption, const QString& text,
                                          Buttons buttons) {
    // Owned by this call: the opener may be any window, it only has to outlive the box.
    QWidget* opener = openerWindow(parent_.data());
    // A stack object, destroyed when show() returns. exec() blocks in a local event loop until the
    // box is answered or closed.
    QMessageBox box(iconFor(kind), caption, text, buttonsFor(buttons), opener);
    placeInFrontOf(&box, opener);
    // buttons is passed again so that an unrecognised result can fall back by the box's button
    // set. For example, a YesNoCancel box answers Cancel and a YesNo box answers No.
    return answerFor(box.exec(), buttons);
}

}  // namespace orvane::ui
