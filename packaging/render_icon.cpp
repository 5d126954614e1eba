// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: draws the project's SVG icon into PNG files of the given sizes, laid out as
// an icon theme holds them, so that the window and the desktop show it without the SVG library.
//   render_icon ICON.svg THEME_DIR SIZE...   (writes THEME_DIR/SIZExSIZE/apps/tocinfo.png)
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: render_icon ICON.svg THEME_DIR SIZE...\n";
        return 2;
    }
    QSvgRenderer icon(QString::fromLocal8Bit(argv[1]));
    if (!icon.isValid()) {
        std::cerr << "render_icon: " << argv[1] << " is not a valid SVG file\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        const char* end = argv[i] + std::strlen(argv[i]);
        if (std::from_chars(argv[i], end, size).ptr != end || size <= 0 || size > 1024) {
            std::cerr << "render_icon: " << argv[i] << " is not a size\n";
            return 2;
        }
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        icon.render(&painter);
        painter.end();
        const QString folder =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1/apps").arg(size);
        const QString path = folder + QStringLiteral("/tocinfo.png");
        if (!QDir().mkpath(folder) || !picture.save(path, "PNG")) {
            std::cerr << "render_icon: cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
