/*
 * Builds small worlds for tests from plain descriptions, hands them to the engine's globals, draws
 * frames of them and writes them out as zone files. A ZoneBuilder collects records that name each
 * other by index. install() turns those indices into pointers within static vectors, while
 * write_zone_files() stores them as numbers and needs no install. render_test_setup() must come
 * first, since it makes the buffers, sine table and palette the rest uses. The usual path is then
 * a scene, install(), set_player() and draw_frame(), after which the frame can be read from Pix.
 */
#include "fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"

// These vectors own what the engine's world pointers refer to after install(). There is one set
// for the whole program, so a second install() replaces the first world, and pointers into the old
// one must not be kept.
static std::vector<Texture> g_textures;
static std::vector<std::vector<uint8_t>> g_pixels;
static std::vector<Effect> g_effects;
static std::vector<Point> g_points;
static std::vector<Floor> g_floors;
static std::vector<Wall> g_walls;
static std::vector<Object> g_objects;
static std::vector<uint8_t> g_palette;
static std::vector<Fixed> g_sincos;
// Sized for the largest host graphics, so a change of screen needs no larger window.
static uint8_t g_vga[HOST_GRAPHICS_MAX_WIDTH * HOST_GRAPHICS_MAX_HEIGHT];

// The smallest k for which 2 to the k is at least width, held to 15: 64 gives 6, 65 gives 7, and 1
// or less gives 0.
static uint8_t width2_of(int32_t width) {
    uint8_t k = 0;
    while (k < 15 && (1 << k) < width) ++k;
    return k;
}

// Width is the length of a stored column and height the number of columns, so texel (c, r) lies at
// c * width + r. With width 64 and height 32, column 2 starts at texel 128. The index returned is
// what walls, floors and objects take.
int ZoneBuilder::texture(int16_t width, int16_t height,
                         const std::function<uint8_t(int c, int r)>& texel) {
    // One frame and no frame rate. A caller wanting animation appends further frames itself, as
    // panel_texture does.
    TextureDesc t{width, height, width2_of(width), 1, 0, {}};
    t.pixels.resize(static_cast<size_t>(width) * height);
    for (int c = 0; c < height; ++c)
        for (int r = 0; r < width; ++r) t.pixels[static_cast<size_t>(c) * width + r] = texel(c, r);
    textures.push_back(std::move(t));
    return static_cast<int>(textures.size()) - 1;
}

// Takes whole units and keeps them in fixed point. Equal points are not merged, so each call gives
// a new index.
int ZoneBuilder::point(int32_t x, int32_t y) {
    points.emplace_back(F(x), F(y));
    return static_cast<int>(points.size()) - 1;
}

int ZoneBuilder::effect(const Effect& e) {
    effects.push_back(e);
    return static_cast<int>(effects.size()) - 1;
}

// A texture or effect of -1 means none: install() makes it a null pointer.
int ZoneBuilder::floor(int32_t height, int texture, int effect) {
    floors.push_back({F(height), texture, effect});
    return static_cast<int>(floors.size()) - 1;
}

int ZoneBuilder::wall(uint16_t flags, int p1, int p2, int32_t bot, int32_t top, int texture,
                      int bot_floor, int top_floor, int effect) {
    // The closing 0 is the length, which tells install() to work it out from the two points.
    walls.push_back({flags, p1, p2, F(bot), F(top), texture, bot_floor, top_floor, effect, 0});
    return static_cast<int>(walls.size()) - 1;
}

int ZoneBuilder::object(int point, int32_t height, int texture) {
    objects.push_back({point, F(height), texture});
    return static_cast<int>(objects.size()) - 1;
}

