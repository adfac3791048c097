#pragma once

// The one place where a panel's layers become pixels, for every backend that
// draws its panels itself (X11 with cairo, Wayland into shared memory).
//
// Implements:
// - layerTile(): the stack of the glass tone (GlassLook.h), the mist and the
//   tint (flat translucent fills, bottom to top) with the sand grain on top
//   at the grain's alpha, composed once over transparency into one tile of
//   the grain's size. A panel is that tile repeated from its top-left corner:
//   since every layer but the grain is flat, the stack is the same in every
//   grain period. Without a grain (hidden, zero alpha or no texture) the tile
//   is one pixel. Hidden layers and non-finite strengths are skipped.
// - faded(): a tile at a fraction of its opacity (every premultiplied
//   channel scaled), for panels that fade by repainting.
// - loadGrain(): the sand grain texture from a PNG file, premultiplied.
// - fillFromTile(): a rectangle of a pixel buffer filled with the tile,
//   aligned to the buffer's top-left corner.
// Composing the stack first and laying it over whatever lies beneath (a
// blurred still picture, or the live desktop) in one step gives the same
// picture as laying each layer in turn: "over" is associative.
//
// Not implemented:
// - Colour management: channels are mixed as stored (sRGB values).

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/BackdropLayers.h"
#include "backends/pixels/ArgbImage.h"
#include "backends/pixels/PixelRect.h"

namespace nimbra::pixels {

// The layers composed into one tile. `grain` may be null or empty.
ArgbImage layerTile(const BackdropLayers& layers, const ArgbImage* grain);

// `tile` with its opacity scaled by `opacity` (clamped to 0..1).
ArgbImage faded(const ArgbImage& tile, double opacity);

// The texture, or none when the file cannot be read as a PNG.
std::optional<ArgbImage> loadGrain(const std::filesystem::path& png);

// Fills `area` of a buffer of `strideWords` pixels per row with the tile,
// the tile's origin at the buffer's (0, 0). The area must lie inside the
// buffer; an empty tile leaves the area transparent.
void fillFromTile(std::uint32_t* buffer, int strideWords, const PixelRect& area,
                  const ArgbImage& tile);

}  // namespace nimbra::pixels
