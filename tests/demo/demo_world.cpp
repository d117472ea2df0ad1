/*
 * Runs the engine without a display for the demo zone's tests and tools, and reads the rooms
 * listed in the zone's source text. open_demo must come first: it starts the headless host, loads
 * the tables and the zone and sets up the renderer, all in the engine's global state. After that
 * place_player sets the view, run_frame advances and draws it, and undrawn_pixels draws the same
 * view twice more to find pixels the renderer never wrote. That leaves a mask, which save_view_png
 * can paint over the picture.
 */
#include "demo_world.h"

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/fixed_math.h"
#include "core/screen.h"
#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/render_state.h"
#include "world/control.h"

// ---- rooms --------------------------------------------------------------------------

std::vector<Room> read_rooms(const std::string& source_path, std::string* error) {
    // Rooms are written as comment lines of the form "# room NAME floor=F X,Y X,Y X,Y", beside the
    // "floor NAME" lines they refer to. On failure the result is empty and error says why; on
    // success error is left untouched.
    std::ifstream in(source_path);
    if (!in) {
        *error = "cannot read " + source_path;
        return {};
    }
    std::vector<std::string> floors;
    std::vector<Room> rooms;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // A floor's index is its place among the floor lines, counted from 0.
        if (first == "floor" && !second.empty()) {
            floors.push_back(second);
            continue;
        }
        if (first != "#" || second != "room") continue;
        Room room;
        std::string floor_field, corner;
        words >> room.Name >> floor_field;
        if (room.Name.empty() || floor_field.rfind("floor=", 0) != 0) {
            *error =
                source_path + ":" + std::to_string(number) + ": a room needs a name and floor=";
            return {};
        }
        room.FloorName = floor_field.substr(6);
        while (words >> corner) {
            MapPoint p{};
            if (std::sscanf(corner.c_str(), "%lf,%lf", &p.X, &p.Y) != 2) {
                *error = source_path + ":" + std::to_string(number) + ": bad corner " + corner;
                return {};
            }
            room.Corners.push_back(p);
        }
        if (room.Corners.size() < 3) {
            *error = source_path + ":" + std::to_string(number) + ": a room needs three corners";
            return {};
        }
        rooms.push_back(room);
    }
    // Names are resolved after the whole file is read, so a room may stand above the floor it
    // names. The check below relies on FloorIndex starting out negative.
    for (Room& room : rooms) {
        for (size_t i = 0; i < floors.size(); ++i)
            if (floors[i] == room.FloorName) room.FloorIndex = static_cast<int>(i);
        if (room.FloorIndex < 0) {
            *error = "room " + room.Name + ": no floor is named " + room.FloorName;
            return {};
        }
    }
    if (rooms.empty()) *error = "no room lines in " + source_path;
    return rooms;
}

