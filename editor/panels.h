// The right-hand column: mode buttons, the property panel of the current record and the
// Prev/Next bar, and editing the current record's fields by clicking its panel.
#pragma once

void select_mode();
void mode_click();
void prev_next_click();
void draw_panel();
void panel_click();

// The Texs panel itself is drawn and clicked by the texture list (textures.h).
