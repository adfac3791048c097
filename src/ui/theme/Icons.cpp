#include "ui/theme/Icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace nimbra::ui {

namespace {

constexpr const char* kFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Chosen for the look of each symbol, not by name: a moon for the night
// preset and the dark mode, stacked layers for the studio preset, and so on.
constexpr std::array kSymbols{
    SymbolEntry{"arrow.clockwise", "refresh", 0xe5d5},
    SymbolEntry{"arrow.counterclockwise", "replay", 0xe042},
    SymbolEntry{"arrow.triangle.2.circlepath", "sync", 0xe627},
    SymbolEntry{"checkmark", "check", 0xe5ca},
    SymbolEntry{"checkmark.circle", "check_circle_outline", 0xe92d},
    SymbolEntry{"chevron.right", "chevron_right", 0xe5cc},
    SymbolEntry{"chevron.up.chevron.down", "unfold_more", 0xe5d7},
    SymbolEntry{"circle.dotted.circle", "filter_tilt_shift", 0xe3e2},
    SymbolEntry{"circle.dotted.circle.fill", "adjust", 0xe39e},
    SymbolEntry{"circle.lefthalf.filled", "contrast", 0xeb37},
    SymbolEntry{"cloud.fog", "foggy", 0xe818},
    SymbolEntry{"eye.slash", "visibility_off", 0xe8f5},
    SymbolEntry{"gearshape", "settings", 0xe8b8},
    SymbolEntry{"globe", "language", 0xe894},
    SymbolEntry{"hand.raised", "pan_tool", 0xe925},
    SymbolEntry{"info.circle", "info_outline", 0xe88f},
    SymbolEntry{"keyboard", "keyboard", 0xe312},
    SymbolEntry{"lock.fill", "lock", 0xe897},
    SymbolEntry{"macwindow.on.rectangle", "web_asset", 0xe069},
    SymbolEntry{"moon.stars", "dark_mode", 0xe51c},
    SymbolEntry{"paintpalette", "palette", 0xe40a},
    SymbolEntry{"pause.fill", "pause", 0xe034},
    SymbolEntry{"play.fill", "play_arrow", 0xe037},
    SymbolEntry{"power", "power_settings_new", 0xe8ac},
    SymbolEntry{"slider.horizontal.3", "tune", 0xe429},
    SymbolEntry{"square.3.layers.3d", "filter_none", 0xe3e0},
    SymbolEntry{"square.stack.3d.up", "layers", 0xe53b},
    SymbolEntry{"sun.max", "light_mode", 0xe518},
    SymbolEntry{"timer", "timer", 0xe425},
};

void reportOnce(const std::string& what) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  if (reported.insert(what).second) std::fprintf(stderr, "nimbra: %s\n", what.c_str());
}

}  // namespace

std::span<const SymbolEntry> symbolTable() { return kSymbols; }

std::optional<char16_t> symbolGlyph(std::string_view name) {
  const auto* it = std::find_if(kSymbols.begin(), kSymbols.end(),
                                [name](const SymbolEntry& e) { return e.name == name; });
  if (it == kSymbols.end()) return std::nullopt;
  return it->codepoint;
}

QString symbolFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
    const QStringList families =
        id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
      reportOnce(std::string("symbol font not loaded: ") + kFontFile);
      return QString{};
    }
    return families.front();
  }();
  return family;
}

QFont symbolFont(double points) {
  QFont font(symbolFamily());
  font.setPixelSize(std::max(1, int(points + 0.5)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QString symbolText(std::string_view name) {
  const auto glyph = symbolGlyph(name);
  if (!glyph || symbolFamily().isEmpty()) {
    if (!glyph) reportOnce("unknown symbol: " + std::string(name));
    return QString{};
  }
  return QString(QChar(*glyph));
}

void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color,
                 double points) {
  const QString glyph = symbolText(name);
  if (glyph.isEmpty()) return;
  painter.save();
  painter.setFont(symbolFont(points));
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, glyph);
  painter.restore();
}

namespace {

QIcon drawSymbolIcon(std::string_view name, const QColor& color, int px) {
  QIcon icon;
  // A sharp glyph on every screen scale the desktop may use.
  for (const double scale : {1.0, 2.0}) {
    QPixmap pixmap(int(px * scale), int(px * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintSymbol(painter, QRectF(0, 0, px, px), name, color, px);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon symbolIcon(std::string_view name, const QColor& color, int px) {
  if (symbolText(name).isEmpty() || px <= 0) return QIcon{};
  // Views ask again on every refresh. A new icon each time would leave a
  // new entry in Qt's pixmap cache each time, which grows for as long as the
  // program runs; the same icon is handed out instead. A handful of symbols
  // in a handful of theme colours and sizes: the table stays small, and it
  // starts afresh should it ever grow. Never destroyed (GUI thread only), so
  // no pixmap is freed after the application object has gone.
  constexpr qsizetype kMaxIcons = 512;
  static auto* made = new QHash<QString, QIcon>;
  const QString key = QString::fromLatin1(name.data(), qsizetype(name.size())) + u'|' +
                      color.name(QColor::HexArgb) + u'|' + QString::number(px);
  if (auto it = made->constFind(key); it != made->constEnd()) return *it;
  if (made->size() >= kMaxIcons) made->clear();
  const QIcon icon = drawSymbolIcon(name, color, px);
  made->insert(key, icon);
  return icon;
}

}  // namespace nimbra::ui
