/*
 * Loads named artwork from a resources folder and turns it into images, tray icons and the painted
 * brand mark. artworkImage prefers an SVG rendered at the requested size and falls back to a PNG
 * scaled to fit, and artworkBitmap loads the PNG at its own size. The folder used by the overloads
 * without one is resolved on the first call and kept in a function-local static until
 * setArtworkDirectory replaces it. trayIcon gathers several square sizes into one icon, and
 * paintBrand renders at the painter's device pixel ratio.
 */
#include "ui/theme/Artwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <string>

#include "preferences/ResourceLocator.h"

namespace nimbra::ui {

namespace {

// The extension is appended to the whole name rather than replacing one, so a name such as "a.b"
// still looks for "a.b.svg".
QString fileOf(const std::filesystem::path& dir, std::string_view name, const char* extension) {
  return QString::fromStdString((dir / (std::string(name) + extension)).string());
}

// An empty outer optional means no folder has been chosen yet. This is distinct from a chosen
// ArtworkDirectory that is itself empty because no folder was found.
std::optional<ArtworkDirectory>& chosenDirectory() {
  static std::optional<ArtworkDirectory> chosen;
  return chosen;
}

}  // namespace

QImage artworkImage(const ArtworkDirectory& dir, std::string_view name, QSize pixels) {
  // An empty size returns a null image before the disk is touched.
  if (!dir || pixels.isEmpty()) return QImage{};
  const QString svg = fileOf(*dir, name, ".svg");
  if (QFile::exists(svg)) {
    QSvgRenderer renderer(svg);
    // An SVG that exists but fails to parse gives a null image; it does not fall back to the PNG.
    if (!renderer.isValid()) return QImage{};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixel data is uninitialised, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
  }
  // With no SVG the PNG is scaled inside `pixels` keeping its proportions, so one side may come
  // out smaller: a 40×20 PNG asked for at 24×24 becomes 24×12.
  const QImage bitmap = artworkBitmap(dir, name);
  if (bitmap.isNull()) return bitmap;
  return bitmap.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage artworkBitmap(const ArtworkDirectory& dir, std::string_view name) {
  if (!dir) return QImage{};
  return QImage(fileOf(*dir, name, ".png"));
}

ArtworkDirectory artworkDirectory() {
  // The folder is resolved only once. A failed search is stored too, so later calls return the
  // empty result without searching again.
  if (!chosenDirectory()) {
    // Without an application object the executable's folder cannot be asked for, so none is passed
    // to the search.
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    chosenDirectory() = findResourcesDirectory(
        processEnvironment(), appDir.isEmpty()
                                  ? std::nullopt
                                  : std::optional(std::filesystem::path(appDir.toStdString())));
  }
  return *chosenDirectory();
}

// Passing an empty ArtworkDirectory also counts as a choice: every later lookup gets a null image
// and no search runs.
void setArtworkDirectory(ArtworkDirectory dir) { chosenDirectory() = std::move(dir); }

QIcon trayIcon(const ArtworkDirectory& dir, bool darkTray) {
  const std::string_view name = darkTray ? "NimbraMenuBar" : "NimbraMenuBarBlack";
  QIcon icon;
  // Trays ask for 16 to 24 pixels, and twice that on dense screens.
  for (const int px : {16, 19, 22, 24, 32, 38, 48}) {
    const QImage image = artworkImage(dir, name, QSize(px, px));
    // If any one size fails, the whole icon is null rather than holding only some of the sizes.
    if (image.isNull()) return QIcon{};
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QIcon trayIcon(bool darkTray) { return trayIcon(artworkDirectory(), darkTray); }

void paintBrand(QPainter& painter, const QRectF& rect, const ArtworkDirectory& dir) {
  const double side = std::min(rect.width(), rect.height());
  // An empty or inverted rectangle draws nothing.
  if (side <= 0) return;
  // Drawn at the device's pixel density, so the mark stays sharp.
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // The image is rendered in device pixels and rounded up. For example, side 15 at ratio 1.5 gives
  // 22.5, which becomes a 23-pixel square.
  const int px = int(std::ceil(side * ratio));
  QImage image = artworkImage(dir, "NimbraBrand", QSize(px, px));
  if (image.isNull()) return;
  image.setDevicePixelRatio(ratio);
  // The square is centred in `rect`: a 100×40 rect at the origin gives a 40×40 target at x 30, y
  // 0.
  const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  // Saving and restoring keeps the smooth-transform hint from leaking into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void paintBrand(QPainter& painter, const QRectF& rect) {
  paintBrand(painter, rect, artworkDirectory());
}

}  // namespace nimbra::ui
