/*
 * Tests the desktop preview card in two parts. The first is previewLayers, which maps appearance,
 * style, frost strength and dim opacity to a blur radius and optional fog, tint and grain
 * opacities. The second is a live DesktopPreview whose rendered picture follows the controller's
 * settings. In the light appearance the function returns empty layers and the picture stays the
 * same whatever the settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <set>

#include "UiFixture.h"
#include "model/NimbraIntensity.h"
#include "ui/panel/DesktopPreview.h"
#include "ui/panel/NimbraMark.h"

namespace nimbra::ui {
namespace {

// One expectation row. A nullopt layer means that layer is not drawn at all.
struct LayerCase {
  const char* what;
  bool light;
  BackdropMode mode;
  double frost, dim;
  PreviewLayers expected;
};

// Presence must match before values are compared. A failed ASSERT returns only from this helper,
// so the caller still checks the remaining layers.
void expectLayer(const char* name, std::optional<double> got, std::optional<double> expected) {
  SCOPED_TRACE(name);
  ASSERT_EQ(got.has_value(), expected.has_value());
  if (got) {
    EXPECT_NEAR(*got, *expected, 1e-9);
  }
}

TEST(PreviewLayers, FollowTheStyleStrengthAndTint) {
  // Hybrid fog at strength 0.5 is fogOpacity(0.5) scaled by 0.85.
  const double fogHalf = NimbraIntensity::fogOpacity(0.5) * 0.85;
  // Frost style draws no tint, and its fog comes from strength alone, since dim 0.4 still gives
  // fog 0 at strength 0. In colour style dim becomes the tint's opacity, and grain appears only
  // with some dim (0.36 at dim 0.5). Full blur is 13.
  const LayerCase cases[] = {
      {"frosted, strength 0: no blur, clear fog",
       false,
       BackdropMode::frost,
       0,
       0.4,
       {0, 0.0, std::nullopt, std::nullopt}},
      {"frosted, strength 1: full blur and fog",
       false,
       BackdropMode::frost,
       1,
       0.4,
       {13, 0.85, std::nullopt, std::nullopt}},
      {"colour, no dim: a clear tint, no grain",
       false,
       BackdropMode::color,
       1,
       0,
       {0, std::nullopt, 0.0, std::nullopt}},
      {"colour, dimmed: tint and grain",
       false,
       BackdropMode::color,
       1,
       0.5,
       {0, std::nullopt, 0.5, 0.36}},
      {"hybrid: blur, fog and tint, no grain",
       false,
       BackdropMode::hybrid,
       0.5,
       0.3,
       {13 * NimbraIntensity::blurOpacity(0.5), fogHalf, 0.3, std::nullopt}},
      {"light: fixed picture", true, BackdropMode::hybrid, 1, 0.8, {}},
      {"light colour: fixed picture", true, BackdropMode::color, 0.2, 0.5, {}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PreviewLayers got = previewLayers(c.light, c.mode, c.frost, c.dim);
    EXPECT_DOUBLE_EQ(got.blurRadius, c.expected.blurRadius);
    expectLayer("fog", got.fog, c.expected.fog);
    expectLayer("tint", got.tint, c.expected.tint);
    expectLayer("grain", got.grain, c.expected.grain);
  }
}

class DesktopPreviewTest : public UiFixture {
 protected:
  // Sized 352 wide and shown, then given a turn so the first picture already reflects the
  // settings.
  DesktopPreviewTest() : preview(*binding) {
    preview.resize(352, DesktopPreview::kHeight);
    preview.show();
    nextTurn();
  }
  // Appearance goes through the binding, the style and strengths through the controller; one turn
  // then lets both reach the preview.
  void setLook(NimbraAppearanceMode mode, BackdropMode style, double frost, double dim) {
    binding->setAppearanceMode(mode);
    core().setBackdropMode(style);
    core().setFrostStrength(frost);
    core().setDimOpacity(dim);
    nextTurn();
  }
  QImage picture() { return preview.grab().toImage(); }

  DesktopPreview preview;
};

TEST_F(DesktopPreviewTest, IsTheDescribedCard) {
  // The card's fixed height is 156, and the mark is 35 × 35.
  EXPECT_EQ(preview.height(), 156);
  EXPECT_EQ(preview.accessibleName(), "Preview of the selected focus treatment");
  NimbraMark mark(*binding);
  EXPECT_EQ(mark.size(), QSize(35, 35));
  EXPECT_EQ(mark.accessibleName(), "BRISVAL NIMBRA");
}

// The model's settings reach the picture without the preview being asked.
TEST_F(DesktopPreviewTest, DarkPictureFollowsTheSettingsAndLightOneStaysFixed) {
  setLook(NimbraAppearanceMode::dark, BackdropMode::frost, 0, 0.3);
  EXPECT_FALSE(preview.lightStyle());
  EXPECT_EQ(preview.layers().blurRadius, 0);
  // A clear picture to compare against once full blur is applied.
  const QImage clear = picture();
  core().setFrostStrength(1);
  nextTurn();
  EXPECT_EQ(preview.layers().blurRadius, 13);
  EXPECT_NE(picture(), clear);

  setLook(NimbraAppearanceMode::light, BackdropMode::frost, 0, 0.3);
  EXPECT_TRUE(preview.lightStyle());
  // Light pictures ignore style, strength and dim, so both looks must grab pixel for pixel the
  // same.
  const QImage fixed = picture();
  setLook(NimbraAppearanceMode::light, BackdropMode::color, 1, 0.9);
  EXPECT_EQ(picture(), fixed);
}

// The grain shows only in the colour style with some dimming: compare a
// dimmed colour picture with the grain tile removed from the card.
TEST_F(DesktopPreviewTest, ColourStyleDrawsTheGrainAndATint) {
  setLook(NimbraAppearanceMode::dark, BackdropMode::color, 0.5, 0);
  const QImage undimmed = picture();
  core().setDimOpacity(0.6);
  nextTurn();
  ASSERT_TRUE(preview.layers().grain);
  const QImage dimmed = picture();
  EXPECT_NE(dimmed, undimmed);
  // Grain varies from pixel to pixel where a plain tint would not: a row of
  // the card's free corner shows more than one colour.
  std::set<QRgb> colours;
  // 36 samples along row 20, in the card's free corner.
  for (int x = 4; x < 40; ++x) colours.insert(dimmed.pixel(x, 20));
  EXPECT_GT(colours.size(), 3u);
}

}  // namespace
}  // namespace nimbra::ui
