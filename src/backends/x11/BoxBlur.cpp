#include "backends/x11/BoxBlur.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace nimbra::x11 {
namespace {

// Every step treats a pixel as four independent bytes, so the code never
// needs to know which byte is which channel.
constexpr int kChannels = 4;
constexpr int kPasses = 3;

using Bytes = std::vector<std::uint8_t>;

struct Plan {
  int factor;  // shrink factor of the working picture
  int radius;  // box radius in the working picture
};

// From a radius of 3 on, the picture is shrunk so that every box keeps a
// radius of about 3: enough samples for smoothness, few enough for speed.
Plan planFor(int radius) {
  const int factor = radius < 3 ? 1 : std::max(2, (radius + 1) / 3);
  return Plan{factor, std::max(1, (radius + factor / 2) / factor)};
}

int clampIndex(int i, int n) { return std::clamp(i, 0, n - 1); }

// The box average of `width` = 2r + 1 samples is a multiplication by a
// rounded 16-bit reciprocal: exact for sums of equal values while the width
// stays below 257, which the plan guarantees.
struct Divider {
  std::uint32_t reciprocal;
  explicit Divider(int r) {
    const auto width = static_cast<std::uint32_t>(2 * r + 1);
    reciprocal = ((1u << 16) + width / 2) / width;
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((sum * reciprocal + (1u << 15)) >> 16);
  }
};

// One horizontal box pass over a row of `n` pixels, border pixels repeated.
// Only the first and last r pixels need the repetition; the loop between
// them runs without a branch.
void boxRow(const std::uint8_t* in, std::uint8_t* out, int n, int r, const Divider& divide) {
  const auto at = [&](int i) { return in + clampIndex(i, n) * kChannels; };
  std::uint32_t sum[kChannels] = {};
  for (int i = -r; i <= r; ++i) {
    for (int c = 0; c < kChannels; ++c) sum[c] += at(i)[c];
  }
  const auto step = [&](int i, const std::uint8_t* add, const std::uint8_t* drop) {
    for (int c = 0; c < kChannels; ++c) {
      out[i * kChannels + c] = divide(sum[c]);
      sum[c] += add[c];
      sum[c] -= drop[c];
    }
  };
  const int leftEnd = std::min(r, n);
  const int interiorEnd = std::max(leftEnd, n - r - 1);
  int i = 0;
  for (; i < leftEnd; ++i) step(i, at(i + r + 1), at(i - r));
  for (; i < interiorEnd; ++i) step(i, in + (i + r + 1) * kChannels, in + (i - r) * kChannels);
  for (; i < n; ++i) step(i, at(i + r + 1), at(i - r));
}

// One vertical box pass, all columns at once so that memory is read row by
// row, border rows repeated.
void boxColumns(const Bytes& in, Bytes& out, int w, int h, int r, const Divider& divide) {
  const std::size_t rowLen = static_cast<std::size_t>(w) * kChannels;
  const auto row = [&](int y) { return in.data() + clampIndex(y, h) * rowLen; };
  std::vector<std::uint32_t> sum(rowLen, 0);
  for (int i = -r; i <= r; ++i) {
    const std::uint8_t* src = row(i);
    for (std::size_t k = 0; k < rowLen; ++k) sum[k] += src[k];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * rowLen;
    const std::uint8_t* add = row(y + r + 1);
    const std::uint8_t* drop = row(y - r);
    for (std::size_t k = 0; k < rowLen; ++k) {
      dst[k] = divide(sum[k]);
      sum[k] += add[k] - drop[k];
    }
  }
}

void boxBlur(Bytes& pixels, int w, int h, int r) {
  const Divider divide(r);
  const std::size_t rowLen = static_cast<std::size_t>(w) * kChannels;
  Bytes other(pixels.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int y = 0; y < h; ++y) {
      boxRow(pixels.data() + y * rowLen, other.data() + y * rowLen, w, r, divide);
    }
    boxColumns(other, pixels, w, h, r, divide);
  }
}

