// The demo zone as the engine loads it, for the sweep: the world read from the demo's
// directory on a headless machine, the rooms its source describes, and single frames
// drawn from any place, heading and look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

struct MapPoint {
    double X, Y;
};

// A convex room of the playable area, from a "# room NAME floor=FLOOR x,y x,y ..." line
// of the zone source: its corners in map order and the floor the player stands on there.
struct Room {
    std::string Name;
    std::string FloorName;
    int FloorIndex = -1;
    std::vector<MapPoint> Corners;
};

// Reads the "# room" lines and resolves their floor names against the "floor NAME" lines
// (floors are numbered in the order of their lines). Empty on failure, with error set.
std::vector<Room> read_rooms(const std::string& source_path, std::string* error);

// Inside or on the border of a convex room (corners in either order).
bool room_contains(const Room& room, MapPoint p, double tolerance = 0.0);
// The room that contains the point, or null.
const Room* room_at(const std::vector<Room>& rooms, MapPoint p, double tolerance = 0.0);

// Opens a headless machine, enters the directory and loads MATH.TBL, KORVANE.ZON, the
// textures and the palette, then sets up the renderer as start-up does. Later calls do
// nothing: the world is loaded once per process.
void open_demo(const std::string& directory);

// Draws at another screen from here on (N 1 to 4, the shape's columns at 1x, as
// screen_setup takes them): the renderer's buffers are taken again from the heap.
void use_screen(int32_t scale, int32_t base_width);

// The player's start as the zone gives it: X, Y and the eye's height.
MapPoint demo_start(double* eye = nullptr);

// Puts the player at rest at (x, y) with its eye 64 above height floor, facing heading
// with the given look offset and horizon row. Speeds and the floor under the player are
// cleared, as at the start of a zone.
void place_player(double x, double y, int32_t floor, int16_t heading, int16_t look = 0,
                  int16_t horizon = 100);

// One pass of the frame loop as the engine runs it (player control, then the frame),
// with the given keys held down (scan codes; grey arrows are 80h + their code).
void run_frame(const std::vector<uint8_t>& keys = {});

// The renderer's counts of the last frame.
int32_t last_vdraw_count();
int32_t last_vline_count();

// Draws the current view twice, over two different fillings of the frame, without
// moving the world; returns the number of pixels that neither drawing touched.
int32_t undrawn_pixels();

// The frame as an RGB PNG through the zone's palette; pixels in mark (if given) in magenta.
bool save_view_png(const std::string& path, const std::vector<bool>* mark = nullptr);
// Which pixels the last undrawn_pixels() call found untouched.
const std::vector<bool>& undrawn_mask();
