// The walks of the renderer benchmark: the world before every frame of a walk, kept so
// that any frame can be drawn again exactly as the walk drew it, and the runs of the
// pixel loops that each frame draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/screen.h"
#include "render/render_state.h"
#include "world/world.h"
#include "world/world_swap.h"

// The state of the world that a frame changes (animation, the push out of walls, the
// floor under the player), as it was before the frame.
struct FrameState {
    Player ThePlayer;
    std::vector<Texture> Textures;
    std::vector<Effect> Effects;
    std::vector<Wall> Walls;
    std::vector<Floor> Floors;
};

// The engine's globals of one loaded zone with its renderer buffers: two zones live side
// by side in one process, and a walk puts its own in place before it draws.
struct WorldGlobals {
    ScreenGeometry Screen;
    Fixed* RaySlopes;
    WorldArrays Arrays; // the zone's records, their counts and the palette block
    Fixed* SinCos;
    uint8_t* Pix;
    VDraw* VDraws;
    VLine* VLines;
    HLine* HLines;
};

struct Walk {
    std::string Name;
    WorldGlobals World{};
    bool Animated = false; // frames run the world's animation (the engine's render_step)
    std::vector<FrameState> Frames;
    std::vector<uint32_t> Crcs; // of each frame as the walk drew it
    // The runs of every frame, frame after frame, in the order they were drawn: the
    // segments say how many column runs, then how many span runs, and so on. Frame f
    // has the segments from FirstSegment[f] to FirstSegment[f + 1] and its runs begin at
    // FirstColumn[f] and FirstSpan[f].
    struct Segment {
        bool Spans;
        uint32_t Count;
    };
    std::vector<DrawnColumn> Columns;
    std::vector<DrawnSpan> Spans;
    std::vector<Segment> Segments;
    std::vector<size_t> FirstColumn, FirstSpan, FirstSegment;
    int64_t ColumnPixels = 0, SpanPixels = 0; // in the runs above (the whole walk)
    int64_t DrawnPixels = 0;                  // by the renderer, wrapped loops included
    // The columns that the frames' records (walls and objects) cover on the screen,
    // summed over the records and the frames: the records the column passes visit.
    int64_t RecordColumns = 0;
};

// Puts the walk's zone in place (globals and the renderer's fixed records).
void walk_install(const Walk& walk);
// Draws frame f of the walk from the world as it was before it (installed).
void walk_restore(const Walk& walk, size_t frame);
void walk_draw(const Walk& walk);
// The baseline's frame f: the frame's runs replayed in the order they were drawn.
void walk_baseline(const Walk& walk, size_t frame);

// The renderer tests' scene (tests/render/fixture.h), walked around a closed loop of
// waypoints with glances to the sides and up and down. Sets up the process.
Walk& scene_walk();
// The demo (its data in the build's demo directory) walked by the frame corpus's tour
// script at N times 320 x 200; at 1x every frame is checked against the corpus's
// checksums. After scene_walk.
Walk& demo_walk(int32_t scale = 1);

// A closed room with 90 posts in view, each a few pixels tall and `width` units wide (12:
// a few columns; 0: the room alone); the eye turns a little from side to side. After
// demo_walk.
Walk& posts_walk(int32_t width);

uint32_t crc32_of(const uint8_t* bytes, size_t count);
