// demopics: paints the demo zone's pictures and writes them as GIF files.
//
//   demopics OUTPUT_DIR
//
// Every picture is made from a fixed seed, so each build gives the same bytes.
// Pictures index a palette of their own built from a few colour ramps; colour 0
// is the see-through colour and appears only where a picture wants holes.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Components run from 0 to 255 and stay fractional, so ramps blend without rounding until
// write_gif turns them into bytes.
struct Rgb {
    double R, G, B;
};

// Index holds Width * Height palette positions. Palette entries outside a picture's ramps stay
// black, entry 0 among them.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Index; // row after row
    Rgb Palette[256] = {};
};

// ---- deterministic noise -----------------------------------------------------------

uint32_t hash32(uint32_t x) {
    // Shifts with exclusive-or and products with odd numbers can both be undone, so distinct
    // inputs give distinct results. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A repeatable pseudo-random value from 0 to 1, both included, for one grid point. The products
// wrap in unsigned arithmetic, which is well defined, and the low 24 bits of the hash are scaled
// by their largest value.
double lattice(int x, int y, uint32_t seed) {
    uint32_t h = hash32(static_cast<uint32_t>(x) * 73856093U ^
                        static_cast<uint32_t>(y) * 19349663U ^ seed * 83492791U);
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Eases 0..1 to 0..1 with zero slope at both ends, so neighbouring noise cells meet without a
// crease: 0.25 gives 0.15625 and 0.5 stays 0.5.
double smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise that repeats every px cells across and py cells down.
double noise(double x, double y, int px, int py, uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0..1 for negative coordinates too.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int cx, int cy) {
        // The remainder of a negative number is negative in C++, so the period is added and the
        // remainder taken again: with px = 4, cell -1 becomes 3. Both periods must be above zero.
        return lattice(((cx % px) + px) % px, ((cy % py) + py) % py, seed);
    };
    double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Fractal noise over a picture of w x h pixels that tiles at its own size.
double fbm(double x, double y, int w, int h, int cells, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cells and halves the weight: cells = 8 with 3 octaves gives 8,
        // 16 and 32 cells weighted 0.5, 0.25 and 0.125. As x reaches w the scaled coordinate
        // reaches c, the noise period, which is what makes the edges meet.
        int c = cells << o;
        sum += amp * noise(x * c / w, y * c / h, c, c, seed + o * 101);
        norm += amp;
        amp *= 0.5;
    }
    // Dividing by the summed weights (0.875 for three octaves) brings the result back to 0..1. At
    // least one octave is needed, or this divides by zero.
    return sum / norm;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// ---- palettes -----------------------------------------------------------------------

// A ramp of n entries from `first`: dark to light through the given colours.
struct Ramp {
    int First, Count;
};

// Fills palette entries first to first + count - 1 and returns the range for shade. It needs at
// least two stops, because s.size() - 2 is unsigned, and a range that ends by entry 255.
Ramp make_ramp(Picture& p, int first, int count, std::initializer_list<Rgb> stops) {
    std::vector<Rgb> s(stops);
    for (int i = 0; i < count; ++i) {
        double t = count == 1 ? 0 : double(i) / (count - 1) * (s.size() - 1);
        // The last entry lands exactly on the last stop, so k is held one below it: with 150
        // entries and three stops, i = 149 gives t = 2, k = 1 and f = 1.
        size_t k = std::min(static_cast<size_t>(t), s.size() - 2);
        double f = t - k;
        p.Palette[first + i] = {s[k].R + (s[k + 1].R - s[k].R) * f,
                                s[k].G + (s[k + 1].G - s[k].G) * f,
                                s[k].B + (s[k + 1].B - s[k].B) * f};
    }
    return {first, count};
}

// Tones outside 0..1 settle on the ramp's ends, so painters may add highlights and shadows freely
// without reaching another ramp's colours. For the ramp {151, 100}, 0.5 gives 49.5 + 0.5 = 50,
// entry 201.
uint8_t shade(const Ramp& r, double v) {
    int i = static_cast<int>(clamp01(v) * (r.Count - 1) + 0.5);
    return static_cast<uint8_t>(r.First + i);
}

// Every pixel starts as colour 0, so a painter makes a hole simply by skipping the pixel.
Picture blank(int w, int h) {
    Picture p;
    p.Width = w;
    p.Height = h;
    p.Index.assign(static_cast<size_t>(w) * h, 0);
    return p;
}

// The caller keeps x and y inside the picture; an x past the width would land in the next row.
void put(Picture& p, int x, int y, uint8_t v) {
    p.Index[static_cast<size_t>(y) * p.Width + x] = v;
}

// ---- the pictures --------------------------------------------------------------------

Picture brick() {
    Picture p = blank(64, 64);
    Ramp red = make_ramp(p, 1, 150, {{70, 22, 14}, {150, 58, 36}, {196, 104, 70}});
    Ramp mortar = make_ramp(p, 151, 100, {{70, 66, 60}, {150, 144, 132}, {190, 184, 170}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int row = y / 16, by = y % 16;
            // Odd rows shift by half a brick: x = 20 in row 1 gives bx = 4. Bricks are 32 wide and
            // 16 high with their joints, which divide 64 evenly, so the pattern tiles.
            int bx = (x + (row % 2) * 16) % 32;
            double n = fbm(x, y, 64, 64, 8, 3, 11);
            bool joint = by >= 14 || bx >= 30;
            if (joint) {
                put(p, x, y, shade(mortar, 0.25 + 0.5 * n));
            } else {
                // The wrap at 64 gives both halves of a brick cut by the picture's edge the same
                // number: in row 1, x = 0..15 and x = 48..63 both give 2. Otherwise the tone would
                // jump at the seam.
                int brick_id = row * 2 + ((x + (row % 2) * 16) % 64) / 32;
                double tone = 0.35 + 0.3 * lattice(brick_id, row, 7);
                // Light falls from the upper left. The first test wins at corners, so by = 0 with
                // bx = 29 is still lit.
                double edge = (by == 0 || bx == 0) ? 0.12 : (by == 13 || bx == 29) ? -0.15 : 0;
                put(p, x, y, shade(red, tone + 0.35 * (n - 0.5) + edge));
            }
        }
    return p;
}

Picture stone() {
    Picture p = blank(64, 64);
    Ramp grey = make_ramp(p, 1, 200, {{40, 42, 48}, {110, 112, 118}, {176, 176, 170}});
    Ramp crack = make_ramp(p, 201, 40, {{16, 16, 20}, {48, 48, 54}});
    // Block widths for the two rows. Each row must add up to 64, the picture's width.
    static const int widths[2][3] = {{24, 22, 18}, {14, 28, 22}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int row = y / 32, by = y % 32;
            // Steps over whole blocks until x falls inside one: in row 0, x = 30 passes the first
            // 24 pixels and gives block 1, start 24, bx = 6. The search stops at block 2, so the
            // index stays in range.
            int start = 0, block = 0;
            while (block < 2 && x >= start + widths[row][block]) start += widths[row][block++];
            int bx = x - start;
            double n = fbm(x, y, 64, 64, 4, 4, 23);
            // Joints take the two bottom rows and first column of a block; the extra pixel every
            // seventh column roughens the top edge.
            if (by >= 30 || bx == 0 || (by == 0 && x % 7 == 0)) {
                put(p, x, y, shade(crack, n));
                continue;
            }
            double tone = 0.3 + 0.35 * lattice(block, row, 5) + 0.5 * (n - 0.5);
            if (by == 1 || bx == 1) tone += 0.15;
            if (by == 29) tone -= 0.2;
            put(p, x, y, shade(grey, tone));
        }
    return p;
}

Picture wood() {
    Picture p = blank(64, 64);
    Ramp brown = make_ramp(p, 1, 220, {{40, 22, 10}, {112, 68, 34}, {176, 124, 70}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int plank = x / 16, px = x % 16;
            // Each plank has its own seed and offset, so the grain breaks off at the plank's edge
            // instead of running on into the next.
            double n = fbm(x * 0.5 + plank * 13, y, 64, 64, 4, 3, 31 + plank);
            // Grain lines lie about 4.8 pixels apart (a full turn over 1.3). The noise shifts them
            // by up to 6 pixels and the small y term makes them lean.
            double grain = 0.5 + 0.5 * std::sin((px + 6 * n) * 1.3 + y * 0.05);
            double tone = 0.35 + 0.15 * lattice(plank, 0, 3) + 0.25 * grain + 0.2 * (n - 0.5);
            if (px == 0) tone = 0.05;
            if (px == 15) tone -= 0.2;
            if ((y == 8 || y == 56) && (px == 4 || px == 11)) tone = 0.95; // nail heads
            put(p, x, y, shade(brown, tone));
        }
    return p;
}

Picture metal() {
    Picture p = blank(64, 64);
    Ramp steel = make_ramp(p, 1, 230, {{30, 36, 44}, {96, 108, 120}, {190, 200, 210}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double n = fbm(x, y, 64, 64, 16, 2, 41);
            double tone = 0.45 + 0.1 * std::sin(y * 0.4) * 0.3 + 0.15 * (n - 0.5);
            int ex = std::min(x, 63 - x), ey = std::min(y, 63 - y);
            // The light sides are tested first, so the top right and bottom left corners come out
            // light.
            if (ex < 3 || ey < 3) tone = (x < 3 || y < 3) ? 0.8 : 0.2; // bevelled border
            // A rivet is centred where rx and ry are 2, at x and y of 26 and 54. Centres at -2
            // also leave a single rim pixel on the left and top edges, over the border, because
            // this test comes last.
            int rx = (x + 4) % 28, ry = (y + 4) % 28;                  // rivets
            if (std::hypot(rx - 2.0, ry - 2.0) < 2.2) tone = 0.85 - 0.25 * (rx + ry) / 8.0;
            put(p, x, y, shade(steel, tone));
        }
    return p;
}

Picture grille() {
    Picture p = blank(64, 64);
    Ramp iron = make_ramp(p, 1, 200, {{30, 20, 14}, {100, 64, 40}, {170, 120, 80}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int bx = x % 16, by = y % 32;
            bool vbar = bx >= 6 && bx < 10;
            bool hbar = by >= 14 && by < 18;
            if (!vbar && !hbar) continue; // colour 0: see-through
            double n = fbm(x, y, 64, 64, 8, 2, 53);
            // Shades a bar as if round: across its four pixels the value runs 0.4, 0.8, 0.8, 0.4.
            // The upright bar is chosen at a crossing, so it seems to pass in front.
            double round = vbar ? 1 - std::abs(bx - 7.5) / 2.5 : 1 - std::abs(by - 15.5) / 2.5;
            put(p, x, y, shade(iron, 0.2 + 0.55 * round + 0.3 * (n - 0.5)));
        }
    return p;
}

Picture tiles() {
    Picture p = blank(64, 64);
    Ramp cream = make_ramp(p, 1, 110, {{120, 104, 80}, {200, 184, 150}, {232, 220, 196}});
    Ramp terra = make_ramp(p, 111, 110, {{90, 40, 24}, {160, 80, 50}, {200, 116, 80}});
    Ramp grout = make_ramp(p, 221, 30, {{40, 36, 32}, {90, 84, 76}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int tx = x / 16, ty = y / 16;
            double n = fbm(x, y, 64, 64, 8, 3, 61);
            if (x % 16 == 0 || y % 16 == 0) {
                put(p, x, y, shade(grout, n));
                continue;
            }
            // Four tiles each way is an even number, so the chequered pattern carries on unbroken
            // when the picture repeats.
            const Ramp& r = (tx + ty) % 2 ? terra : cream;
            put(p, x, y, shade(r, 0.45 + 0.2 * lattice(tx, ty, 9) + 0.3 * (n - 0.5)));
        }
    return p;
}

Picture grass() {
    Picture p = blank(64, 64);
    Ramp green = make_ramp(p, 1, 250, {{14, 40, 10}, {50, 110, 30}, {150, 190, 70}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double n = fbm(x, y, 64, 64, 4, 4, 71);
            // One unsmoothed value per pixel gives the fine speckle of blades; the noise above
            // supplies the broad patches.
            double blades = lattice(x, y, 77);
            put(p, x, y, shade(green, 0.2 + 0.6 * n + 0.25 * (blades - 0.5)));
        }
    return p;
}

Picture ceiling() {
    Picture p = blank(64, 64);
    Ramp plaster = make_ramp(p, 1, 150, {{90, 86, 76}, {170, 164, 150}, {214, 208, 194}});
    Ramp beam = make_ramp(p, 151, 100, {{36, 22, 12}, {90, 58, 30}, {130, 90, 50}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double n = fbm(x, y, 64, 64, 8, 3, 81);
            int bx = x % 32, by = y % 32;
            if (bx < 6 || by < 6) {
                // The sine follows the beam's length. Where beams cross, the upright one decides
                // the direction.
                double grain = 0.5 + 0.5 * std::sin((bx < 6 ? y : x) * 0.7 + 5 * n);
                put(p, x, y, shade(beam, 0.3 + 0.4 * grain - ((bx == 5 || by == 5) ? 0.25 : 0)));
            } else {
                put(p, x, y, shade(plaster, 0.5 + 0.35 * (n - 0.5)));
            }
        }
    return p;
}

Picture water(int frame) {
    Picture p = blank(64, 64);
    Ramp blue = make_ramp(p, 1, 250, {{6, 20, 60}, {20, 70, 140}, {120, 190, 230}});
    const double tau = 6.283185307179586;
    // A quarter turn per frame: frame 4 would equal frame 0, so the four frames loop without a
    // jump. The second wave below turns twice as fast and still comes round.
    double phase = frame * tau / 4;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double n = fbm(x, y, 64, 64, 4, 3, 91);
            // Over 64 pixels each wave makes whole turns, two along one axis and one along the
            // other, so the surface tiles both ways.
            double w = std::sin(x * tau / 32 + y * tau / 64 + phase + 3 * n) +
                       std::sin(y * tau / 32 - x * tau / 64 + phase * 2 + 2 * n);
            double tone = 0.45 + 0.2 * w + 0.15 * (n - 0.5);
            if (w > 1.55) tone = 0.95; // glints
            put(p, x, y, shade(blue, tone));
        }
    return p;
}

Picture fire(int frame) {
    Picture p = blank(64, 64);
    Ramp flame = make_ramp(
        p, 1, 250, {{20, 4, 2}, {120, 20, 4}, {220, 90, 10}, {250, 190, 40}, {255, 250, 200}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The noise field rises by 16 rows a frame and tiles every 64 rows.
            double n = fbm(x, y + frame * 16, 64, 64, 4, 4, 101);
            // The y term makes the base hottest: for n = 0.5 the heat is 0.05 in the top row and
            // 0.95 in the bottom one.
            double heat = clamp01(1.2 * n + 0.9 * (y / 63.0) - 0.55);
            put(p, x, y, shade(flame, heat));
        }
    return p;
}

// Falling water: streaks that run down the picture and repeat every 64 rows, so that
// scrolling the texture downwards makes it fall.
Picture falls() {
    Picture p = blank(64, 64);
    Ramp blue = make_ramp(p, 1, 250, {{10, 30, 80}, {40, 110, 190}, {200, 235, 255}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Narrow across, long down: 16 and 32 cells across, 2 and 4 down.
            double streak = 0.6 * noise(x / 4.0, y / 32.0, 16, 2, 131) +
                            0.4 * noise(x / 2.0, y / 16.0, 32, 4, 132);
            double foam = fbm(x, y, 64, 64, 8, 2, 137);
            // A streak of 0.35 gives the base tone 0.25; just below the white-water limit it is
            // about 0.55, so the foam stands out by a clear step.
            double tone = 0.25 + 0.9 * (streak - 0.35) + 0.2 * (foam - 0.5);
            if (streak > 0.68) tone = 0.92 + 0.08 * foam; // white water
            put(p, x, y, shade(blue, tone));
        }
    return p;
}

// An upright picture on colour 0: a stone column with base and capital, 128 rows so
// that it stands 256 units tall in the engine (floor to ceiling in the demo's hall).
Picture pillar() {
    const int h = 128;
    Picture p = blank(32, h);
    Ramp marble = make_ramp(p, 1, 250, {{50, 48, 46}, {150, 146, 138}, {236, 232, 222}});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 32; ++x) {
            // Half widths in three steps from each end: 15 for six rows, 13 for four more, then 10
            // for the shaft, which fills columns 6 to 25.
            int half = (y < 6 || y >= h - 6) ? 15 : (y < 10 || y >= h - 10) ? 13 : 10;
            double dx = (x - 15.5) / half;
            if (std::abs(dx) > 1) continue;
            // Lit from the left: 1.3 at the left edge down to 0.2 at the right, before the flutes,
            // which the sine repeats about every four pixels.
            double light = 0.75 - 0.55 * dx + 0.1 * std::sin(x * 1.6);
            double n = fbm(x, y, 32, h, 4, 3, 111);
            // Darkens the first row after each change of width, like a shadow under the ledge.
            if (y == 6 || y == h - 7 || y == 10 || y == h - 11) light -= 0.3;
            put(p, x, y, shade(marble, light * (0.8 + 0.3 * n)));
        }
    return p;
}

// A standing lamp: a post with a glowing globe.
Picture lamp() {
    Picture p = blank(16, 64);
    Ramp iron = make_ramp(p, 1, 120, {{20, 20, 24}, {70, 70, 80}, {140, 140, 150}});
    Ramp glow = make_ramp(p, 121, 130, {{150, 90, 20}, {250, 200, 80}, {255, 255, 220}});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = x - 7.5;
            double gy = y - 7.0;
            double r = std::hypot(dx, gy);
            if (r < 6.5) {
                put(p, x, y, shade(glow, 1.0 - r / 7.0));
            } else if (y > 13 && std::abs(dx) < (y > 58 ? 6 : 1.6)) {
                // The post is four pixels wide, columns 6 to 9; from row 59 down the foot widens
                // to columns 2 to 13.
                put(p, x, y, shade(iron, 0.6 - dx / 8));
            }
        }
    return p;
}

// A plant in a pot.
Picture plant() {
    Picture p = blank(32, 32);
    Ramp leaf = make_ramp(p, 1, 150, {{10, 40, 12}, {40, 120, 40}, {140, 210, 100}});
    Ramp pot = make_ramp(p, 151, 100, {{70, 30, 16}, {160, 80, 44}, {210, 130, 80}});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double dx = x - 15.5;
            if (y >= 22) {
                // The pot narrows downwards, from a half width of 7 at row 22 to 4.3 at row 31.
                double half = 7 - (y - 22) * 0.3;
                if (std::abs(dx) < half) put(p, x, y, shade(pot, 0.7 - dx / 16));
                continue;
            }
            // Leaves: a few ellipses fanning out from the pot.
            for (int k = 0; k < 7; ++k) {
                // Seven leaves lean from -1.3 to 1.28 radians, with 0 pointing straight up. Their
                // centres lie on an arc around (15.5, 20), 9 pixels to the sides and 12 upwards.
                double a = -1.3 + k * 0.43;
                double cx = 15.5 + std::sin(a) * 9, cy = 20 - std::cos(a) * 12;
                double ux = x - cx, uy = y - cy;
                // Turns the offset into the leaf's own axes; y grows downwards, hence the minus
                // sign. The ellipse reaches 8 pixels along the leaf and about 2.2 across.
                double along = ux * std::sin(a) - uy * std::cos(a);
                double across = ux * std::cos(a) + uy * std::sin(a);
                if (along * along / 64 + across * across / 5 < 1) {
                    put(p, x, y, shade(leaf, 0.4 + 0.4 * lattice(k, 1, 3) + across / 8));
                    // The first leaf that covers a pixel keeps it, so leaves with a lower k lie in
                    // front.
                    break;
                }
            }
        }
    return p;
}

// The sky: repeats every 307 columns (the engine's 72-degree period is 307.2 texels) and
// every 128 rows; it is lightest at texel row 72, just above the horizon.
Picture sky() {
    const int w = 307, h = 128;
    Picture p = blank(w, h);
    Ramp air = make_ramp(p, 1, 200, {{24, 50, 120}, {70, 120, 200}, {170, 200, 236}});
    Ramp cloud = make_ramp(p, 201, 55, {{150, 156, 176}, {250, 250, 252}});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = std::abs(y - 72);
            // Going round the short way keeps d within 0..64: row 0 gives 56 and row 127 gives 55,
            // so the shading meets where the picture repeats.
            d = std::min(d, h - d); // cyclic distance from the horizon row
            double height = d / 64.0;
            double c = fbm(x, y, w, h, 4, 4, 121);
            // Clouds start at c = 0.52 and thin out towards the horizon. At the horizon row the
            // factor is 0.4, so c must pass about 0.74 before cover exceeds 0.35.
            double cover = clamp01((c - 0.52) * 4) * (0.4 + 0.6 * height);
            if (cover > 0.35)
                put(p, x, y, shade(cloud, 0.3 + 0.7 * cover));
            else
                put(p, x, y, shade(air, 1.0 - height * 0.9 + 0.1 * (c - 0.5)));
        }
    return p;
}

// ---- output --------------------------------------------------------------------------

bool write_gif(const std::string& path, const Picture& p) {
    int error = 0;
    // Opened here rather than by the library, so that the file gets the usual permissions.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    // Until the library accepts the descriptor it is ours to close; afterwards EGifCloseFile
    // closes it.
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return false;
    }
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        // Clamped first, because converting a double outside the byte's range is undefined. The
        // fraction is dropped.
        colours[i].Red = static_cast<GifByteType>(std::clamp(p.Palette[i].R, 0.0, 255.0));
        colours[i].Green = static_cast<GifByteType>(std::clamp(p.Palette[i].G, 0.0, 255.0));
        colours[i].Blue = static_cast<GifByteType>(std::clamp(p.Palette[i].B, 0.0, 255.0));
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // The screen descriptor with the shared colour map must come before the image, which has no
    // map of its own. Nothing marks colour 0 as transparent in the file; its meaning rests on the
    // index alone.
    bool ok = map && EGifPutScreenDesc(gif, p.Width, p.Height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, p.Width, p.Height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(p.Width);
    for (int y = 0; ok && y < p.Height; ++y) {
        // EGifPutLine takes a pointer to writable pixels while p is const, so each row goes
        // through a scratch line.
        std::copy_n(p.Index.begin() + static_cast<size_t>(y) * p.Width, p.Width, line.begin());
        ok = EGifPutLine(gif, line.data(), p.Width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // Runs after a failed write too, to release the file. Closing also writes the end of the GIF,
    // so its failure counts as a failed write.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok;
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fputs(text.c_str(), f) >= 0;
    // fclose comes first in the test so that the file is closed even when fputs failed; it also
    // reports errors that appear only when buffered text is flushed.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("Usage: demopics OUTPUT_DIR\nPaints the demo zone's pictures into OUTPUT_DIR "
                    "as GIF files.\n");
        return 0;
    }
    // An empty argument or a leading dash is refused rather than taken as a directory. The
    // directory must already exist, as nothing below creates it.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        std::fprintf(stderr, "Usage: demopics OUTPUT_DIR\n");
        return 1;
    }
    std::string dir = argv[1];
    struct Named {
        // Null for an animation frame, whose name is made up while writing.
        const char* Name;
        Picture Pic;
    };
    std::vector<Named> pictures = {
        {"BRICK", brick()},   {"STONE", stone()},   {"WOOD", wood()},   {"METAL", metal()},
        {"GRILLE", grille()}, {"TILES", tiles()},   {"GRASS", grass()}, {"CEILING", ceiling()},
        {"FALLS", falls()},   {"PILLAR", pillar()}, {"LAMP", lamp()},   {"PLANT", plant()},
        {"SKY", sky()},
    };
    for (int f = 0; f < 4; ++f) {
        // Water must go in before fire for each frame, because the naming below relies on this
        // alternation.
        pictures.push_back({nullptr, water(f)});
        pictures.push_back({nullptr, fire(f)});
    }
    int frame = 0;
    for (auto& n : pictures) {
        std::string name;
        if (n.Name) {
            name = n.Name;
        } else { // the animation frames alternate water, fire
            // Even counts are water and odd ones fire: count 5 gives FIRE3.
            name = std::string(frame % 2 ? "FIRE" : "WATER") + std::to_string(frame / 2 + 1);
            ++frame;
        }
        std::string path = dir + "/" + name + ".GIF";
        if (!write_gif(path, n.Pic)) {
            std::fprintf(stderr, "demopics: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The lists come after the pictures, so they are written only once every frame they name has
    // been. Their names must match those built in the loop above.
    if (!write_text(dir + "/WATER.LST",
                    "4 1\n6\nWATER1.GIF\nWATER2.GIF\nWATER3.GIF\nWATER4.GIF\n") ||
        !write_text(dir + "/FIRE.LST", "4 1\n8\nFIRE1.GIF\nFIRE2.GIF\nFIRE3.GIF\nFIRE4.GIF\n")) {
        std::fprintf(stderr, "demopics: cannot write the list files in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