// Block averages over `f` x `f` pixels; blocks cut off by the right or
// bottom edge average the pixels they have.
Bytes shrink(const std::uint8_t* src, int w, int h, int f, int dw, int dh) {
  Bytes out(static_cast<std::size_t>(dw) * dh * kChannels);
  std::vector<std::uint32_t> acc(static_cast<std::size_t>(w) * kChannels);
  for (int dy = 0; dy < dh; ++dy) {
    // Columns first: each block row sums into one row of full width...
    const int y0 = dy * f;
    const int y1 = std::min(h, y0 + f);
    std::fill(acc.begin(), acc.end(), 0u);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = src + static_cast<std::size_t>(y) * w * kChannels;
      for (std::size_t k = 0; k < acc.size(); ++k) acc[k] += row[k];
    }
    // ...then blocks along it.
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(dy) * dw * kChannels;
    for (int dx = 0; dx < dw; ++dx) {
      const int x0 = dx * f;
      const int x1 = std::min(w, x0 + f);
      const auto count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < kChannels; ++c) {
        std::uint32_t sum = 0;
        for (int x = x0; x < x1; ++x) sum += acc[static_cast<std::size_t>(x) * kChannels + c];
        dst[dx * kChannels + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return out;
}

// Where a full-size pixel samples the shrunk picture: two neighbours and the
// weight (0..256) of the second, pixel centres aligned.
struct Tap {
  int first;
  int second;
  std::uint32_t weight;
};

std::vector<Tap> tapsFor(int n, int dn, int f) {
  std::vector<Tap> taps(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int pos = (2 * i + 1) * 256 / (2 * f) - 128;  // 8-bit fixed point
    if (pos <= 0) {
      taps[i] = Tap{0, 0, 0};
      continue;
    }
    const int first = std::min(pos >> 8, dn - 1);
    const int second = std::min(first + 1, dn - 1);
    taps[i] = Tap{first, second, static_cast<std::uint32_t>(pos & 255)};
  }
  return taps;
}

// Bilinear widening back to full size: each shrunk row is widened once,
// then every output row mixes two widened rows.
void grow(const Bytes& small, int dw, int dh, int f, std::uint8_t* out, int w, int h) {
  const auto xs = tapsFor(w, dw, f);
  const auto ys = tapsFor(h, dh, f);
  const std::size_t rowLen = static_cast<std::size_t>(w) * kChannels;
  std::vector<std::vector<std::uint16_t>> wide(static_cast<std::size_t>(dh));
  for (int sy = 0; sy < dh; ++sy) {
    auto& dst = wide[sy];
    dst.resize(rowLen);
    const std::uint8_t* src = small.data() + static_cast<std::size_t>(sy) * dw * kChannels;
    for (int x = 0; x < w; ++x) {
      const Tap& t = xs[x];
      for (int c = 0; c < kChannels; ++c) {
        dst[x * kChannels + c] =
            static_cast<std::uint16_t>(src[t.first * kChannels + c] * (256 - t.weight) +
                                       src[t.second * kChannels + c] * t.weight);
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    const Tap& t = ys[y];
    const std::uint16_t* a = wide[t.first].data();
    const std::uint16_t* b = wide[t.second].data();
    std::uint8_t* row = out + static_cast<std::size_t>(y) * rowLen;
    const std::uint32_t wa = 256 - t.weight;
    const std::uint32_t wb = t.weight;
    for (std::size_t i = 0; i < rowLen; ++i) {
      row[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 32768u) >> 16);
    }
  }
}

}  // namespace

void blurInPlace(ArgbImage& image, int radius) {
  const int w = image.width;
  const int h = image.height;
  if (radius <= 0 || w <= 0 || h <= 0) return;
  const Plan plan = planFor(radius);
  auto* pixels = reinterpret_cast<std::uint8_t*>(image.pixels.data());
  if (plan.factor == 1) {
    Bytes work(pixels, pixels + image.pixels.size() * kChannels);
    boxBlur(work, w, h, plan.radius);
    std::memcpy(pixels, work.data(), work.size());
    return;
  }
  const int dw = (w + plan.factor - 1) / plan.factor;
  const int dh = (h + plan.factor - 1) / plan.factor;
  Bytes small = shrink(pixels, w, h, plan.factor, dw, dh);
  boxBlur(small, dw, dh, plan.radius);
  grow(small, dw, dh, plan.factor, pixels, w, h);
}

ArgbImage blurred(const ArgbImage& source, int radius) {
  ArgbImage result = source;
  blurInPlace(result, radius);
  return result;
}

}  // namespace nimbra::x11
