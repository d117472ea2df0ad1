// The map view: the zone seen from above in MapView, world<->screen rules, the view
// centre, zoom and grid, and the snapped cursor shown in the coordinate box.
#pragma once

#include <cstdint>

// Drawing area inside MapView, in screen pixels.
constexpr int MAP_LEFT = 11, MAP_TOP = 46, MAP_RIGHT = 409, MAP_BOTTOM = 444;

int world_to_screen_x(int wx); // drawing-area coordinates (relative to (11, 46))
int world_to_screen_y(int wy);
int screen_to_world_x(int px); // from a screen pointer position
int screen_to_world_y(int py);
int16_t snap_to_grid(int w);

void keep_view_inside();
void draw_map();
void track_cursor();     // from the last pointer position
void reset_cursor_box(); // the coordinate box forgets the pair it showed (0, 0)
void recentre_view();    // right click in MapView
void zoom_in();
void zoom_out();
void ask_grid_step();

// Map primitives for other modules; they set and reset the map viewport themselves.
void draw_point(int16_t wx, int16_t wy, uint8_t colour);
void draw_segment(int ax, int ay, int bx, int by, uint8_t colour);
