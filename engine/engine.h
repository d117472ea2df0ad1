// The engine's top level: start-up, the frame loop and the exit report.
#pragma once

#include <cstdint>

extern int32_t FrameCount;
extern int16_t QuitFlag;

void engine_main();
void engine_startup();
void render_frame();
void exit_report();
void crash_prompt(); // list_insert's guard: Escape ends, Enter goes on