// Goes from the records others refer to up to those that refer to them. Each vector gets its full
// size before addresses within it are taken, as growing it later would leave those pointers
// dangling. The builder is only read, so it can be changed and installed again.
void ZoneBuilder::install() {
    g_textures.assign(textures.size(), Texture{});
    g_pixels.clear();
    for (size_t i = 0; i < textures.size(); ++i) {
        const TextureDesc& s = textures[i];
        Texture& t = g_textures[i];
        // Four bytes, so the closing zero of the string goes in too.
        std::memcpy(t.Header.Header, "TX3", 4);
        t.Header.Width = s.width;
        t.Header.Height = s.height;
        t.Header.Width2 = s.width2;
        t.Header.Height2 = width2_of(s.height);
        t.Header.Frames = s.frames;
        t.Header.FPS = s.fps;
        // Frames to advance in one step, at twelve steps a second: an FPS of 6 gives half a frame,
        // and 0 keeps the texture still.
        t.FrameStep = fixed_div(F(s.fps), F(12));
        g_pixels.push_back(s.pixels);
    }
    // The pixel pointers are taken in a second loop, once g_pixels has stopped growing.
    for (size_t i = 0; i < textures.size(); ++i) {
        g_textures[i].Pixels = g_pixels[i].data();
        g_textures[i].FramePixels = g_pixels[i].data();
        // The texels of one frame, not of the whole block: the panel's four frames hold 16384
        // texels, but its FrameSize is 4096.
        g_textures[i].FrameSize = textures[i].width * textures[i].height;
    }
    g_effects = effects;
    g_points.assign(points.size(), Point{});
    for (size_t i = 0; i < points.size(); ++i) {
        g_points[i].X = points[i].first;
        g_points[i].Y = points[i].second;
    }
    // Any negative index becomes null. An index past the end is not caught, so the builder's
    // indices must come from its own calls.
    auto tex = [](int i) { return i < 0 ? nullptr : &g_textures[static_cast<size_t>(i)]; };
    auto eff = [](int i) { return i < 0 ? nullptr : &g_effects[static_cast<size_t>(i)]; };
    g_floors.assign(floors.size(), Floor{});
    for (size_t i = 0; i < floors.size(); ++i) {
        g_floors[i].Height = floors[i].height;
        g_floors[i].Texture = tex(floors[i].texture);
        g_floors[i].Effect = eff(floors[i].effect);
    }
    auto flo = [](int i) { return i < 0 ? nullptr : &g_floors[static_cast<size_t>(i)]; };
    g_walls.assign(walls.size(), Wall{});
    for (size_t i = 0; i < walls.size(); ++i) {
        const WallDesc& s = walls[i];
        Wall& w = g_walls[i];
        w.Flags = s.flags;
        // Points do not pass through a null check like the one for textures: every wall needs two
        // real point indices.
        w.Point1 = &g_points[static_cast<size_t>(s.point1)];
        w.Point2 = &g_points[static_cast<size_t>(s.point2)];
        w.Bot = s.bot;
        w.Top = s.top;
        double dx = (points[static_cast<size_t>(s.point2)].first -
                     points[static_cast<size_t>(s.point1)].first) /
                    65536.0;
        double dy = (points[static_cast<size_t>(s.point2)].second -
                     points[static_cast<size_t>(s.point1)].second) /
                    65536.0;
        // A computed length is rounded to whole units: a wall from (0, 0) to (3, 4) gets 5, and
        // one to (1, 1) gets 1 rather than 1.414. A length given in the description is used as it
        // stands, in fixed point.
        w.Length =
            s.length != 0 ? s.length : F(static_cast<int32_t>(std::lround(std::hypot(dx, dy))));
        w.Texture = tex(s.texture);
        w.BotFloor = flo(s.bot_floor);
        w.TopFloor = flo(s.top_floor);
        w.Effect = eff(s.effect);
    }
    g_objects.assign(objects.size(), Object{});
    for (size_t i = 0; i < objects.size(); ++i) {
        g_objects[i].Point = &g_points[static_cast<size_t>(objects[i].point)];
        g_objects[i].Height = objects[i].height;
        g_objects[i].Texture = tex(objects[i].texture);
    }
    Textures = g_textures.empty() ? nullptr : g_textures.data();
    // The counts are 16 bits wide, so a list may hold at most 32767 records.
    TextureCount = static_cast<int16_t>(g_textures.size());
    Effects = g_effects.empty() ? nullptr : g_effects.data();
    EffectCount = static_cast<int16_t>(g_effects.size());
    Points = g_points.data();
    PointCount = static_cast<int16_t>(g_points.size());
    Floors = g_floors.data();
    FloorCount = static_cast<int16_t>(g_floors.size());
    Walls = g_walls.data();
    WallCount = static_cast<int16_t>(g_walls.size());
    Objects = g_objects.data();
    ObjectCount = static_cast<int16_t>(g_objects.size());
    // Comes last, when the arrays and their counts are all in place.
    render_setup_records();
}

