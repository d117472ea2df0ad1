// The right-hand column: mode buttons, the property panel of the current record and the
// Prev/Next bar, and editing the current record's fields by clicking its panel.
#pragma once

#include "model.h"

#include <cstddef>

void select_mode();
void mode_click();
void prev_next_click();
void draw_panel();
void panel_click();

// The Texs panel itself is drawn and clicked by the texture list (textures.h).

// What reference ref of a kind names, as the panels show it beside the index with the
// names on: a texture's file name, a floor's height and texture, a point's place "(X,Y)",
// an effect's groups that are on ("still" for none), and "none" for a negative index or
// one past the table. Longer than room characters it loses the extension of its last word
// first, then it is cut to room with '>' as its last character.
void reference_name(RecordKind kind, int16_t ref, int room, char* out, size_t size);
