// The engine's top level: start-up and the frame loop.
#pragma once

#include "core/ending.h"
#include "world/control.h"

#include <cstdint>

// What the command line may change about start-up; the defaults are the classic run.
struct EngineSetup {
    const char* ZoneFile = "KORVANE.ZON";
    // Where MATH.TBL is looked for when the current directory has none; null: nowhere.
    const char* DataDirectory = nullptr;
    // No zone named and none in the current directory: the installed demo is shown (the
    // banner says so), or, with none installed, start-up ends naming the directory.
    bool InstalledDemo = false;
    const char* NoZoneIn = nullptr;
    // A start that replaces the zone's: the player stands on the floor under (StartX,
    // StartY), with the zone's start height above that floor, facing StartAngle degrees.
    bool StartGiven = false;
    int16_t StartX = 0;
    int16_t StartY = 0;
    int16_t StartAngle = 0;
    // The mouse settings that change the player's control (the user's config).
    bool MouseSteering = true; // steering on at the start when there is a mouse
    bool MouseTurnProportional = false;
    // Pictures a step: 1 draws each step's frame alone; N draws N - 1 pictures between
    // the frames of two steps as well, interpolated (smooth.h).
    int32_t Smooth = 1;
    // Live reload (live_reload.h): a change of the zone, a texture or the palette is
    // shown between two steps.
    bool Watch = false;
};
extern EngineSetup Setup;

void engine_main();
void engine_startup();
void render_frame();
// render_frame but for the presentation: the step's frame is left in Pix.
void render_step();