bool room_contains(const Room& room, MapPoint p, double tolerance) {
    // On the inner side of every edge, for one winding or the other.
    int sign = 0;
    const size_t n = room.Corners.size();
    // side is the signed distance of p from the line through the edge. In the square (0,0) (10,0)
    // (10,10) (0,10), the point (5,2) gives 2 for the first edge and positive values for the
    // others, so it is inside. One differing sign puts it outside, which holds only for convex
    // rooms. An edge within the tolerance has no say.
    for (size_t i = 0; i < n; ++i) {
        const MapPoint a = room.Corners[i], b = room.Corners[(i + 1) % n];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        const double side = ((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / length;
        if (std::fabs(side) <= tolerance) continue;
        const int s = side > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

// The first match wins where rooms touch or overlap. The pointer is into the caller's vector and
// lasts only as long as its elements stay in place.
const Room* room_at(const std::vector<Room>& rooms, MapPoint p, double tolerance) {
    for (const Room& room : rooms)
        if (room_contains(room, p, tolerance)) return &room;
    return nullptr;
}

// ---- the engine on a headless machine ----------------------------------------------

static Player Start; // the player as the zone file left it

// Opens once per process; later calls return at once, whatever directory they name. The process
// stays in the directory, so relative paths used afterwards start from there.
void open_demo(const std::string& directory) {
    static bool open = false;
    if (open) return;
    open = true;
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "demo_tests";
    if (host_open(config) != 0) {
        std::fprintf(stderr, "cannot open the headless machine\n");
        std::exit(2);
    }
    text_init();
    heap_init();
    if (chdir(directory.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s (build the demo-data target)\n", directory.c_str());
        std::exit(2);
    }
    if (load_math_table("MATH.TBL") != 0) std::exit(2);
    read_zone_file("KORVANE.ZON"); // ends the process on failure
    // Copied before place_player or a frame can move the player, so demo_start can still report
    // the original place.
    Start = ThePlayer;
    render_allocate_buffers();
    render_setup_records();
    ForwardBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    SideBrake = ForwardBrake;
    TurnBrake = ForwardBrake;
    Gravity = fixed_div(int_to_fixed(32), int_to_fixed(12));
    set_graphics_mode();
    if (PaletteBlock != nullptr) palette_upload(PaletteBlock);
    KeyState[1] = 0xFF;
}

MapPoint demo_start(double* eye) {
    if (eye != nullptr) *eye = Start.Height / 65536.0;
    return {Start.X / 65536.0, Start.Y / 65536.0};
}

// 16.16 fixed point, rounded to nearest: 1.5 becomes 98304.
static Fixed to_fixed(double v) {
    return static_cast<Fixed>(std::lround(v * 65536.0));
}

void place_player(double x, double y, int32_t floor, int16_t heading, int16_t look,
                  int16_t horizon) {
    Player& p = ThePlayer;
    p.X = to_fixed(x);
    p.Y = to_fixed(y);
    // The eye stands 64 units above the floor height given.
    p.Height = int_to_fixed(floor + 64);
    p.Heading = heading;
    p.LookOffset = look;
    p.HorizonRow = horizon;
    // Motion and the floor and ceiling found at the former place are cleared, so nothing carries
    // over into the next frame.
    p.ForwardSpeed = p.SideSpeed = p.TurnSpeed = p.ClimbSpeed = 0;
    p.ForwardDecel = p.SideDecel = p.TurnDecel = 0;
    p.FloorBelow = nullptr;
    p.CeilingAbove = nullptr;
}

// Holds the keys down for one frame. Control runs before drawing, so the picture already shows the
// move.
void run_frame(const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) KeyState[k] = 1;
    KeyState[1] = 0xFF;
    player_control();
    render_frame();
    for (uint8_t k : keys) KeyState[k] = 0;
    QuitFlag = 0;
}

int32_t last_vdraw_count() {
    return VDrawCount;
}

int32_t last_vline_count() {
    return VLineCount;
}

static std::vector<bool> Undrawn(64000, false);

void use_screen(int32_t scale, int32_t base_width) {
    if (!screen_setup(scale, base_width)) std::exit(2);
    render_allocate_buffers(); // from what the heap has left: the earlier ones stay unused
    render_setup_records();
    // The mask must have one entry per pixel of the new screen, because undrawn_pixels writes to
    // it by pixel index.
    Undrawn.assign(static_cast<size_t>(Screen.pixels()), false);
}

// Draws the current view again over a known filling, without player_control, so the player does
// not move between drawings.
static void draw_again(uint8_t filling) {
    std::memset(Pix, filling, static_cast<size_t>(Screen.pixels()));
    // Wall passes repeat until one returns 0, with 16 as the limit.
    for (int16_t pass = 1;; ++pass) {
        transform_points();
        if (wall_pass(pass) == 0 || pass >= 16) break;
    }
    object_pass();
    // The first pass covers every column before hand_over, and the second begins only after it.
    for (int16_t column = 0; column < Screen.Width; ++column) first_column_pass(column);
    hand_over();
    for (int16_t column = 0; column < Screen.Width; ++column) second_column_pass(column);
}

// A pixel the renderer writes comes out the same over both fillings, while an untouched one keeps
// 0x00 and then 0xFF. Colours 0 and 255 are therefore not mistaken for holes.
int32_t undrawn_pixels() {
    const size_t runs_bytes = static_cast<size_t>(Screen.Height) * sizeof(HLine);
    const int32_t pixels = Screen.pixels();
    std::vector<uint8_t> runs(runs_bytes);
    std::memcpy(runs.data(), HLines, runs_bytes);
    draw_again(0x00);
    std::vector<uint8_t> first(Pix, Pix + pixels);
    // Drawing changes HLines, so both drawings must start from the same copy or they could differ
    // for other reasons.
    std::memcpy(HLines, runs.data(), runs_bytes);
    draw_again(0xFF);
    int32_t count = 0;
    for (int i = 0; i < pixels; ++i) {
        Undrawn[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] != Pix[i];
        count += Undrawn[static_cast<size_t>(i)] ? 1 : 0;
    }
    return count;
}

const std::vector<bool>& undrawn_mask() {
    return Undrawn;
}

bool save_view_png(const std::string& path, const std::vector<bool>* mark) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so the file and its structures are released in
    // this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    const int width = Screen.Width, height = Screen.Height;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            const uint8_t* rgb = PaletteBlock + Pix[i] * 3;
            uint8_t* out = &row[static_cast<size_t>(x) * 3];
            if (mark != nullptr && (*mark)[static_cast<size_t>(i)]) {
                out[0] = 255;
                out[1] = 0;
                out[2] = 255;
            } else {
                // Widens 6-bit palette values to 8 bits by repeating the top bits below: 63
                // becomes 252 + 3 = 255, and 32 becomes 128 + 2 = 130.
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>((rgb[c] << 2) | (rgb[c] >> 4));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed save.
    return std::fclose(file) == 0;
}
