/*
 * Turns each message box into one log line and answers it yes or Ok without waiting.
 */
#include "HeadlessMessageBoxes.h"

#include <cstdio>

namespace orvane::ui {

HeadlessMessageBoxes::HeadlessMessageBoxes(LogLine log) : log_(std::move(log)) {
    if (!log_) {
        // The default sink flushes after each line so the line appears at once.
        log_ = [](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        };
    }
}

MessageBoxes::Answer HeadlessMessageBoxes::show(Kind kind, const QString& caption,
                                                const QString& text, Buttons buttons) {
    QString line = QStringLiteral("[%1] ").arg(kindName(kind));
    if (!caption.isEmpty()) {
        line += caption + QStringLiteral(": ");
    }
    // One box, one line: the texts' own line breaks become spaces.
    line += QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    log_(line);
    switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
    }
    // Reached only when buttons holds none of the listed values.
    return Answer::Ok;
}

}  // namespace orvane::ui
