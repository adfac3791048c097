#pragma once

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string_view>

class QPainter;

namespace nimbra::ui {

using ArtworkDirectory = std::optional<std::filesystem::path>;

// The program's images, by name, from its resources folder: "<name>.svg"
// drawn at the size asked for, otherwise "<name>.png". A missing or broken
// file, or no folder, gives a null image; nothing here fails harder.
QImage artworkImage(const ArtworkDirectory& dir, std::string_view name, QSize pixels);
// A bitmap image at its own size ("NimbraSandGrain").
QImage artworkBitmap(const ArtworkDirectory& dir, std::string_view name);

// The folder the calls without one use: what setArtworkDirectory() gave,
// otherwise the resources folder found as the program finds it (environment,
// next to the executable, the source tree).
ArtworkDirectory artworkDirectory();
void setArtworkDirectory(ArtworkDirectory dir);

// The tray's icon. "NimbraMenuBar" is drawn in white, for dark trays;
// "NimbraMenuBarBlack" in black, for light ones. Both are 19 × 19 marks on a
// clear ground; the icon holds them at the sizes trays ask for.
QIcon trayIcon(const ArtworkDirectory& dir, bool darkTray);
QIcon trayIcon(bool darkTray);

// The brand mark, as large as fits in `rect` keeping its square shape,
// centred; nothing when the artwork is missing.
void paintBrand(QPainter& painter, const QRectF& rect, const ArtworkDirectory& dir);
void paintBrand(QPainter& painter, const QRectF& rect);

}  // namespace nimbra::ui
