#pragma once
// The launcher's window: a 175×89 borderless box filled by the launcher's picture, with the
// blinking status line (red on amber) and the progress bar (0 to 60). It can be dragged by any
// point; Enter and Escape do not close it; its menu (the context menu, standing in for the
// system menu a borderless window lacks here) holds the about item. Its timers and the
// download thread drive a SetupFlow; message boxes go through the MessageBoxes it is given.
//
// A QWidget on the GUI thread. The download thread only runs Launcher::download() and hands
// its status code to the GUI thread with a queued call; the destructor waits for it. The
// launcher and the message boxes are borrowed.

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "SetupFlow.h"
#include "SetupUi.h"

class QLabel;
class QProgressBar;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::setup {

class SetupWindow : public QWidget, public SetupUi {
    Q_OBJECT

  public:
    static constexpr int kWidth = 175;
    static constexpr int kHeight = 89;

    SetupWindow(Launcher& launcher, ui::MessageBoxes& boxes, QWidget* parent = nullptr);
    ~SetupWindow() override;

    // Registers the server and starts downloading or restarting.
    void start();

    void status(std::string_view text) override;
    void progress(int value) override;
    void message(std::string_view text, std::string_view caption) override;

    QString statusText() const;
    int progressValue() const;
    int exitCode() const { return flow_.exitCode(); }
    static QPixmap picture();

  signals:
    // The window closed itself after its last status; exitCode() says how it went.
    void finished();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void applyStatus(int code);
    void closeAfterStatus();

    Launcher& launcher_;
    ui::MessageBoxes& boxes_;
    SetupFlow flow_;
    QLabel* status_;     // owned by the widget tree
    QProgressBar* bar_;  // owned by the widget tree
    QTimer blink_;
    QTimer tick_;
    QPoint dragOffset_;
    std::thread download_;  // joined by the destructor
};

}  // namespace orvane::setup
