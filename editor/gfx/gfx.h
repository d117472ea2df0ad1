// The editor's drawing layer over the 640x480 16-colour screen of the virtual PC.
//
// A viewport (a screen rectangle with clipping on or off) gives the origin of every
// drawing call; coordinates are pixels, rectangles include both corners. Colours are
// the 16 standard indices below. Text uses the system's 8x8 font, left- and top-aligned,
// so every character is 8 pixels wide.
#pragma once

#include <cstdint>

enum Colour : uint8_t {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHT_GREY = 7,
    DARK_GREY = 8,
    LIGHT_BLUE = 9,
    LIGHT_GREEN = 10,
    LIGHT_CYAN = 11,
    LIGHT_RED = 12,
    LIGHT_MAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
};

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Points the drawing layer at a pixel buffer of SCREEN_WIDTH x SCREEN_HEIGHT indices
// (normally host_pixels() after the 640x480 mode is set; tests may pass their own) and
// resets the viewport to the whole screen.
void gfx_attach(uint8_t* pixels);
uint8_t* gfx_pixels();

// Viewport (x1, y1)-(x2, y2) in screen pixels; with clip on nothing is drawn outside it.
void gfx_set_viewport(int x1, int y1, int x2, int y2, bool clip);
void gfx_reset_viewport(); // the whole screen, clipping on

void gfx_pixel(int x, int y, uint8_t colour);
uint8_t gfx_get_pixel(int x, int y); // screen coordinates, 0 outside the screen
void gfx_bar(int x1, int y1, int x2, int y2, uint8_t colour); // filled, corners included
void gfx_line(int x1, int y1, int x2, int y2, uint8_t colour);
void gfx_rectangle(int x1, int y1, int x2, int y2, uint8_t colour); // outline
void gfx_circle(int cx, int cy, int radius, uint8_t colour);        // outline
void gfx_text(int x, int y, const char* text, uint8_t colour);      // only set pixels drawn
int gfx_text_width(const char* text);                               // 8 per character
