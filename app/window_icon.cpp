// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_icon.h"

#include <QCoreApplication>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <png.h>

#include <algorithm>
#include <array>

namespace app {
namespace {

// The sizes drawn at build time (app/CMakeLists.txt).
constexpr std::array kDrawnSizes = {TOCINFO_ICON_SIZES};
static_assert(std::is_sorted(kDrawnSizes.begin(), kDrawnSizes.end()));
// What the engine offers: the X window manager's property takes every offered size at once, so
// only one is, which window managers scale for their title bars and switchers. Desktops take
// the other sizes from the theme through the desktop entry.
constexpr int kOfferedSize = 48;
static_assert(std::find(kDrawnSizes.begin(), kDrawnSizes.end(), kOfferedSize) != kDrawnSizes.end());

// The smallest drawn size that fills `wanted`, or the largest there is.
int DrawnSizeFor(int wanted) {
    const auto* found = std::lower_bound(kDrawnSizes.begin(), kDrawnSizes.end(), wanted);
    return found != kDrawnSizes.end() ? *found : kDrawnSizes.back();
}

QString PictureFile(int drawnSize) {
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/" TOCINFO_ICONS_FROM_BIN "/%1x%1/apps/tocinfo.png").arg(drawnSize);
}

// Read with the PNG library itself: the toolkit's image reader first loads every image-format
// plug-in installed (and their libraries), which costs more than the picture.
QImage ReadPicture(const QString& path) {
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    const QByteArray name = QFile::encodeName(path);
    if (png_image_begin_read_from_file(&header, name.constData()) == 0) {
        return {};
    }
    const auto largest = static_cast<png_uint_32>(kDrawnSizes.back());
    if (header.width == 0 || header.height == 0 || header.width > largest ||
        header.height > largest) {
        png_image_free(&header);
        return {};
    }
    header.format = PNG_FORMAT_RGBA;
    QImage picture(static_cast<int>(header.width), static_cast<int>(header.height),
                   QImage::Format_RGBA8888);
    // One byte a component, so the row stride in components is the line's bytes.
    if (picture.isNull() ||
        png_image_finish_read(&header, nullptr, picture.bits(),
                              static_cast<png_int_32>(picture.bytesPerLine()), nullptr) == 0) {
        png_image_free(&header);
        return {};
    }
    return picture;
}

// A window's icon is shown in one mode and state only, so both are ignored.
class WindowIconEngine final : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        if (size.isEmpty()) {
            return {};
        }
        QImage picture =
            ReadPicture(PictureFile(DrawnSizeFor(std::max(size.width(), size.height()))));
        if (!picture.isNull() && picture.size() != size) {
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return QPixmap::fromImage(std::move(picture));
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        QRect placed(QPoint(), picture.size());
        placed.moveCenter(rect.center());
        painter->drawPixmap(placed, picture);
    }
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {QSize(kOfferedSize, kOfferedSize)};
    }
    bool isNull() override { return false; }
    [[nodiscard]] QIconEngine* clone() const override { return new WindowIconEngine; }
    [[nodiscard]] QString key() const override { return QStringLiteral("tocinfo"); }
};

}  // namespace

QIcon WindowIcon() {
    return QIcon(new WindowIconEngine);
}

}  // namespace app
