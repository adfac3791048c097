#include "ui/theme/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <cmath>

namespace nimbra::ui {

namespace {

constexpr const char* kPreferredFamily = "Inter";

// Tried in order for letters the interface font lacks, before fontconfig's own
// choice: it picks DejaVu Sans for Urdu, whose letters then do not join.
constexpr const char* kScriptFamilies[] = {"Noto Sans Arabic", "Noto Sans Devanagari",
                                           "Noto Sans Bengali", "Noto Sans CJK SC"};

void setSize(QFont& font, double points) {
  // Pixel sizes are whole numbers; a fractional size goes through points,
  // which Qt converts back at 96 logical dpi (1 pt = 96/72 px). Qt draws
  // text at whole device pixels, so 10.5 shows as 11 on a plain screen and
  // exactly on a screen of two device pixels per point.
  const double whole = std::round(points);
  if (std::abs(points - whole) < 1e-6 && whole >= 1) {
    font.setPixelSize(int(whole));
  } else {
    font.setPointSizeF(points * 72.0 / 96.0);
  }
}

}  // namespace

QString standardFamily() {
  static const QString family = [] {
    if (QFontDatabase::families().contains(QString::fromLatin1(kPreferredFamily))) {
      return QString::fromLatin1(kPreferredFamily);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QFont uiFont(double points, QFont::Weight weight, FontDesign design) {
  QFont font = design == FontDesign::monospaced
                   ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                   : QFont(standardFamily());
  if (design == FontDesign::monospaced) font.setStyleHint(QFont::Monospace);
  // The family found, not an alias such as "Monospace", which a list of
  // families does not resolve.
  QStringList families{QFontInfo(font).family()};
  for (const char* family : kScriptFamilies) families << QString::fromLatin1(family);
  font.setFamilies(families);
  setSize(font, points);
  font.setWeight(weight);
  return font;
}

QFont withTracking(QFont font, double points) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, points);
  return font;
}

}  // namespace nimbra::ui
