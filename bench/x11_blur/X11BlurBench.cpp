// The software blur behind a panel without a compositor: one 1920x1080
// snapshot, in place, at the radius of each glass material (18, 26, 34) and
// at small radii that blur at full size. Reported in milliseconds per blur.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "backends/x11/BoxBlur.h"

namespace {

nimbra::x11::ArgbImage desktopLikePicture() {
  nimbra::x11::ArgbImage image(1920, 1080);
  std::uint32_t seed = 12345;
  for (auto& p : image.pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (seed >> 8);
  }
  return image;
}

void BlurFullHd(benchmark::State& state) {
  const nimbra::x11::ArgbImage source = desktopLikePicture();
  nimbra::x11::ArgbImage image = source;
  const int radius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    image.pixels = source.pixels;
    state.ResumeTiming();
    nimbra::x11::blurInPlace(image, radius);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BlurFullHd)->Arg(4)->Arg(8)->Arg(18)->Arg(26)->Arg(34)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
