// What runs around the frame loop besides the engine itself: scripted input (headless
// or in the window), recording of the live input as a script, screenshots at chosen
// passes, the benchmark summary, and the window's mouse capture.
#pragma once

#include <cstdint>
#include <cstdio>

#include "script.h"

struct SessionConfig {
    bool Headless = false;
    bool HaveScript = false; // a script, --frames or --shot: the run ends by itself
    Script Input;
    bool Bench = false;
    const char* RecordFile = nullptr;
    // --frame-crc: one line per presented frame, "PASS CRC" (CRC-32 of the graphics
    // screen's pixel indices, 8 hexadecimal digits); null = none.
    std::FILE* FrameCrcFile = nullptr;
    const char* FrameCrcPath = nullptr; // its name: removed when it could not be written whole
};

// Installs the idle hook that answers waits from the script. Before text output starts.
void session_start(const SessionConfig& config);
// A key was read at start-up's prompt (F1, which shows the keys, or the answer).
void session_prompt_answered(int32_t key);
// Before player_control of pass `pass` (from 1): live events, the script's events.
void session_before_pass(int32_t pass);
// After the frame of that pass is presented: its checksum line, screenshots.
void session_after_frame(int32_t pass);
// After picture k (from 1) between the frames of passes pass - 1 and pass is presented
// (smooth motion): its checksum line ("PASS.K", PASS the earlier pass), screenshots.
void session_after_picture(int32_t pass, int32_t picture);
// What the idle hook does; for callers that chain their own hook in front of it.
void session_idle();
