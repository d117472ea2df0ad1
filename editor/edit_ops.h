// Creating and deleting records from the map and the keyboard, keeping every reference
// valid and every use count equal to the references. A refusal says why in the prompt box.
#pragma once

#include <cstdint>

// A click in the map view with the given button mask (1 left, 2 right, 4 middle). The
// left button places the player start, a point, a wall or an object by mode, then the
// panel and the map are redrawn; the right button re-centres the view (map view).
void map_click(int buttons);

void add_point();  // at (CursorX, CursorY), unless one is there or the table is full
void add_wall();   // rubber band from the point under the cursor to a second point
void add_object(); // on the free point under the cursor, from ObjectTemplate
// The length of every wall ending on point p, computed as a new wall's is.
void measure_walls_of(int16_t p);
// Puts point p at (x, y) unless another point is there (the prompt box says so) or the
// place is off the map; its walls are measured again. Returns whether it moved.
bool move_point(int16_t p, int x, int y);

void insert_record(); // Enter, Insert: a new texture, floor or effect by mode
void delete_record(); // Delete, Backspace, a right click in the panel

// The record-level deletion behind delete_record, without drawing: removes record v of
// the kind of mode, refusing records in use; moves the last record into the freed slot,
// renumbers references to it and pulls templates back. Returns false when refused.
bool delete_kind_record(int mode, int v);
