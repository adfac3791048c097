/*
 * Builds the four layers a panel draws from a backdrop style: glass, mist, tint and grain. Frost
 * strength drives glass and mist through the intensity curves. Tint opacity drives tint and grain.
 * The backdrop mode decides which layers may show at all. Frost tone picks the glass appearance
 * and the mist's grey, and automatic follows the style context.
 */
#include "overlay/BackdropLayerMapping.h"

#include "model/NimbraColor.h"
#include "model/NimbraIntensity.h"

namespace nimbra {
namespace {

GlassMaterial materialFor(GlassDepth depth) {
  switch (depth) {
    case GlassDepth::soft:
      return GlassMaterial::underWindowBackground;
    case GlassDepth::frosted:
      return GlassMaterial::popover;
    case GlassDepth::dense:
      return GlassMaterial::hudWindow;
  }
  // Reached only for a value outside the enum, which gets the densest material.
  return GlassMaterial::hudWindow;
}

std::optional<AppearanceName> glassAppearance(FrostTone tone, const StyleContext& context) {
  switch (tone) {
    case FrostTone::light:
      return AppearanceName::aqua;
    case FrostTone::dark:
      return AppearanceName::darkAqua;
    case FrostTone::automatic:
      return glassAppearanceForAutomatic(context);
  }
  return std::nullopt;
}

double mistWhite(FrostTone tone, const StyleContext& context) {
  const bool dark =
      tone == FrostTone::dark || (tone == FrostTone::automatic && isDarkContext(context));
  return dark ? kDarkMistWhite : kLightMistWhite;
}

}  // namespace

BackdropLayers backdropLayers(const BackdropConfiguration& config, const StyleContext& context,
                              const PanelCapabilities& capabilities) {
  const double f = NimbraIntensity::clamped(config.frostStrength());
  const double t = NimbraIntensity::clamped(config.tintOpacity());
  const bool frost = usesFrost(config.mode());
  const bool tint = usesTint(config.mode());
  const bool color = config.mode() == BackdropMode::color;

  BackdropLayers layers;
  layers.source = capabilities.translucent ? BackdropSource::live : BackdropSource::snapshot;

  layers.glass.appearance = glassAppearance(config.frostTone(), context);
  layers.glass.material = materialFor(config.glassDepth());
  layers.glass.hidden = !frost || f <= 0;
  // The alpha is set even when the layer is hidden, so each field always has a value.
  layers.glass.alpha = frost ? NimbraIntensity::blurOpacity(f) : 0;

  const double white = mistWhite(config.frostTone(), context);
  layers.mist.hidden = !frost || f <= 0;
  // Example: f = 0.5 gives a mist alpha of 0.5·0.5·(3−1) = 0.5, and the glass alpha above is
  // min(1.8·0.5, 1) = 0.9.
  layers.mist.color = RgbColor{white, white, white, frost ? NimbraIntensity::fogOpacity(f) : 0};

  // An unreadable hex falls back to the default tint inside nimbraColor.
  RgbColor tintColor = NimbraColor::nimbraColor(config.tintHex());
  tintColor.alpha = tint ? t : 0;
  layers.tint.hidden = !tint || t <= 0;
  layers.tint.color = tintColor;

  // Grain shows only in color mode with some tint. For example, t = 0.4 gives a grain alpha of
  // 0.95·0.4 = 0.38.
  layers.grain.hidden = !(color && t > 0);
  layers.grain.alpha = color ? kGrainShare * t : 0;

  return layers;
}

}  // namespace nimbra
