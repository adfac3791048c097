// Where two screenshots differ: proof that a window appeared there and
// nowhere else.
//
//   wayland_changed_area BEFORE.png AFTER.png [--from-row Y]
//
// Prints "X Y WIDTH HEIGHT", the smallest rectangle holding every pixel that
// differs by more than 24 in a channel, on or below row Y (default 0: the
// top bar's clock may tick between the pictures), and exits 0; exits 1 when
// nothing differs, 2 when a file cannot be read or the sizes differ.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "PngImage.h"

namespace {

bool differs(std::uint32_t a, std::uint32_t b) {
    for (int shift : {16, 8, 0}) {
        const int da = static_cast<int>((a >> shift) & 0xff);
        const int db = static_cast<int>((b >> shift) & 0xff);
        if (std::abs(da - db) > 24) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string_view(argv[3]) == "--from-row")) {
        std::fprintf(stderr, "usage: wayland_changed_area BEFORE.png AFTER.png [--from-row Y]\n");
        return 2;
    }
    nimbra::test::Image before;
    nimbra::test::Image after;
    if (!nimbra::test::readPng(argv[1], before) || !nimbra::test::readPng(argv[2], after)) return 2;
    if (before.width != after.width || before.height != after.height) {
        std::fprintf(stderr, "changed-area: the pictures differ in size\n");
        return 2;
    }
    const int fromRow = argc == 5 ? std::atoi(argv[4]) : 0;
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = std::max(fromRow, 0); y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) +
                           static_cast<std::size_t>(x);
            if (!differs(before.rgb[i], after.rgb[i])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        std::fprintf(stderr, "changed-area: the pictures are the same\n");
        return 1;
    }
    std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    return 0;
}
