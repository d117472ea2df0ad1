// What a reload does to the world apart from reading it: the world's arrays kept aside
// while another zone is read, and moved in the heap once it is read.
#pragma once

#include <cstdint>

#include "world/world.h"

// The arrays, their counts and the palette block: all the engine knows of a world.
struct WorldArrays {
    Texture* Textures;
    int16_t TextureCount;
    Point* Points;
    int16_t PointCount;
    Effect* Effects;
    int16_t EffectCount;
    Floor* Floors;
    int16_t FloorCount;
    Wall* Walls;
    int16_t WallCount;
    Object* Objects;
    int16_t ObjectCount;
    uint8_t* PaletteBlock;
};

WorldArrays world_arrays();
// The world becomes these arrays ({} gives no world at all, as before a zone is read).
void world_set_arrays(const WorldArrays& arrays);
// Every address in the world (arrays, pixels, references between records) moves by
// `distance` bytes: the heap moved the world's block.
void world_move_addresses(intptr_t distance);
