// Finds a solid block of one colour in a PNG: proof that a window painted in
// that colour is on screen.
//
//   wayland_colour_block FILE.png RRGGBB [--min WxH] [--tolerance N]
//
// Exit status 0 and where the first block ends when a block of at least --min
// (default 64x64) pixels, each within --tolerance (default 2) per channel of
// the colour, exists; 1 and the picture's most common colours when not; 2
// when the file cannot be read.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "PngImage.h"

namespace {

using nimbra::test::Image;
using nimbra::test::readPng;

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int da = static_cast<int>((a >> shift) & 0xff);
        const int db = static_cast<int>((b >> shift) & 0xff);
        if (std::abs(da - db) > tolerance) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE.png RRGGBB [--min WxH] [--tolerance N]\n", argv[0]);
        return 2;
    }
    const std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16));
    int minWidth = 64;
    int minHeight = 64;
    int tolerance = 2;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--min" && std::sscanf(argv[i + 1], "%dx%d", &minWidth, &minHeight) == 2) continue;
        if (option == "--tolerance") {
            tolerance = std::atoi(argv[i + 1]);
            continue;
        }
        std::fprintf(stderr, "colour-block: unknown option %s\n", argv[i]);
        return 2;
    }

    Image image;
    if (!readPng(argv[1], image)) return 2;

    // current: how many pixels of the colour end at x in this row; tall[x]:
    // for how many rows in a row the run ending at x was wide enough.
    std::vector<int> tall(static_cast<std::size_t>(image.width), 0);
    for (int y = 0; y < image.height; ++y) {
        int current = 0;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.rgb[static_cast<std::size_t>(y) * image.width + x];
            current = near(pixel, colour, tolerance) ? current + 1 : 0;
            auto& height = tall[static_cast<std::size_t>(x)];
            height = current >= minWidth ? height + 1 : 0;
            if (height >= minHeight) {
                std::printf("found %06x: a %dx%d block ends at %d,%d in a %dx%d picture\n", colour, minWidth,
                            minHeight, x, y, image.width, image.height);
                return 0;
            }
        }
    }

    std::map<std::uint32_t, int> counts;
    for (std::uint32_t pixel : image.rgb) ++counts[pixel];
    std::vector<std::pair<int, std::uint32_t>> common;
    for (const auto& [pixel, count] : counts) common.emplace_back(count, pixel);
    std::sort(common.rbegin(), common.rend());
    std::printf("no %dx%d block of %06x in the %dx%d picture; most common colours:", minWidth, minHeight, colour,
                image.width, image.height);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, common.size()); ++i) {
        std::printf(" %06x (%d)", common[i].second, common[i].first);
    }
    std::printf("\n");
    return 1;
}
