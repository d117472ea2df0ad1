// Checks a capture of the window against the screen it shows:
//   scale_check SCREEN.png CAPTURE.png X Y W H exact|sharp|reduced
// The picture must lie at X,Y with size W x H in the capture, black around it.
//   exact: every pixel is the colour of the screen pixel under it (whole multiples, or
//          nearest sampling);
//   sharp: every pixel is the exact colour of the screen pixel under it unless it is
//          next to a screen pixel boundary (one window pixel of blending at most), and
//          some blended pixels exist (the picture was smoothed, not sampled);
//   reduced: the picture is no larger than the screen; every pixel is the average of the
//          screen pixels whose centres lie in it (one step of rounding either way).
// Prints what it found and exits 1 on the first mismatch.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool read_rgb(const char* file, std::vector<uint8_t>* rgb, int* w, int* h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return false;
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *w = int(image.width);
    *h = int(image.height);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: scale_check SCREEN.png CAPTURE.png X Y W H exact|sharp|reduced\n");
        return 2;
    }
    std::vector<uint8_t> screen, cap;
    int sw, sh, cw, ch;
    if (!read_rgb(argv[1], &screen, &sw, &sh) || !read_rgb(argv[2], &cap, &cw, &ch)) {
        std::fprintf(stderr, "scale_check: cannot read the pictures\n");
        return 2;
    }
    int rx = std::atoi(argv[3]), ry = std::atoi(argv[4]);
    int rw = std::atoi(argv[5]), rh = std::atoi(argv[6]);
    bool sharp = std::strcmp(argv[7], "sharp") == 0;
    bool reduced = std::strcmp(argv[7], "reduced") == 0;
    if (reduced && (rw > sw || rh > sh)) {
        std::printf("a %dx%d picture is not a reduced %dx%d screen\n", rw, rh, sw, sh);
        return 1;
    }
    if (rx < 0 || ry < 0 || rx + rw > cw || ry + rh > ch) {
        std::printf("picture %dx%d at %d,%d does not fit the %dx%d capture\n", rw, rh, rx, ry, cw,
                    ch);
        return 1;
    }
    // The screen pixel under window pixel (x, y) of the picture, as nearest sampling
    // through pixel centres gives it.
    auto source = [&](int x, int y, int* px, int* py) {
        *px = int((int64_t(x) * 2 + 1) * sw / (int64_t(rw) * 2));
        *py = int((int64_t(y) * 2 + 1) * sh / (int64_t(rh) * 2));
    };
    long blended = 0, exact = 0;
    for (int y = 0; y < ch; y++) {
        for (int x = 0; x < cw; x++) {
            const uint8_t* c = &cap[(size_t(y) * cw + x) * 3];
            bool inside = x >= rx && y >= ry && x < rx + rw && y < ry + rh;
            if (!inside) {
                if (c[0] | c[1] | c[2]) {
                    std::printf("pixel %d,%d outside the picture is not black\n", x, y);
                    return 1;
                }
                continue;
            }
            if (reduced) {
                // The screen pixels from (x0, y0) to before (x1, y1).
                int x0 = int(int64_t(x - rx) * sw / rw), x1 = int(int64_t(x - rx + 1) * sw / rw);
                int y0 = int(int64_t(y - ry) * sh / rh), y1 = int(int64_t(y - ry + 1) * sh / rh);
                long sum[3] = {0, 0, 0}, n = 0;
                for (int sy = y0; sy < std::max(y1, y0 + 1); sy++)
                    for (int sx = x0; sx < std::max(x1, x0 + 1); sx++, n++)
                        for (int k = 0; k < 3; k++)
                            sum[k] += screen[(size_t(sy) * sw + sx) * 3 + k];
                for (int k = 0; k < 3; k++) {
                    if (std::abs(c[k] - double(sum[k]) / n) <= 1) continue;
                    std::printf("pixel %d,%d is %d,%d,%d, not the average %.1f,%.1f,%.1f of "
                                "screen pixels %d,%d to %d,%d\n",
                                x, y, c[0], c[1], c[2], double(sum[0]) / n, double(sum[1]) / n,
                                double(sum[2]) / n, x0, y0, x1 - 1, y1 - 1);
                    return 1;
                }
                if (n > 1)
                    blended++;
                else
                    exact++;
                continue;
            }
            int px, py;
            source(x - rx, y - ry, &px, &py);
            const uint8_t* s = &screen[(size_t(py) * sw + px) * 3];
            if (std::memcmp(c, s, 3) == 0) {
                exact++;
                continue;
            }
            bool edge = false;
            for (int d = -1; d <= 1 && !edge; d += 2) {
                int qx, qy;
                if (x - rx + d >= 0 && x - rx + d < rw) {
                    source(x - rx + d, y - ry, &qx, &qy);
                    edge = edge || qx != px;
                }
                if (y - ry + d >= 0 && y - ry + d < rh) {
                    source(x - rx, y - ry + d, &qx, &qy);
                    edge = edge || qy != py;
                }
            }
            if (!sharp || !edge) {
                std::printf("pixel %d,%d is %d,%d,%d; screen pixel %d,%d is %d,%d,%d\n", x, y, c[0],
                            c[1], c[2], px, py, s[0], s[1], s[2]);
                return 1;
            }
            blended++;
        }
    }
    if (sharp && blended == 0) {
        std::printf("no blended pixel: the picture was not smoothed\n");
        return 1;
    }
    std::printf("picture %dx%d at %d,%d: %ld exact pixels, %ld blended\n", rw, rh, rx, ry, exact,
                blended);
    return 0;
}
