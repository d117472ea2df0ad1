// The fill-rate baseline: the runs a frame draws, replayed in the fastest form this
// machine allows, with none of the renderer's traversal around them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/render_state.h"

// Replays the runs into frame (stride bytes a row): the same texels read, the same shade
// lookups and the same bytes stored as the renderer's loops, pixel for pixel.
void baseline_columns(uint8_t* frame, int32_t stride, const DrawnColumn* runs, size_t count);
void baseline_spans(uint8_t* frame, const DrawnSpan* runs, size_t count);

// Times each form of the span loop on these runs and keeps the fastest for
// baseline_spans; returns its name.
const char* baseline_choose_span_form(uint8_t* frame, const DrawnSpan* runs, size_t count);
