// How a run of the engine ends: the frame count, the exit report that shows it, and
// the crash prompt. The engine's program and the renderer's fatal paths both end here,
// so neither calls the other to stop.
#pragma once

#include <cstdint>

extern int32_t FrameCount; // frames drawn since the loop began

// Back to text mode and "Total frames: N".
void exit_report();
// list_insert's guard: Escape gives the report and ends with code 1, Enter goes on.
void crash_prompt();
