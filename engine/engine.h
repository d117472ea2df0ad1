// The engine's top level: start-up and the frame loop.
#pragma once

#include "core/ending.h"
#include "world/control.h"

void engine_main();
void engine_startup();
void render_frame();
