#pragma once
// Dbmend's progress window: a small borderless box with the program's icon, one status line
// and the rows done, titled "오르반서버Dbmend". Its menu (the context menu, standing in for the
// system menu a borderless window lacks on this desktop) holds the about item. The conversion
// shows itself through this window as a DbmendUi; message boxes go through the MessageBoxes the
// window is given, so a test can answer them.
//
// A QWidget: created, used and destroyed on the GUI thread. The message boxes are borrowed.

#include <QDialog>

#include "DbmendUi.h"

class QLabel;
class QProgressBar;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::dbmend {

class DbmendWindow : public QDialog, public DbmendUi {
    Q_OBJECT

  public:
    explicit DbmendWindow(ui::MessageBoxes& boxes, QWidget* parent = nullptr);

    void open() override;
    void status(std::string_view text) override;
    void progress(std::size_t done, std::size_t total) override;
    void message(std::string_view text, std::string_view caption, Icon icon) override;
    // Keeps the window's events going for the time.
    void pause(std::chrono::milliseconds time) override;

    QString statusText() const;
    // The about box's text.
    static QString aboutText();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Escape does not stop a conversion half-way (the window still closes when it is done).
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showAbout();

    ui::MessageBoxes& boxes_;
    QLabel* status_;      // owned by the widget tree
    QProgressBar* rows_;  // owned by the widget tree
};

}  // namespace orvane::dbmend
