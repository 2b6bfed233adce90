#pragma once
// The look shared by the suite's windows: flat push buttons that show a raised frame while the
// mouse is over them and shift their content by a pixel when pressed, menus whose highlighted
// item is a dark-blue frame filled with light blue, the grey of the dialogs' buttons, a
// default font that renders Korean, and Qt's own button texts in Korean. One call, apply(), at
// start, on the GUI thread, after the QApplication exists and before the first window is shown.

#include <QColor>
#include <QString>

class QApplication;

namespace orvane::ui {

class Decoration {
  public:
    // Sets the Korean-capable font and the style sheet on the application.
    static void apply(QApplication& app);

    // Qt's own texts (the buttons of message boxes and dialogs) in Korean, when the Qt
    // translations are installed; apply() calls it. False when they are not.
    static bool installKoreanTranslation(QApplication& app);

    // The style sheet apply() installs (for a widget that wants it on its own).
    static QString styleSheet();

    // The first installed family of the preferred Korean fonts ("NanumGothic" first); empty when
    // none is installed, and the application keeps its font.
    static QString koreanFontFamily();

    // Colours the windows share.
    static QColor buttonFace() { return {210, 210, 210}; }
    static QColor menuHighlightBorder() { return {8, 32, 107}; }
    static QColor menuHighlightFill() { return {181, 190, 214}; }
    // The chart tree: its background, the background of item texts, and the member ID colour.
    static QColor treeBackground() { return {255, 255, 234}; }
    static QColor treeTextBackground() { return {255, 254, 228}; }
    static QColor memberIdText() { return {134, 7, 0}; }
};

}  // namespace orvane::ui