// Courses 16 texels high, with every second one shifted by half a brick. The upright joints fall
// at columns 31 and 63 in even courses, and at 15 and 47 in odd ones.
int brick_texture(ZoneBuilder& z) {
    return z.texture(64, 64, [](int c, int r) {
        int course = r / 16;
        int shift = (course % 2) * 16;
        bool mortar = r % 16 == 15 || (c + shift) % 32 == 31;
        return mortar ? CODE_MORTAR : CODE_BRICK;
    });
}

int floor_texture(ZoneBuilder& z) {
    return z.texture(64, 64, [](int c, int r) {
        return ((c / 32) + (r / 32)) % 2 == 0 ? CODE_FLOOR_A : CODE_FLOOR_B;
    });
}

int ceiling_texture(ZoneBuilder& z) {
    return z.texture(32, 32, [](int c, int r) {
        return (c % 16 == 0 || r % 16 == 0) ? CODE_CEIL_B : CODE_CEIL_A;
    });
}

// Bars 4 texels thick every 16 leave gaps of 12 by 12 filled with texel 0. The scene puts this
// texture on its masked walls.
int grille_texture(ZoneBuilder& z) {
    return z.texture(64, 64,
                     [](int c, int r) { return (c % 16 < 4 || r % 16 < 4) ? CODE_BAR : 0; });
}

int figure_texture(ZoneBuilder& z) {
    // Stored column c is picture column c; texel r is picture row r from the top.
    return z.texture(64, 32, [](int c, int r) -> uint8_t {
        int dx = c - 16;
        if (r < 20) {
            int dy = r - 10;
            // The head is a disc of radius 8 about column 16, row 10, so it spans rows 2 to 18.
            // The corners around it stay 0.
            if (dx * dx + dy * dy <= 64) {
                bool eye = r == 8 && (c == 13 || c == 19);
                return eye ? CODE_EYE : CODE_HEAD;
            }
            return 0;
        }
        // The body widens downwards by one texel on each side every five rows: 9 columns across at
        // row 20, 25 at row 63.
        int half = 4 + (r - 20) / 5;
        return std::abs(dx) <= half ? CODE_BODY : 0;
    });
}

int stone_texture(ZoneBuilder& z) {
    return z.texture(64, 64, [](int c, int r) {
        // Blocks of 8 by 8. The sum divides by 5 just when the two block numbers differ by a
        // multiple of 5, which gives diagonals: block (1, 1) makes 10 and is STONE_B, block (1, 0)
        // makes 7 and is not.
        return ((c / 8) * 7 + (r / 8) * 3) % 5 == 0 ? CODE_STONE_B : CODE_STONE_A;
    });
}

int sky_texture(ZoneBuilder& z) {
    return z.texture(128, 256, [](int c, int r) {
        // The cloud's upper edge waves about row 40 by at most 15 rows, and the band below it is 6
        // to 18 rows thick.
        double cloud = std::sin(c * 0.09) * 10 + std::sin(c * 0.23 + 1) * 5 + 40;
        return (r > cloud && r < cloud + 12 + 6 * std::sin(c * 0.05)) ? CODE_CLOUD : CODE_SKY;
    });
}

