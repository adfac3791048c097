#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "model/RgbColor.h"
#include "preferences/NimbraTheme.h"
#include "preferences/ThemePalette.h"

namespace nimbra::ui {

class ModelBinding;

inline QColor toQColor(const RgbColor& c) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The colours one view tree draws with, decided once per update by the light
// rule: the user's mode, or the desktop's look when the mode is automatic.
// Theme colours take their light or dark value by the same flag, since every
// view of the program draws in the look of its tree.
struct ViewStyle {
  bool light = true;
  NimbraPalette palette = kNimbraLightStyle;

  static ViewStyle of(bool light);
  static ViewStyle of(ModelBinding& binding);

  QColor background() const { return toQColor(palette.background); }
  QColor surface() const { return toQColor(palette.surface); }
  QColor softSurface() const { return toQColor(palette.softSurface); }
  QColor primary() const { return toQColor(palette.primary); }
  QColor secondary() const { return toQColor(palette.secondary); }
  QColor accent() const { return toQColor(palette.accent); }
  QColor selected() const { return toQColor(palette.selected); }
  QColor stroke() const { return toQColor(palette.stroke); }
  QColor shadow() const { return toQColor(palette.shadow); }

  QColor theme(const AdaptiveColor& pair) const { return toQColor(light ? pair.light : pair.dark); }
  QColor ink() const { return theme(NimbraTheme::ink); }
  QColor subInk() const { return theme(NimbraTheme::subInk); }
  QColor bronze() const { return theme(NimbraTheme::bronze); }
  // The dark accent of switches, sliders and the selected swatch.
  QColor accentDark() const { return bronze(); }
  QColor border() const { return theme(NimbraTheme::border); }
  QColor controlTint() const { return theme(NimbraTheme::controlTint); }
  QColor controlText() const { return theme(NimbraTheme::controlText); }
};

// Texts in the user's language: a key looked up, or a format filled with one
// value. Names of windows, applications and languages are data, never looked
// up: see dataText.
QString text(ModelBinding& binding, const std::string& key);
QString formatted(ModelBinding& binding, const std::string& key, std::string_view argument);

// A name another program chose (a window's title, an application's name) as
// a label shows it: without control characters, invalid UTF-8 replaced.
QString dataText(std::string_view name);

// The reading direction of the user's language, for a view tree and for the
// menus it opens, which are windows of their own and do not inherit it.
Qt::LayoutDirection readingDirection(ModelBinding& binding);

}  // namespace nimbra::ui
