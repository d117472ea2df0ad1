// The world the engine shows: the records of one zone with references resolved to
// addresses, the player, and the palette block. Loaded once at start-up.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"

// The 64-byte header of a texture file, as stored.
struct TextureHeader {
    char Header[4]; // "TX3" and a zero byte
    int16_t Width;  // pixels per stored column (the picture's height)
    int16_t Height; // stored columns (the picture's width)
    uint8_t Width2; // smallest k with 2^k >= Width (9 above 256)
    uint8_t Height2;
    uint8_t Frames; // 0 in the file is loaded as 1
    uint8_t FPS;
    uint8_t Reserved[52];
};
static_assert(sizeof(TextureHeader) == 64);

struct Texture {
    TextureHeader Header;
    uint8_t* FramePixels; // frame to draw now (set by animate_world)
    uint8_t* Pixels;      // first frame; the others follow
    Fixed FramePos;
    Fixed FrameStep;   // FPS / 12
    int32_t FrameSize; // Width * Height
};

struct Point {
    Fixed X, Y;
    Fixed ViewAhead, ViewLeft; // in the view frame (Heading + LookOffset)
    Fixed BodyAhead, BodyLeft; // in the movement frame (Heading)
    Fixed Distance;            // whole units, movement frame
};

enum : uint32_t {
    EFFECT_TEXMOVE = 0x01,
    EFFECT_FADING = 0x02,
    EFFECT_TOPMOVE = 0x10,
    EFFECT_BOTMOVE = 0x20,
    EFFECT_HMOVE = 0x40,
};

struct Effect {
    uint32_t Flags;
    Fixed OffsetU, DeltaU;
    Fixed OffsetV, DeltaV;
    Fixed TopValue, TopMin, TopMax, TopDelta;
    Fixed BotValue, BotMin, BotMax, BotDelta;
    Fixed HValue, HMin, HMax, HDelta;
    Fixed FadeValue, FadeMin, FadeMax, FadeDelta;
};

struct Floor {
    uint16_t Flags;
    Fixed Height;
    struct Texture* Texture;
    struct Effect* Effect; // or null
};

enum : uint16_t {
    WALL_VISIBLE = 0x01,
    WALL_MASKED = 0x02,
    WALL_TOPEDGE = 0x04,
    WALL_BOTEDGE = 0x08,
    WALL_SKYWALL = 0x10,
};

struct Wall {
    uint16_t Flags;
    Point* Point1;
    Point* Point2;
    Fixed Bot;
    Fixed Top;
    Fixed Length;
    struct Texture* Texture; // or null
    Floor* BotFloor;         // or null
    Floor* TopFloor;         // or null
    struct Effect* Effect;   // or null
};

struct Object {
    int16_t Spare;
    struct Point* Point;
    int16_t Angle;
    Fixed Height;
    struct Texture* Texture;
};

struct Player {
    Fixed X, Y;
    Fixed Height;
    int16_t Heading;
    int16_t LookOffset;
    int16_t HorizonRow;
    Fixed ShadeDistance;
    Fixed ForwardSpeed, SideSpeed, TurnSpeed, ClimbSpeed;
    Fixed ForwardDecel, SideDecel, TurnDecel;
    Floor* FloorBelow;
    Floor* CeilingAbove;
    Fixed MoveSin, MoveCos;
    Fixed ViewSin, ViewCos;
    Fixed LeftRayX, LeftRayY, RightRayX, RightRayY;
};

// The arrays and their counts (zero and null until the zone is read).
extern Texture* Textures;
extern int16_t TextureCount;
extern Point* Points;
extern int16_t PointCount;
extern Effect* Effects;
extern int16_t EffectCount;
extern Floor* Floors;
extern int16_t FloorCount;
extern Wall* Walls;
extern int16_t WallCount;
extern Object* Objects;
extern int16_t ObjectCount;

extern Player ThePlayer;
extern uint8_t* PaletteBlock; // 768 bytes of palette, then 16 shade tables of 256

int16_t read_zone_file(const char* name);
int16_t load_texture(Texture* texture, const char* name);
int16_t load_palette(const char* name);
