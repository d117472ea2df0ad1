// The picking rules: which region, mode cell, panel row or list entry lies under a
// screen position, and which point lies at a world position.
#pragma once

#include <cstdint>

#include "layout.h"

bool strictly_inside(const RegionRect& r, int x, int y);
int region_at(int x, int y);     // the last region strictly containing (x, y), or -1
int mode_box_cell(int x, int y); // 0..8 for a pointer strictly inside ModeBox
int panel_row(int x, int y);     // row in Panel; 0 outside it; -1 above row 0
int panel_row();                 // of the pointer
int list_row_index();            // the point in the Points list row under the pointer
// find_point (the first point at exactly (x, y)) is declared with the tables in model.h.

// On the map, things are picked within a few screen pixels of the pointer, at any zoom
// and grid step. A point the snapped cursor lands on exactly comes first, as it always
// did; else the nearest one within PICK_RADIUS. Each returns the kind's count when none.
constexpr int PICK_RADIUS = 3;
int16_t point_near_pointer();
int16_t object_near_pointer(); // within its circle's radius
int16_t wall_near_pointer();   // the nearest wall line
