// The zone's texture list: texture file headers and the Texs panel.
#pragma once

#include "model.h"

// Fills Found and FileHeader of a texture from the first 64 bytes of the file Name.
// A missing file gives Found 0, a header text of four spaces and width and height 0.
void read_texture_header(Texture* texture);

// A new texture record as created by the editor: "NONAME.TEX", not found.
void clear_texture(Texture* texture);

// The Texs branches of draw_panel and panel_click (texture Current).
void draw_texs_panel();
void texs_panel_click(); // edits the name, reads the header, redraws the panel
