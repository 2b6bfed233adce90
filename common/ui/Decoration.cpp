#include "Decoration.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvane::ui {
namespace {

QString rgb(const QColor& colour) {
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

}  // namespace

void Decoration::apply(QApplication& app) {
    const QString family = koreanFontFamily();
    if (!family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamily(family);
        QApplication::setFont(font);
    }
    app.setStyleSheet(styleSheet());
    installKoreanTranslation(app);
}

bool Decoration::installKoreanTranslation(QApplication& app) {
    // The windows speak Korean; so do the buttons Qt itself labels (확인, 취소, 예, 아니요).
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString Decoration::koreanFontFamily() {
    static const char* const kPreferred[] = {"NanumGothic",  "NanumBarunGothic", "Noto Sans CJK KR",
                                             "Noto Sans KR", "UnDotum",          "Baekmuk Gulim"};
    const QStringList installed = QFontDatabase::families();
    for (const char* name : kPreferred) {
        const QString family = QString::fromLatin1(name);
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    // Any other family that can write Korean.
    const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
    return korean.isEmpty() ? QString() : korean.first();
}

QString Decoration::styleSheet() {
    // Buttons: flat at rest; a raised frame (light top-left, shadow bottom-right) under the mouse;
    // sunk, with the content one pixel down and right, while pressed.
    // Menus: the highlighted item is a one-pixel dark-blue frame filled with light blue, its text
    // staying dark (white on that light blue is hard to read); the separator is an etched line that
    // starts 25 pixels from the left.
    return QStringLiteral(R"(
QPushButton {
    background-color: %1;
    color: palette(button-text);
    border: 1px solid transparent;
    padding: 4px 12px 4px 12px;
    min-height: 18px;
}
QPushButton:hover {
    border-style: solid;
    border-color: palette(light) palette(shadow) palette(shadow) palette(light);
}
QPushButton:pressed {
    border-style: solid;
    border-color: palette(shadow) palette(light) palette(light) palette(shadow);
    padding: 5px 11px 3px 13px;
}
QPushButton:disabled {
    color: palette(mid);
}
QMenu {
    background-color: palette(window);
    border: 1px solid palette(mid);
    padding: 2px;
}
QMenu::item {
    padding: 4px 24px 4px 28px;
    border: 1px solid transparent;
    color: palette(window-text);
}
QMenu::item:selected {
    border: 1px solid %2;
    background-color: %3;
    color: palette(window-text);
}
QMenu::item:disabled {
    color: palette(mid);
}
QMenu::icon {
    padding-left: 4px;
}
QMenu::separator {
    height: 1px;
    margin: 3px 2px 3px 25px;
    border-top: 1px solid palette(mid);
    border-bottom: 1px solid palette(light);
}
)")
        .arg(rgb(buttonFace()), rgb(menuHighlightBorder()), rgb(menuHighlightFill()));
}

}  // namespace orvane::ui
