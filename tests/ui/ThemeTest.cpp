/*
 * Tests the theme helpers: the symbol table and icon font, UI font sizes and tracking, artwork
 * loaded from a resource folder, and painting of the glass card and liquid surface. Most checks
 * paint into a transparent image from blank() and count pixels with non-zero alpha using
 * inkedPixels(), so "draws nothing" means zero inked pixels. The symbol tests need the icon font
 * installed. The artwork tests read the test resources folder named by NIMBRA_TEST_RESOURCES.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <set>
#include <string>

#include "model/NimbraAppearanceMode.h"
#include "model/NimbraPreset.h"
#include "ui/theme/Artwork.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/theme/GlassPainter.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

QImage blank(int side) {
  // Premultiplied ARGB filled with transparent, so every pixel starts at alpha 0.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

int inkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Any alpha above zero counts, so faint antialiased edges are inked too.
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return count;
}

// What the icon font draws for `text` (a codepoint, or a glyph's name that
// the font turns into its glyph by ligature).
QImage drawnByFont(const QString& text) {
  QImage image = blank(64);
  QPainter painter(&image);
  painter.setFont(symbolFont(48));
  painter.setPen(Qt::black);
  // With the baseline at y 52 in a 64-pixel image, a 48-pixel glyph fits. Drawing by codepoint and
  // by name at the same spot lets the two images be compared pixel for pixel.
  painter.drawText(QPointF(4, 52), text);
  return image;
}

// --- Symbols ---------------------------------------------------------------

TEST(SymbolTable, EveryCodepointIsTheGlyphTheFontNamesSo) {
  ASSERT_FALSE(symbolFamily().isEmpty()) << "the Material Icons font is not installed";
  // QRawFont reports whether the font actually holds a glyph for a codepoint.
  const QRawFont raw = QRawFont::fromFont(symbolFont(48));
  for (const SymbolEntry& e : symbolTable()) {
    SCOPED_TRACE(std::string(e.name));
    EXPECT_TRUE(raw.supportsCharacter(QChar(e.codepoint)));
    const QImage byCodepoint = drawnByFont(QString(QChar(e.codepoint)));
    const QImage byName =
        drawnByFont(QString::fromLatin1(e.materialName.data(), qsizetype(e.materialName.size())));
    // More than 40 inked pixels rules out a blank or empty glyph.
    EXPECT_GT(inkedPixels(byCodepoint), 40);
    // Equal images mean the font's ligature for the name yields the same glyph as the codepoint.
    EXPECT_EQ(byCodepoint, byName);
  }
}

TEST(SymbolTable, NamesAndGlyphsAreUniqueAndCoverTheModelsSymbols) {
  std::set<std::string_view> names;
  std::set<char16_t> glyphs;
  for (const SymbolEntry& e : symbolTable()) {
    // set::insert puts false in second for a duplicate, so a repeated name or codepoint fails here
    // with the entry's name.
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_TRUE(glyphs.insert(e.codepoint).second) << e.name;
  }
  // Every preset and appearance mode in the model must map to a symbol that the table has.
  for (const auto& c : EnumTraits<NimbraPreset>::cases) {
    EXPECT_TRUE(symbolGlyph(symbol(c.value))) << symbol(c.value);
  }
  for (const auto& c : EnumTraits<NimbraAppearanceMode>::cases) {
    EXPECT_TRUE(symbolGlyph(appearanceModeSymbol(c.value))) << appearanceModeSymbol(c.value);
  }
}

TEST(SymbolTable, KnownSymbolPaintsAndUnknownOneDrawsNothing) {
  QImage known = blank(32);
  QImage unknown = blank(32);
  {
    // The painters live in a scope so they have ended before the images are read.
    QPainter a(&known);
    paintSymbol(a, QRectF(0, 0, 32, 32), "gearshape", Qt::black, 24);
    QPainter b(&unknown);
    paintSymbol(b, QRectF(0, 0, 32, 32), "no.such.symbol", Qt::black, 24);
  }
  EXPECT_GT(inkedPixels(known), 40);
  EXPECT_EQ(inkedPixels(unknown), 0);
  EXPECT_FALSE(symbolGlyph("no.such.symbol"));
  EXPECT_TRUE(symbolText("no.such.symbol").isEmpty());
  // An unknown name gives a null icon, while a known one below gives a drawn 16-pixel pixmap.
  EXPECT_TRUE(symbolIcon("no.such.symbol", Qt::black, 16).isNull());
  const QIcon icon = symbolIcon("timer", Qt::black, 16);
  ASSERT_FALSE(icon.isNull());
  EXPECT_GT(inkedPixels(icon.pixmap(16, 16).toImage()), 10);
  // Views ask on every refresh: the same request is the same icon (a new one
  // each time fills Qt's pixmap cache), another colour or size is not.
  EXPECT_EQ(symbolIcon("timer", Qt::black, 16).cacheKey(), icon.cacheKey());
  EXPECT_NE(symbolIcon("timer", Qt::white, 16).cacheKey(), icon.cacheKey());
  EXPECT_NE(symbolIcon("timer", Qt::black, 14).cacheKey(), icon.cacheKey());
}

// --- Fonts -----------------------------------------------------------------

QFont pixelFont(int px) {
  // Same family as uiFont but sized in pixels, as the reference for the one-point-one-pixel check.
  QFont f(uiFont(12).family());
  f.setPixelSize(px);
  return f;
}

TEST(Fonts, OnePointIsOnePixel) {
  if (QFontDatabase::families().contains("Inter")) {
    EXPECT_EQ(uiFont(12).family(), "Inter");
  }
  for (const int px : {8, 10, 12, 17, 28}) {
    // For each size, the line height of the point size must equal that of the same pixel size
    // exactly.
    EXPECT_DOUBLE_EQ(QFontMetricsF(uiFont(px)).height(), QFontMetricsF(pixelFont(px)).height())
        << px;
  }
  // A fractional size lies between its whole neighbours (on a screen of one
  // device pixel per point Qt takes the nearer whole size).
  const double half = QFontMetricsF(uiFont(10.5)).height();
  EXPECT_GE(half, QFontMetricsF(pixelFont(10)).height());
  EXPECT_LE(half, QFontMetricsF(pixelFont(11)).height());
  // 12.5 lands above 11 pixels whichever whole neighbour it is rounded to.
  EXPECT_GT(QFontMetricsF(uiFont(12.5)).height(), QFontMetricsF(pixelFont(11)).height());
}

TEST(Fonts, MonospacedDigitsHaveEqualWidthAndTrackingSpreadsLetters) {
  const QFont mono = uiFont(17, QFont::Medium, FontDesign::monospaced);
  // The monospaced design gives a fixed-pitch font, so "1111" and "8888" take the same width.
  EXPECT_TRUE(QFontInfo(mono).fixedPitch());
  const QFontMetricsF m(mono);
  EXPECT_DOUBLE_EQ(m.horizontalAdvance("1111"), m.horizontalAdvance("8888"));
  // At this size, the rounded design uses the same family as the plain font.
  EXPECT_EQ(uiFont(10, QFont::DemiBold, FontDesign::rounded).family(), uiFont(10).family());

  const QFont plain = uiFont(10);
  const double spread = QFontMetricsF(withTracking(plain, 1.6)).horizontalAdvance("ABCD") -
                        QFontMetricsF(plain).horizontalAdvance("ABCD");
  // Tracking of 1.6 adds about 1.6 pixels per letter, so 4 letters widen by about 6.4, within half
  // a pixel.
  EXPECT_NEAR(spread, 4 * 1.6, 0.5);
}

// --- Artwork ---------------------------------------------------------------

const ArtworkDirectory kResources{std::filesystem::path(NIMBRA_TEST_RESOURCES)};

TEST(Artwork, MissingOrBrokenFilesGiveEmptyImages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A truncated SVG under the brand's name checks that a file that cannot be parsed gives an empty
  // image.
  QFile broken(dir.filePath("NimbraBrand.svg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<svg this is not");
  broken.close();
  const ArtworkDirectory temp{std::filesystem::path(dir.path().toStdString())};
  // With no resource folder at all, the brand image is null.
  EXPECT_TRUE(artworkImage(std::nullopt, "NimbraBrand", QSize(32, 32)).isNull());
  EXPECT_TRUE(artworkImage(temp, "NimbraBrand", QSize(32, 32)).isNull());
  // The menu bar art, the sand grain and the tray art are absent from the temporary folder, which
  // covers missing files.
  EXPECT_TRUE(artworkImage(temp, "NimbraMenuBar", QSize(19, 19)).isNull());
  EXPECT_TRUE(artworkBitmap(temp, "NimbraSandGrain").isNull());
  EXPECT_TRUE(trayIcon(temp, true).isNull());
  QImage canvas = blank(40);
  {
    QPainter p(&canvas);
    // Painting the brand from a broken file must leave the canvas untouched.
    paintBrand(p, QRectF(0, 0, 40, 40), temp);
  }
  EXPECT_EQ(inkedPixels(canvas), 0);
}

// The tray marks are monochrome: white for dark trays, black for light ones.
TEST(Artwork, TrayMarksAreWhiteForDarkTraysAndBlackForLightOnes) {
  for (const bool dark : {true, false}) {
    const QImage mark = trayIcon(kResources, dark).pixmap(19, 19).toImage();
    ASSERT_FALSE(mark.isNull());
    int opaque = 0;
    for (int y = 0; y < mark.height(); ++y) {
      for (int x = 0; x < mark.width(); ++x) {
        const QColor c = mark.pixelColor(x, y);
        // Pixels under alpha 250 are antialiased edges and are skipped. Only near-opaque ones must
        // be pure white or pure black.
        if (c.alpha() < 250) continue;
        ++opaque;
        EXPECT_EQ(c.lightness(), dark ? 255 : 0);
      }
    }
    EXPECT_GT(opaque, 30);
    EXPECT_LT(opaque, 19 * 19 / 2);  // a mark on a clear ground
  }
  // The brand must cover more than half of its 35×35 area, which is more than 612 of 1225 pixels.
  EXPECT_GT(inkedPixels(artworkImage(kResources, "NimbraBrand", QSize(35, 35))), 35 * 35 / 2);
  EXPECT_FALSE(artworkBitmap(kResources, "NimbraSandGrain").isNull());
}

// --- Glass ------------------------------------------------------------------

TEST(GlassCard, PadsItsContentAndRoundsByTheCardRadius) {
  QWidget column;
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* card = new GlassCard(&column);
  auto* content = new QWidget;
  content->setFixedHeight(30);
  // setContent installs the layout that the content is then added to through card->layout().
  card->setContent(new QVBoxLayout);
  card->layout()->addWidget(content);
  layout->addWidget(card);
  layout->addStretch();
  column.resize(300, 200);
  column.show();
  QApplication::processEvents();
  // The default padding is 16 per side. A 30-pixel content sits at (16,16) and is 300−32=268 wide,
  // which makes the card 62 tall.
  EXPECT_EQ(card->cornerRadius(), 17);
  EXPECT_EQ(card->width(), 300);
  EXPECT_EQ(content->geometry(), QRect(16, 16, 300 - 32, 30));
  EXPECT_EQ(card->sizeHint().height(), 30 + 32);

  // The second constructor argument sets the padding on all four sides.
  GlassCard tight(nullptr, 6);
  EXPECT_EQ(tight.contentsMargins(), QMargins(6, 6, 6, 6));
}

QImage surfaceImage(const LiquidSurfaceParams& params) {
  QImage image = blank(80);
  QPainter p(&image);
  // The surface fills a 60×60 rectangle inset by 10 on each side of the 80-pixel image.
  paintLiquidSurfaceBack(p, QRectF(10, 10, 60, 60), params);
  return image;
}

TEST(LiquidSurface, TintShowsOnlyWhereTheDesktopHasTrueGlass) {
  LiquidSurfaceParams plain;
  LiquidSurfaceParams tinted;
  tinted.tint = QColor(Qt::red);
  // Without glassEffect the tint leaves the pixels unchanged. With it, the red changes the image.
  EXPECT_EQ(surfaceImage(plain), surfaceImage(tinted));
  plain.glassEffect = tinted.glassEffect = true;
  EXPECT_NE(surfaceImage(plain), surfaceImage(tinted));
}

// A soft shadow: it darkens below the surface and fades with distance
// rather than ending in an edge.
TEST(LiquidSurface, DropShadowIsSoftAndFallsBelow) {
  QImage image = blank(120);
  const QRectF body(20, 20, 80, 60);
  {
    QPainter p(&image);
    paintDropShadow(p, body, 16, LiquidSurfaceStyle::blurDark.shadow);
  }
  // Samples column 60, the horizontal middle of the body that spans x 20 to 100.
  auto alphaAt = [&](int y) { return qAlpha(image.pixel(60, y)); };
  const int bottom = int(body.bottom());
  EXPECT_GT(alphaAt(bottom + 1), alphaAt(bottom + 6));
  EXPECT_GT(alphaAt(bottom + 6), alphaAt(bottom + 12));
  // 20 pixels below the body, the shadow has faded to nothing.
  EXPECT_EQ(alphaAt(bottom + 20), 0);
  // Moved down: more shadow below than above.
  EXPECT_GT(alphaAt(bottom + 4), qAlpha(image.pixel(60, int(body.top()) - 4)));
}

TEST(LiquidSurface, RimStaysOverContentThatReachesTheEdge) {
  QWidget host;
  host.resize(200, 120);
  auto* surface = new LiquidSurface(&host);
  surface->setGeometry(20, 20, 160, 80);
  auto* fill = new QWidget(surface);
  fill->setAutoFillBackground(true);
  QPalette red;
  red.setColor(QPalette::Window, Qt::red);
  fill->setPalette(red);
  // The red child covers the whole surface, so the rim only shows if it is drawn above the
  // children.
  fill->setGeometry(surface->rect());
  host.show();
  QApplication::processEvents();
  const QImage shot = surface->grab().toImage();
  // The top edge, a little right of the corner, carries the rim's white.
  const QColor edge = shot.pixelColor(40, 0);
  EXPECT_GT(edge.green(), 100) << edge.name().toStdString();
  // The middle keeps the child's red, so the rim touches only the edge.
  EXPECT_EQ(shot.pixelColor(80, 40), QColor(Qt::red));
}

}  // namespace
}  // namespace nimbra::ui
