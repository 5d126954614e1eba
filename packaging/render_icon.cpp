// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: draws the project's SVG icon into PNG files of the given sizes, so that the
// window shows it without loading the SVG library at every start.
//   render_icon ICON.svg OUTPUT_DIR SIZE...   (writes OUTPUT_DIR/tocinfo-SIZE.png)
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <charconv>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: render_icon ICON.svg OUTPUT_DIR SIZE...\n";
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
        const QString path =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/tocinfo-%1.png").arg(size);
        if (!picture.save(path, "PNG")) {
            std::cerr << "render_icon: cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