int panel_texture(ZoneBuilder& z) {
    int tex = z.texture(64, 64, [](int c, int r) -> uint8_t {
        return (c / 16 + r / 16) % 2 == 0 ? CODE_STONE_A : CODE_CEIL_B;
    });
    // The reference holds only while no texture is added to the builder, since a push to
    // z.textures may move the records.
    ZoneBuilder::TextureDesc& t = z.textures[static_cast<size_t>(tex)];
    t.frames = 4;
    t.fps = 6;
    // Frames 1 to 3 follow frame 0 in the same block, each with the pattern 4 columns further on:
    // column 12 of frame 1 looks like column 16 of frame 0.
    for (int frame = 1; frame < 4; ++frame) {
        for (int c = 0; c < 64; ++c)
            for (int r = 0; r < 64; ++r)
                t.pixels.push_back(((c + 4 * frame) / 16 + r / 16) % 2 == 0 ? CODE_STONE_A
                                                                            : CODE_CEIL_B);
    }
    return tex;
}

// The heap must exist before the render buffers are taken from it. Tests that start the engine
// anew repeat those two calls but keep the sine table made here.
void render_test_setup() {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "render_tests";
    host_open(config);
    text_init();
    heap_init();
    render_allocate_buffers();
    // Sines of 0 to 359 degrees, then the cosines of the same angles from entry 360, all in 16.16:
    // entry 30 is 32768 and entry 360 is 65536.
    g_sincos.resize(720);
    for (int k = 0; k < 360; ++k) {
        g_sincos[static_cast<size_t>(k)] =
            static_cast<Fixed>(std::lround(std::sin(k * M_PI / 180) * 65536));
        g_sincos[static_cast<size_t>(360 + k)] =
            static_cast<Fixed>(std::lround(std::cos(k * M_PI / 180) * 65536));
    }
    SinCos = g_sincos.data();
    // Palette: 16 base colours, each darkened by the 16 levels; shade table L takes
    // texel t to t + 16 L, so every pixel tells its level and, below 16, its texel.
    static const uint8_t base[16][3] = {{0, 0, 0},    {48, 16, 10}, {40, 40, 36}, {44, 40, 30},
                                        {26, 22, 16}, {50, 50, 46}, {36, 36, 40}, {20, 34, 60},
                                        {60, 60, 62}, {30, 34, 38}, {12, 40, 14}, {56, 44, 34},
                                        {4, 4, 4},    {34, 30, 26}, {22, 20, 18}, {63, 0, 63}};
    // 768 bytes for 256 colours of three channels, then 16 shade tables of 256 bytes each.
    g_palette.assign(768 + 16 * 256, 0);
    for (int i = 0; i < 256; ++i) {
        // The high four bits choose the darkness, the low four the base colour. Entry 33 is level
        // 2 of colour 1, so its red is 48 * 14 / 16 = 42. Even level 15 keeps a sixteenth of the
        // colour.
        int level = i >> 4, code = i & 15;
        for (int ch = 0; ch < 3; ++ch)
            g_palette[static_cast<size_t>(i * 3 + ch)] =
                static_cast<uint8_t>(base[code][ch] * (16 - level) / 16);
    }
    // The sum wraps at 256: texel 5 at level 3 becomes 53, but texel 20 at level 15 becomes 4.
    // Codes below 16 do not wrap.
    for (int level = 0; level < 16; ++level)
        for (int t = 0; t < 256; ++t)
            g_palette[static_cast<size_t>(768 + level * 256 + t)] =
                static_cast<uint8_t>(t + 16 * level);
    PaletteBlock = g_palette.data();
    VgaWindow = g_vga;
}

// Switches to another screen size, ending the program if that is refused. An installed world
// survives, as its arrays lie outside the heap, but the player's rays depend on the screen, so
// set_player() has to be called again.
void render_test_screen(int32_t scale, int32_t base_width) {
    if (!screen_setup(scale, base_width)) std::abort();
    heap_init(); // a new block: the buffers of the screen before are gone
    render_allocate_buffers();
    render_setup_records();
}

