#pragma once
// Message boxes behind an interface, so that the programs' logic asks its questions the same
// way on the desktop (QtMessageBoxes), headless (HeadlessMessageBoxes) and in tests
// (RecordingMessageBoxes). Captions and texts are the caller's, UTF-8 QStrings.
//
// Called on the GUI thread (the thread that owns the application object).

#include <QString>

namespace orvane::ui {

class MessageBoxes {
  public:
    // The icon of the box.
    enum class Kind { Information, Question, Warning, Error };
    // The buttons offered.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    // The button chosen. A box closed without a choice answers Cancel, or No when there is no
    // Cancel button, or Ok for a box with only Ok.
    enum class Answer { Ok, Cancel, Yes, No };

    MessageBoxes() = default;
    virtual ~MessageBoxes() = default;
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    // Shows one box and returns when it has been answered.
    virtual Answer show(Kind kind, const QString& caption, const QString& text,
                        Buttons buttons) = 0;

    void information(const QString& caption, const QString& text);
    void warning(const QString& caption, const QString& text);
    void error(const QString& caption, const QString& text);
    Answer question(const QString& caption, const QString& text, Buttons buttons = Buttons::YesNo);
};

// "information", "question", "warning", "error": for log lines and test output.
QString kindName(MessageBoxes::Kind kind);

}  // namespace orvane::ui
