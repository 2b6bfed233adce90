// Writes the edit-mode indicator strip of the chart editor, "image/mail.bmp", at build time.
//
//   manager-pictures <output.bmp>

#include <QGuiApplication>
#include <cstdio>

#include "manager/chart/ChartPictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manager-pictures <output.bmp>\n");
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!orvane::manager::indicatorStrip().save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "manager-pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