// draw_frame() does not call this. Without it, places the frame leaves undrawn keep what the frame
// before put there.
void clear_frame() {
    std::memset(Pix, CODE_UNDRAWN, static_cast<size_t>(Screen.pixels()));
    for (int r = 0; r < Screen.Height; ++r) HLines[r].RunStart = 0;
    plane_runs_begin_frame();
}

// Sets the place, the angles and everything derived from them, but not the speeds or FloorBelow,
// which keep their old values. A test that needs those fresh must set them itself.
void set_player(int32_t x, int32_t y, int32_t height, int16_t heading, int16_t look,
                int16_t horizon, int32_t shade_distance) {
    Player& p = ThePlayer;
    p.X = F(x);
    p.Y = F(y);
    p.Height = F(height);
    p.Heading = heading;
    p.LookOffset = look;
    p.HorizonRow = horizon;
    p.ShadeDistance = F(shade_distance);
    // Angles go in negated. Movement follows the heading alone, while the view adds the look
    // offset: heading 30 with look -10 moves along -30 and looks along -20.
    p.MoveSin = sin_deg(static_cast<int16_t>(-heading));
    p.MoveCos = cos_deg(static_cast<int16_t>(-heading));
    p.ViewSin = sin_deg(static_cast<int16_t>(-heading - look));
    p.ViewCos = cos_deg(static_cast<int16_t>(-heading - look));
    // The two edges of the view are the view direction scaled by k1, with k2 added across it to
    // either side. At angle 0 the left ray is (k1, -k2) and the right one (k1, k2).
    const Fixed k1 = Screen.RayAhead, k2 = Screen.RaySide;
    p.LeftRayX = fixed_mul(p.ViewCos, k1) + fixed_mul(p.ViewSin, k2);
    p.RightRayX = fixed_mul(p.ViewCos, k1) - fixed_mul(p.ViewSin, k2);
    p.LeftRayY = fixed_mul(p.ViewSin, k1) - fixed_mul(p.ViewCos, k2);
    p.RightRayY = fixed_mul(p.ViewSin, k1) + fixed_mul(p.ViewCos, k2);
}

// Draws one frame from the installed world and the player, and returns how many wall passes it
// took, at least 1.
int draw_frame() {
    int16_t pass = 1;
    for (;; ++pass) {
        transform_points();
        // A result other than 0 asks for another pass, and the points are transformed again before
        // it.
        if (wall_pass(pass) == 0) break;
    }
    object_pass();
    const int16_t columns = static_cast<int16_t>(Screen.Width);
    for (int16_t x = 0; x < columns; ++x) first_column_pass(x);
    // Stands between two full sweeps: every column has had its first pass before the hand-over,
    // and none its second.
    hand_over();
    for (int16_t x = 0; x < columns; ++x) second_column_pass(x);
    present_frame(Pix);
    return pass;
}

// Counts the pixels a frame leaves alone by drawing it over two backgrounds. A drawn pixel comes
// out the same both times, an undrawn one shows 0x00 and then 0xFF. This relies on both draws
// giving the same picture, so nothing may move between them. Afterwards Pix holds the second.
int32_t undrawn_in_frame() {
    const size_t pixels = static_cast<size_t>(Screen.pixels());
    std::memset(Pix, 0x00, pixels);
    draw_frame();
    // A copy, because the second draw writes into the same buffer.
    std::vector<uint8_t> first(Pix, Pix + pixels);
    std::memset(Pix, 0xFF, pixels);
    draw_frame();
    int32_t count = 0;
    for (size_t i = 0; i < pixels; ++i) count += first[i] != Pix[i] ? 1 : 0;
    return count;
}

