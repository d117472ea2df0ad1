// Keeping a world aside and moving it in the heap.
#include "world/world_swap.h"

// Copies the addresses and counts of the world's arrays out and back, and shifts the addresses
// when their block moves. The records are not copied, so a kept WorldArrays still refers to the
// same memory.
WorldArrays world_arrays() {
    return {Textures,   TextureCount, Points,    PointCount, Effects,     EffectCount, Floors,
            FloorCount, Walls,        WallCount, Objects,    ObjectCount, PaletteBlock};
}

void world_set_arrays(const WorldArrays& a) {
    Textures = a.Textures;
    TextureCount = a.TextureCount;
    Points = a.Points;
    PointCount = a.PointCount;
    Effects = a.Effects;
    EffectCount = a.EffectCount;
    Floors = a.Floors;
    FloorCount = a.FloorCount;
    Walls = a.Walls;
    WallCount = a.WallCount;
    Objects = a.Objects;
    ObjectCount = a.ObjectCount;
    PaletteBlock = a.PaletteBlock;
}

namespace {

// Null stays null, so an absent reference remains absent. The unsigned sum wraps for a negative
// distance: 0x1000 moved by -16 gives 0xFF0.
template <typename T> void move(T*& address, intptr_t distance) {
    if (address != nullptr)
        address = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(address) +
                                       static_cast<uintptr_t>(distance));
}

} // namespace

void world_move_addresses(intptr_t d) {
    move(Textures, d);
    move(Points, d);
    move(Effects, d);
    move(Floors, d);
    move(Walls, d);
    move(Objects, d);
    move(PaletteBlock, d);
    // The loops reach the records through the array addresses shifted above, so the bytes must
    // already lie at their new place.
    for (int32_t i = 0; i < TextureCount; ++i) {
        move(Textures[i].Pixels, d);
        // The same shift as Pixels keeps the current frame's offset.
        move(Textures[i].FramePixels, d);
    }
    for (int32_t i = 0; i < FloorCount; ++i) {
        move(Floors[i].Texture, d);
        move(Floors[i].Effect, d);
    }
    for (int32_t i = 0; i < WallCount; ++i) {
        Wall& w = Walls[i];
        move(w.Point1, d);
        move(w.Point2, d);
        move(w.Texture, d);
        move(w.BotFloor, d);
        move(w.TopFloor, d);
        move(w.Effect, d);
    }
    for (int32_t i = 0; i < ObjectCount; ++i) {
        move(Objects[i].Point, d);
        move(Objects[i].Texture, d);
    }
}
