// A headless machine in the editor's graphics mode, with scripted input for the waits.
#pragma once

#include "gfx/gfx.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Events that the following waits consume one by one (the script format of zonedit).
    void script(const std::string& text);
    static int starved(); // waits that found no event left since the last script()
};

uint8_t pixel(int x, int y);
std::vector<uint8_t> screen_copy();
// Compares a rectangle of the screen (corners included) with a copy taken before.
bool same_area(const std::vector<uint8_t>& before, int x1, int y1, int x2, int y2);
// The text's glyphs in colour fg on background bg, each cell 8x8 at (x + 8i, y).
::testing::AssertionResult text_at(int x, int y, const std::string& text, uint8_t fg, uint8_t bg);
// Every pixel of the rectangle has the colour.
::testing::AssertionResult filled(int x1, int y1, int x2, int y2, uint8_t colour);
// The four edges of a bevel: top and left in light, bottom and right in dark.
::testing::AssertionResult bevel_at(int x1, int y1, int x2, int y2, uint8_t light, uint8_t dark);
// Reads an 8-bit palette PNG: indices and 6-bit palette (values v*4+v/16 mapped back).
bool read_png(const std::string& file, std::vector<uint8_t>* indices, int* width, int* height,
              std::vector<uint8_t>* palette);