// The usual CRC-32, as in zip and PNG, over the palette indices in Pix. The colours themselves do
// not enter into it.
uint32_t frame_crc() {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < Screen.pixels(); ++i) {
        crc ^= Pix[i];
        // Subtracting the low bit from 0 gives all ones or all zeros, so the polynomial is applied
        // only when the bit shifted out was 1.
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Does nothing unless the build defines the output directory. The name comes without its
// extension.
void save_frame_png(const std::string& name) {
#ifdef RENDER_TEST_OUTPUT_DIR
    std::string path = std::string(RENDER_TEST_OUTPUT_DIR) + "/" + name + ".png";
    host_write_png(path.c_str(), Pix, Screen.Width, Screen.Height, PaletteBlock);
#else
    (void)name;
#endif
}

// Fills the builder with a hall, a courtyard joined to it by an opening, a pillar, a grille and
// two figures. Nothing reaches the engine until install() or write_zone_files(). The indices
// returned also fit the engine's arrays after either way of loading, provided the builder was
// empty at the start.
Scene build_scene(ZoneBuilder& z) {
    Scene s{};
    int brick = brick_texture(z), stone = stone_texture(z), fl = floor_texture(z);
    int ce = ceiling_texture(z), grille = grille_texture(z), figure = figure_texture(z);
    int panel = panel_texture(z);
    Effect moving{};
    moving.Flags = EFFECT_TEXMOVE;
    moving.DeltaU = fixed_div(F(12), F(12)); // one texel a frame at 12 a second
    s.yard_effect = z.effect(moving);
    Effect dim{};
    dim.Flags = EFFECT_FADING;
    // The change per step stays 0, so this is a constant fade.
    dim.FadeValue = F(6);
    int dim_effect = z.effect(dim);
    s.hall_floor = z.floor(0, fl);
    // A ceiling is a floor record too. Its height of 160 is where the hall's walls and the lintel
    // end.
    s.hall_ceiling = z.floor(160, ce);
    s.yard_floor = z.floor(0, fl, s.yard_effect);

    const uint16_t room = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;
    const uint16_t yard = WALL_VISIBLE | WALL_BOTEDGE | WALL_SKYWALL;
    auto wall = [&](uint16_t flags, int x1, int y1, int x2, int y2, int bot, int top, int tex,
                    int bf, int tf, int effect = -1) {
        // Each wall gets two points of its own, even where corners meet, so moving one wall's
        // point leaves its neighbour where it was.
        int p1 = z.point(x1, y1);
        int p2 = z.point(x2, y2);
        z.wall(flags, p1, p2, bot, top, tex, bf, tf, effect);
    };
    // The hall, clockwise so that its inside lies to the right of every wall.
    wall(room, 0, 0, 0, 256, 0, 0, brick, s.hall_floor, s.hall_ceiling);
    wall(room, 0, 256, 0, 512, 0, 0, panel, s.hall_floor, s.hall_ceiling);
    wall(room, 0, 512, 512, 512, 0, 0, stone, s.hall_floor, s.hall_ceiling, dim_effect);
    wall(room, 512, 512, 512, 320, 0, 0, brick, s.hall_floor, s.hall_ceiling);
    // Together with the wall before it this leaves y 192 to 320 open, the 128 units of the
    // opening.
    wall(room, 512, 192, 512, 0, 0, 0, brick, s.hall_floor, s.hall_ceiling);
    wall(room, 512, 0, 0, 0, 0, 0, stone, s.hall_floor, s.hall_ceiling);
    // The opening seen from the hall: a lintel under the ceiling, the hall floor's edge.
    wall(WALL_VISIBLE | WALL_TOPEDGE, 512, 320, 512, 192, 128, 0, stone, -1, s.hall_ceiling);
    // Not visible and without a texture: it only carries the edge of the floor.
    wall(WALL_BOTEDGE, 512, 320, 512, 192, 0, 0, -1, s.hall_floor, -1);
    // The courtyard.
    wall(yard, 512, -256, 512, 192, 0, 192, stone, s.yard_floor, -1);
    wall(yard, 512, 320, 512, 768, 0, 192, stone, s.yard_floor, -1);
    wall(yard, 512, 768, 1536, 768, 0, 192, brick, s.yard_floor, -1);
    wall(yard, 1536, 768, 1536, -256, 0, 192, stone, s.yard_floor, -1);
    wall(yard, 1536, -256, 512, -256, 0, 192, brick, s.yard_floor, -1);
    // The opening seen from the courtyard.
    wall(WALL_VISIBLE | WALL_SKYWALL, 512, 192, 512, 320, 128, 160, stone, -1, -1);
    wall(WALL_BOTEDGE, 512, 192, 512, 320, 0, 0, -1, s.yard_floor, -1);
    // A pillar, its outside to the right of its walls.
    wall(yard, 960, 96, 1088, 96, 0, 256, brick, s.yard_floor, -1);
    wall(yard, 1088, 96, 1088, 224, 0, 256, brick, s.yard_floor, -1);
    wall(yard, 1088, 224, 960, 224, 0, 256, brick, s.yard_floor, -1);
    wall(yard, 960, 224, 960, 96, 0, 256, brick, s.yard_floor, -1);
    // A grille seen from both sides.
    wall(WALL_VISIBLE | WALL_MASKED, 800, 560, 800, 340, 0, 128, grille, -1, -1);
    // The same line with its ends swapped, which turns its face the other way.
    wall(WALL_VISIBLE | WALL_MASKED, 800, 340, 800, 560, 0, 128, grille, -1, -1);
    z.object(z.point(700, 256), 0, figure);
    z.object(z.point(900, 450), 0, figure);
    // The sky takes index 7 after the seven textures above, and no wall, floor or object here
    // names it.
    sky_texture(z);
    return s;
}

// Empty until render_test_setup() has run. write_zone_files() stores the same bytes as
// PALETTE.PAL.
const std::vector<uint8_t>& fixture_palette() {
    return g_palette;
}

// Writes the low 16 bits, low byte first. A -1 becomes FF FF, which is how a missing texture,
// floor or effect is stored.
static void put_word(std::vector<uint8_t>& out, int32_t word) {
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

// Always 16 bytes: a shorter name is filled up with zeros, a longer one is cut. A name of exactly
// 16 has no closing zero.
static void put_name(std::vector<uint8_t>& out, const std::string& name) {
    for (size_t i = 0; i < 16; ++i)
        out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

static bool write_file(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size; // fwrite wants a buffer
    // The close comes first so that it happens even after a short write. Its result counts because
    // buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

// Writes the world as a zone file, a file for each texture and the palette, into a directory that
// must exist. After the start position come the lists, each as a letter, a count and its records.
// False comes back at the first failure, and files written before it stay.
bool write_zone_files(const ZoneBuilder& z, const std::string& dir, int32_t x, int32_t y,
                      int32_t height) {
    std::vector<uint8_t> zone;
    put_word(zone, 0x435A);
    put_word(zone, 'P');
    put_word(zone, 0);
    put_word(zone, x);
    put_word(zone, y);
    put_word(zone, height);
    put_name(zone, "PALETTE.PAL");
    put_word(zone, 'T');
    put_word(zone, static_cast<int32_t>(z.textures.size()));
    for (size_t i = 0; i < z.textures.size(); ++i) {
        const ZoneBuilder::TextureDesc& t = z.textures[i];
        char name_buffer[32];
        // Names run from T0.TEX to T999.TEX, so they are distinct for up to 1000 textures.
        std::snprintf(name_buffer, sizeof name_buffer, "T%u.TEX", static_cast<unsigned>(i % 1000));
        const std::string name = name_buffer;
        put_name(zone, name);
        TextureHeader header{};
        std::memcpy(header.Header, "TX3", 4);
        header.Width = t.width;
        header.Height = t.height;
        header.Width2 = t.width2;
        header.Height2 = width2_of(t.height);
        header.Frames = t.frames;
        header.FPS = t.fps;
        // The header goes out as it lies in memory, followed by the pixels of all frames in order.
        std::vector<uint8_t> file(sizeof header);
        std::memcpy(file.data(), &header, sizeof header);
        file.insert(file.end(), t.pixels.begin(), t.pixels.end());
        if (!write_file(dir + "/" + name, file.data(), file.size())) return false;
    }
    put_word(zone, 'V');
    put_word(zone, static_cast<int32_t>(z.points.size()));
    for (const auto& p : z.points) {
        put_word(zone, fixed_int(p.first));
        put_word(zone, fixed_int(p.second));
    }
    put_word(zone, 'E');
    put_word(zone, static_cast<int32_t>(z.effects.size()));
    for (const Effect& e : z.effects) {
        // The flags are wider than a word, so they go out in two halves, the low one first.
        put_word(zone, static_cast<int32_t>(e.Flags & 0xFFFF));
        put_word(zone, static_cast<int32_t>(e.Flags >> 16));
        // The file holds speeds per second, the effect holds them per step at twelve steps a
        // second: a DeltaU of one texel is written as 12.
        auto per_second = [](Fixed delta) { return fixed_mul(delta, F(12)); };
        // The two offsets have a value and a speed each, the other four groups a value, minimum,
        // maximum and speed: 4 + 16 = 20 words. The order is that of the file.
        const Fixed words[20] = {e.OffsetU,   per_second(e.DeltaU),
                                 e.OffsetV,   per_second(e.DeltaV),
                                 e.TopValue,  e.TopMin,
                                 e.TopMax,    per_second(e.TopDelta),
                                 e.BotValue,  e.BotMin,
                                 e.BotMax,    per_second(e.BotDelta),
                                 e.HValue,    e.HMin,
                                 e.HMax,      per_second(e.HDelta),
                                 e.FadeValue, e.FadeMin,
                                 e.FadeMax,   per_second(e.FadeDelta)};
        for (Fixed w : words) put_word(zone, fixed_int(w));
    }
    put_word(zone, 'F');
    put_word(zone, static_cast<int32_t>(z.floors.size()));
    for (const ZoneBuilder::FloorDesc& f : z.floors) {
        put_word(zone, 1);
        put_word(zone, fixed_int(f.height));
        put_word(zone, f.texture);
        put_word(zone, f.effect);
    }
    put_word(zone, 'W');
    put_word(zone, static_cast<int32_t>(z.walls.size()));
    for (const ZoneBuilder::WallDesc& w : z.walls) {
        const auto& a = z.points[static_cast<size_t>(w.point1)];
        const auto& b = z.points[static_cast<size_t>(w.point2)];
        double dx = (b.first - a.first) / 65536.0, dy = (b.second - a.second) / 65536.0;
        // The length keeps its fraction here, cut to 16.16, where install() rounds to whole units.
        // From (0, 0) to (1, 1) it is 92681, written as 0x6A09 and then 1. A length set in the
        // description is not used.
        auto length = static_cast<uint32_t>(std::hypot(dx, dy) * 65536.0);
        put_word(zone, w.flags);
        put_word(zone, w.point1);
        put_word(zone, w.point2);
        // Top goes before bottom, here and for the two floors below, the reverse of the order in
        // which wall() takes them.
        put_word(zone, fixed_int(w.top));
        put_word(zone, fixed_int(w.bot));
        put_word(zone, static_cast<int32_t>(length & 0xFFFF));
        put_word(zone, static_cast<int32_t>(length >> 16));
        put_word(zone, w.texture);
        put_word(zone, w.effect);
        put_word(zone, w.top_floor);
        put_word(zone, w.bot_floor);
    }
    put_word(zone, 'O');
    put_word(zone, static_cast<int32_t>(z.objects.size()));
    for (const ZoneBuilder::ObjectDesc& o : z.objects) {
        put_word(zone, 0);
        put_word(zone, o.point);
        put_word(zone, fixed_int(o.height));
        put_word(zone, 0);
        put_word(zone, o.texture);
    }
    // The textures are already on disk when the zone that names them is written. The palette
    // follows only if the zone succeeded.
    return write_file(dir + "/KORVANE.ZON", zone.data(), zone.size()) &&
           write_file(dir + "/PALETTE.PAL", g_palette.data(), g_palette.size());
}
