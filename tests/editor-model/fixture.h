// A headless machine in the editor's 640x480 mode with queued input, and checks of the
// model's invariants, shared by the editor model tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model.h"

// Input applied one event per wait of the editor (as a script would be).
void queue_move(int x, int y);
void queue_buttons(int buttons);
void queue_key(uint16_t bios_key); // scan << 8 | character
void queue_text(const char* text); // each character, then nothing else
void queue_click(int x, int y, int buttons = 1);
int queued_events();

constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_ESCAPE = 0x011B;
constexpr uint16_t KEY_CLEAR = 0x0E7F; // Ctrl+Backspace

// The screen position of a world position at the start-up view (picking origin).
int screen_x(int wx);
int screen_y(int wy);

// Every Uses field equals the number of references to its record.
void expect_uses_match_references();

// A fresh editor in a scratch directory of its own, which is the current directory.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string Dir; // the scratch directory
    std::string OldDir;
};

// A texture file header: signature "TX3", sizes, frames and rate.
std::vector<uint8_t> texture_header(int16_t width, int16_t height, uint8_t frames, uint8_t fps);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);
