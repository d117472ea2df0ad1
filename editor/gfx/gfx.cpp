// Drawing layer: clipped primitives into a 640x480 buffer of colour indices.
#include "gfx/gfx.h"

#include "platform.h"

#include <cstdlib>
#include <utility>

namespace {

// Borrowed from whoever called gfx_attach and not freed here; it stays null until then, which
// plot, gfx_get_pixel and gfx_bar check for.
uint8_t* Pixels = nullptr;

// Both corners belong to the viewport. X1 and Y1 are also the drawing origin, which applies even
// when Clip is false.
struct Viewport {
    int X1, Y1, X2, Y2;
    bool Clip;
};
Viewport View = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, true};

// Screen coordinates; drawn only inside the screen and, with clipping, the viewport.
inline void plot(int sx, int sy, uint8_t colour) {
    if (View.Clip && (sx < View.X1 || sx > View.X2 || sy < View.Y1 || sy > View.Y2)) return;
    if (sx < 0 || sx >= SCREEN_WIDTH || sy < 0 || sy >= SCREEN_HEIGHT || !Pixels) return;
    // The mask keeps the stored index within 0 to 15, so colour 17 is drawn as 1.
    Pixels[sy * SCREEN_WIDTH + sx] = colour & 15;
}

// The drawable rectangle in screen coordinates.
void limits(int* x1, int* y1, int* x2, int* y2) {
    *x1 = 0, *y1 = 0, *x2 = SCREEN_WIDTH - 1, *y2 = SCREEN_HEIGHT - 1;
    // Intersects the viewport with the screen: X from 600 to 700 ends at 639. A viewport wholly
    // off the screen gives a start beyond its end, so callers draw nothing.
    if (View.Clip) {
        if (View.X1 > *x1) *x1 = View.X1;
        if (View.Y1 > *y1) *y1 = View.Y1;
        if (View.X2 < *x2) *x2 = View.X2;
        if (View.Y2 < *y2) *y2 = View.Y2;
    }
}

} // namespace

void gfx_attach(uint8_t* pixels) {
    Pixels = pixels;
    gfx_reset_viewport();
}

uint8_t* gfx_pixels() {
    return Pixels;
}

void gfx_set_viewport(int x1, int y1, int x2, int y2, bool clip) {
    View = {x1, y1, x2, y2, clip};
}

void gfx_reset_viewport() {
    View = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, true};
}

void gfx_pixel(int x, int y, uint8_t colour) {
    plot(x + View.X1, y + View.Y1, colour);
}

// Takes no viewport origin, unlike gfx_pixel, so reading back a drawn pixel means adding X1 and Y1
// first.
uint8_t gfx_get_pixel(int x, int y) {
    if (!Pixels || x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return 0;
    return Pixels[y * SCREEN_WIDTH + x];
}

void gfx_bar(int x1, int y1, int x2, int y2, uint8_t colour) {
    if (!Pixels) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int lx1, ly1, lx2, ly2;
    limits(&lx1, &ly1, &lx2, &ly2);
    long sx1 = long(x1) + View.X1, sy1 = long(y1) + View.Y1;
    long sx2 = long(x2) + View.X1, sy2 = long(y2) + View.Y1;
    // Clamping first lets the loops write without a test per pixel. With X1 at 420, a bar from -5
    // to 10 becomes 415 to 430, then 420 to 430; one wholly outside ends up with start past end
    // and the loops do not run.
    if (sx1 < lx1) sx1 = lx1;
    if (sy1 < ly1) sy1 = ly1;
    if (sx2 > lx2) sx2 = lx2;
    if (sy2 > ly2) sy2 = ly2;
    for (long y = sy1; y <= sy2; y++)
        for (long x = sx1; x <= sx2; x++) Pixels[y * SCREEN_WIDTH + x] = colour & 15;
}

void gfx_line(int x1, int y1, int x2, int y2, uint8_t colour) {
    // Bresenham over the whole line, so clipped lines keep exactly the pixels they would
    // have unclipped; lines wholly outside the drawable area are skipped at once.
    long ax = long(x1) + View.X1, ay = long(y1) + View.Y1;
    long bx = long(x2) + View.X1, by = long(y2) + View.Y1;
    int lx1, ly1, lx2, ly2;
    limits(&lx1, &ly1, &lx2, &ly2);
    if ((ax < lx1 && bx < lx1) || (ax > lx2 && bx > lx2) || (ay < ly1 && by < ly1) ||
        (ay > ly2 && by > ly2))
        return;
    // dy is kept negative, so err balances both axes in one sum. From (0,0) to (3,1), dx is 3, dy
    // is -1 and err starts at 2, giving (0,0), (1,0), (2,1), (3,1).
    long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
    long stepx = ax < bx ? 1 : -1, stepy = ay < by ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        if (ax >= lx1 && ax <= lx2 && ay >= ly1 && ay <= ly2)
            Pixels[ay * SCREEN_WIDTH + ax] = colour & 15;
        // Tested after plotting, so the end point is drawn and a line of zero length gives one
        // pixel.
        if (ax == bx && ay == by) break;
        // Taken once before err changes, so both tests judge the same error; when both hold the
        // step is diagonal.
        long e2 = 2 * err;
        if (e2 >= dy) err += dy, ax += stepx;
        if (e2 <= dx) err += dx, ay += stepy;
    }
}

void gfx_rectangle(int x1, int y1, int x2, int y2, uint8_t colour) {
    gfx_line(x1, y1, x2, y1, colour);
    gfx_line(x2, y1, x2, y2, colour);
    gfx_line(x2, y2, x1, y2, colour);
    gfx_line(x1, y2, x1, y1, colour);
}

void gfx_circle(int cx, int cy, int radius, uint8_t colour) {
    // Midpoint circle; the 640x480 pixels are square, so no aspect correction.
    if (radius < 0) return;
    // Walks one eighth of the circle and mirrors it. Radius 2 visits (2,0) and (2,1), then x falls
    // below y; radius 0 plots just the centre.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        gfx_pixel(cx + x, cy + y, colour);
        gfx_pixel(cx - x, cy + y, colour);
        gfx_pixel(cx + x, cy - y, colour);
        gfx_pixel(cx - x, cy - y, colour);
        gfx_pixel(cx + y, cy + x, colour);
        gfx_pixel(cx - y, cy + x, colour);
        gfx_pixel(cx + y, cy - x, colour);
        gfx_pixel(cx - y, cy - x, colour);
        y++;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            x--;
            err += 2 * (y - x) + 1;
        }
    }
}

void gfx_text(int x, int y, const char* text, uint8_t colour) {
    if (!text) return;
    for (int i = 0; text[i]; i++) {
        // The cast keeps characters above 127 from becoming negative where char is signed.
        const uint8_t* glyph = platform_font_glyph(uint8_t(text[i]));
        int cx = x + 8 * i;
        for (int row = 0; row < 8; row++) {
            uint8_t bits = glyph[row];
            for (int col = 0; col < 8; col++)
                if (bits & (0x80 >> col)) gfx_pixel(cx + col, y + row, colour);
        }
    }
}

// Counts bytes as gfx_text advances, so both agree on the width; null gives 0.
int gfx_text_width(const char* text) {
    int n = 0;
    while (text && text[n]) n++;
    return 8 * n;
}
