// The map view: the zone seen from above in MapView, world<->screen rules, the view
// centre, zoom and grid, and the snapped cursor shown in the coordinate box.
#pragma once

#include <cstdint>

#include "layout.h" // the drawing area MAP_LEFT .. MAP_BOTTOM and the picking origin

int world_to_screen_x(int wx); // drawing-area coordinates (relative to MAP_LEFT, MAP_TOP)
int world_to_screen_y(int wy);
int screen_to_world_x(int px); // from a screen pointer position (see MAP_PICK_LEFT)
int screen_to_world_y(int py);
int16_t snap_to_grid(int w);

void keep_view_inside();
void draw_map();
void track_cursor();     // from the last pointer position
void reset_cursor_box(); // the coordinate box forgets the pair it showed (0, 0)
void recentre_view();    // right click in MapView
void zoom_in();
void zoom_out();
// The wheel: in (notches > 0) or out, the world position under the pointer staying put.
void zoom_at_pointer(int notches);
void ask_grid_step();

// Map primitives for other modules; they set and reset the map viewport themselves.
void draw_point(int16_t wx, int16_t wy, uint8_t colour);
void draw_segment(int ax, int ay, int bx, int by, uint8_t colour);
