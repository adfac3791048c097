/*
 * Reads a PNG file into an Image of packed 0xRRGGBB pixels with libpng's simplified API. readPng
 * opens the file, asks for RGB output and decodes into a byte buffer, then packs each byte triple
 * into one word. On any failure it prints libpng's message and returns false, leaving the image
 * untouched.
 */
#pragma once

// A PNG read into 0xRRGGBB pixels, for the checks of screenshots.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace nimbra::test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB per pixel, rows top to bottom
};

inline bool readPng(const char* path, Image& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    // With the RGB format set above, the buffer holds three bytes per pixel, width times height
    // times three.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot decode %s: %s\n", path, png.message);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        // For example, bytes 0x12, 0x34, 0x56 pack into 0x123456.
        image.rgb[i] = static_cast<std::uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
    }
    return true;
}

}  // namespace nimbra::test
