/*
 * Convenience calls that fix the kind and button set and forward to the one virtual show(), so an
 * implementation only has to provide show(). kindName turns a kind into its lower-case word.
 */
#include "MessageBoxes.h"

namespace orvane::ui {

void MessageBoxes::information(const QString& caption, const QString& text) {
    show(Kind::Information, caption, text, Buttons::Ok);
}

void MessageBoxes::warning(const QString& caption, const QString& text) {
    show(Kind::Warning, caption, text, Buttons::Ok);
}

void MessageBoxes::error(const QString& caption, const QString& text) {
    show(Kind::Error, caption, text, Buttons::Ok);
}

MessageBoxes::Answer MessageBoxes::question(const QString& caption, const QString& text,
                                            Buttons buttons) {
    // Only question() returns the answer. information, warning and error drop it, because their
    // box offers only Ok.
    return show(Kind::Question, caption, text, buttons);
}

QString kindName(MessageBoxes::Kind kind) {
    switch (kind) {
        case MessageBoxes::Kind::Information:
            return QStringLiteral("information");
        case MessageBoxes::Kind::Question:
            return QStringLiteral("question");
        case MessageBoxes::Kind::Warning:
            return QStringLiteral("warning");
        case MessageBoxes::Kind::Error:
            return QStringLiteral("error");
    }
    // Reached only for a value outside the four enumerators; the caller then gets an empty string.
    return {};
}

}  // namespace orvane::ui
