#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <optional>
#include <span>
#include <string_view>

class QPainter;

namespace nimbra::ui {

// The symbols the views name (by the names the model and the views use,
// e.g. "info.circle") drawn as glyphs of the Material Icons font. Each entry
// also keeps the font's own name of its glyph, so a test can check the
// codepoint against what the font draws for that name.
struct SymbolEntry {
  std::string_view name;
  std::string_view materialName;
  char16_t codepoint;
};

// Every symbol the interface uses.
std::span<const SymbolEntry> symbolTable();

// The glyph of a symbol, or nothing for a name the table does not hold.
std::optional<char16_t> symbolGlyph(std::string_view name);

// The Material Icons family, loaded on first use; empty when the font file
// is missing.
QString symbolFamily();

// The icon font at `points` (its glyphs fill an em square of that size).
QFont symbolFont(double points);
// The symbol as text in symbolFont(), for labels; empty when unknown.
QString symbolText(std::string_view name);

// Draws the symbol centred in `rect`. An unknown name or a missing font
// draws nothing and is reported once on stderr.
void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color,
                 double points);
// The symbol as an icon of `px` × `px` (a null icon when it cannot be drawn).
QIcon symbolIcon(std::string_view name, const QColor& color, int px);

}  // namespace nimbra::ui
