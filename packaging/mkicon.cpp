// mkicon: the desktop icon from a screenshot of the demo. The 320 x 200 picture is shown
// 4:3, so its centred square is 240 x 200 of its pixels; that square, averaged down to
// SIZE x SIZE, is written as an RGB PNG.
//   mkicon SHOT.png SIZE ICON.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkicon SHOT.png SIZE ICON.png\n");
        return 1;
    }
    int size = std::atoi(argv[2]);
    png_image in{};
    in.version = PNG_IMAGE_VERSION;
    if (size < 16 || size > 512 || !png_image_begin_read_from_file(&in, argv[1])) {
        std::fprintf(stderr, "mkicon: cannot read %s\n", argv[1]);
        return 1;
    }
    in.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "mkicon: cannot read %s\n", argv[1]);
        return 1;
    }
    // The square as shown: as wide as the picture is tall, times 1.2.
    double width = in.height * 1.2 <= in.width ? in.height * 1.2 : in.width;
    double left = (in.width - width) / 2;
    std::vector<png_byte> icon(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The area of source pixels under the icon's pixel, each weighted by its overlap.
            double x0 = left + x * width / size, x1 = left + (x + 1) * width / size;
            double y0 = y * double(in.height) / size, y1 = (y + 1) * double(in.height) / size;
            double sum[3] = {0, 0, 0}, total = 0;
            for (int sy = int(y0); sy < int(y1 + 0.999) && sy < int(in.height); ++sy) {
                double wy = (sy + 1 < y1 ? sy + 1 : y1) - (sy > y0 ? sy : y0);
                for (int sx = int(x0); sx < int(x1 + 0.999) && sx < int(in.width); ++sx) {
                    double w = wy * ((sx + 1 < x1 ? sx + 1 : x1) - (sx > x0 ? sx : x0));
                    if (w <= 0) continue;
                    const png_byte* p = &pixels[(size_t(sy) * in.width + sx) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                    total += w;
                }
            }
            for (int c = 0; c < 3; ++c)
                icon[(size_t(y) * size + x) * 3 + c] = png_byte(sum[c] / total + 0.5);
        }
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(size);
    out.height = png_uint_32(size);
    out.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, argv[3], 0, icon.data(), 0, nullptr)) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
