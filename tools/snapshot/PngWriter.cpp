/*
 * Encodes a Bitmap as an 8-bit RGB PNG through libpng, repacking each 32-bit pixel row into three
 * bytes per pixel before handing it over. The output file is held by a unique_ptr that closes it
 * on every return path. libpng reports errors by jumping back to the setjmp point in write_png,
 * which destroys the write structs and returns a failure.
 */
#include "PngWriter.h"

#include <cstdio>
#include <memory>
#include <png.h>
#include <vector>

namespace vavu {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<png_byte> rgb_row(const Bitmap& bitmap, std::uint32_t y) {
    std::vector<png_byte> row(size_t(bitmap.width) * 3);
    const std::uint32_t* pixels = bitmap.row(y);
    for (std::uint32_t x = 0; x < bitmap.width; ++x) {
        // Shifting and then narrowing to png_byte keeps only the low eight bits, so a pixel
        // 0x00AABBCC yields the bytes AA, BB, CC and its top byte is discarded.
        row[x * 3] = png_byte(pixels[x] >> 16);
        row[x * 3 + 1] = png_byte(pixels[x] >> 8);
        row[x * 3 + 2] = png_byte(pixels[x]);
    }
    return row;
}

} // namespace

Result<void> write_png(const std::string& path, const Bitmap& bitmap) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return failure("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is created only when the write struct exists, so one null check covers both
    // allocation failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return failure("libpng could not start");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return failure("libpng failed writing " + path);
    }
    png_init_io(png, file.get());
    // The header uses the bitmap's own width and height, so the row count in the loop below must
    // match it.
    png_set_IHDR(png, info, bitmap.width, bitmap.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        std::vector<png_byte> row = rgb_row(bitmap, y);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

} // namespace vavu
