// Cuts a tall PNG into strips of a given height, top to bottom, for pictures
// that are shown a screenful at a time (the how-to-play picture): the program
// then decodes only the strips on screen.
//
//   strips PICTURE.png HEIGHT
//
// Writes PICTURE.strip0.png, PICTURE.strip1.png, ... (the last one may be
// shorter), removes strip files left over from a taller picture, and checks
// that every strip reads back as exactly the pixels it was cut from. Each
// strip also carries the row of pixels next to it above and below (none at
// the picture's own edges): drawn at a fraction of a pixel, its edge rows
// then blend with their true neighbours, as in the whole picture.
#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool samePixels(cairo_surface_t* picture, int top, cairo_surface_t* strip)
{
    cairo_surface_flush(picture);
    cairo_surface_flush(strip);
    int width = cairo_image_surface_get_width(strip);
    int height = cairo_image_surface_get_height(strip);
    if (width != cairo_image_surface_get_width(picture))
        return false;
    // Without alpha the top byte of a pixel is unused.
    uint32_t mask = cairo_image_surface_get_format(strip) == CAIRO_FORMAT_RGB24 ? 0x00ffffffu : 0xffffffffu;
    const unsigned char* from = cairo_image_surface_get_data(picture);
    const unsigned char* to = cairo_image_surface_get_data(strip);
    int fromStride = cairo_image_surface_get_stride(picture);
    int toStride = cairo_image_surface_get_stride(strip);
    for (int y = 0; y < height; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(top + y) * fromStride);
        const auto* b = reinterpret_cast<const uint32_t*>(to + static_cast<size_t>(y) * toStride);
        for (int x = 0; x < width; ++x) {
            if ((a[x] & mask) != (b[x] & mask))
                return false;
        }
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: strips PICTURE.png HEIGHT\n");
        return 2;
    }
    std::string path = argv[1];
    const int stripHeight = std::atoi(argv[2]);
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0) {
        std::fprintf(stderr, "strips: %s is not a .png file\n", path.c_str());
        return 2;
    }
    std::string stem = path.substr(0, path.size() - 4);
    auto stripPath = [&stem](int index) { return stem + ".strip" + std::to_string(index) + ".png"; };

    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "strips: cannot read %s\n", path.c_str());
        cairo_surface_destroy(picture);
        return 1;
    }
    // The pixels as the program decodes them: the strips must decode the same.
    cairo_format_t format = cairo_image_surface_get_format(picture);
    int width = cairo_image_surface_get_width(picture);
    int height = cairo_image_surface_get_height(picture);
    int count = 0;
    int status = 0;
    for (int top = 0; top < height && status == 0; top += stripHeight, ++count) {
        int from = std::max(0, top - 1);
        int to = std::min(height, top + stripHeight + 1);
        cairo_surface_t* strip = cairo_image_surface_create(format, width, to - from);
        cairo_t* cr = cairo_create(strip);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, 0, -from);
        cairo_paint(cr);
        cairo_destroy(cr);
        std::string file = stripPath(count);
        if (cairo_surface_write_to_png(strip, file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "strips: cannot write %s\n", file.c_str());
            status = 1;
        } else {
            cairo_surface_t* back = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(back) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_format(back) != format
                || !samePixels(picture, from, back)) {
                std::fprintf(stderr, "strips: %s does not read back as the pixels of %s\n", file.c_str(), path.c_str());
                status = 1;
            }
            cairo_surface_destroy(back);
        }
        cairo_surface_destroy(strip);
    }
    cairo_surface_destroy(picture);
    // A taller picture of an earlier build left more strips behind.
    std::error_code error;
    for (int index = count; std::filesystem::remove(stripPath(index), error); ++index) { }
    return status;
}
