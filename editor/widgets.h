// Immediate-mode widgets on the light grey background: bevels, labels that serve as
// buttons and value fields, right-aligned numbers, check boxes and a one-line editor.
#pragma once

#include <cstdint>

enum BevelStyle : int { STYLE_RAISED = 0, STYLE_SUNKEN = 1, STYLE_FLAT = 2 };

void draw_bevel(int x1, int y1, int x2, int y2, int style);
void draw_text(int x, int y, const char* text);        // black
void draw_shadow_text(int x, int y, const char* text); // white over a black copy
void draw_label(int x, int y, const char* text, int style);
void draw_number(int x, int y, int16_t value, int width, int style);
void draw_check_box(int x, int y, bool on);

// Text buffers hold at least max + 1 bytes (16 for names).
// edit_text returns whether the edit ended with Enter (the text then replaced).
bool edit_text(int x, int y, char* text, int max);
void edit_number(int x, int y, int16_t* value, int max);
// Returns true when ended with Enter (text replaced), false on Escape or a mouse click.
bool line_edit(int x, int y, char* text, int max);

// Decimal conversion of edit_number: leading blanks and a sign allowed, stops at the
// first non-digit, no digits give 0; the low 16 bits as a signed value.
int16_t parse_number(const char* text);
