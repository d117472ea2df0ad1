// The zone as its file holds it: 16-bit fields, index references, -1 for none.
// zonetool's own model; reader, writer, source parser and checker all work on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t ZoneSignature = 0x435A;
constexpr int EngineReadLimit = 4096; // bytes the engine reads from a zone file

// Chunk kinds in the order a zone file holds them.
enum ChunkKind {
    ChunkPlayer,
    ChunkTextures,
    ChunkPoints,
    ChunkEffects,
    ChunkFloors,
    ChunkWalls,
    ChunkObjects,
    ChunkCount
};
extern const char ChunkTags[ChunkCount];       // 'P', 'T', 'V', 'E', 'F', 'W', 'O'
extern const int ChunkRecordWords[ChunkCount]; // 'P': 13 words in all; others per record

// Record kinds that carry an index (everything but the player).
enum RecordKind { KindTexture, KindPoint, KindEffect, KindFloor, KindWall, KindObject, KindCount };
extern const char* const KindNames[KindCount]; // "texture", "point", ...
extern const int EditorCapacity[KindCount];    // the editor's table sizes

// Flag bits.
constexpr uint16_t WallVisible = 0x01, WallMasked = 0x02, WallTopEdge = 0x04, WallBotEdge = 0x08,
                   WallSkyWall = 0x10;
constexpr uint16_t FloorVisible = 0x01;
constexpr uint32_t EffectTexMove = 0x01, EffectFading = 0x02, EffectTopMove = 0x10,
                   EffectBotMove = 0x20, EffectHMove = 0x40;

// Effect parameter groups: index of the first of four parameters in Params.
enum EffectGroup {
    GroupTexMove = 0,
    GroupTopMove = 4,
    GroupBotMove = 8,
    GroupHMove = 12,
    GroupFading = 16
};

struct ZoneTexture {
    uint8_t Name[16];
};

struct ZonePoint {
    int16_t X, Y;
};

struct ZoneEffect {
    uint32_t Flags;
    int16_t Params[20]; // TexMove, TopMove, BotMove, HMove, Fading: four each
};

struct ZoneFloor {
    int16_t Flags, Height, Texture, Effect;
};

struct ZoneWall {
    int16_t Flags, Point1, Point2, Top, Bot;
    int32_t Length; // 16.16
    int16_t Texture, Effect, TopFloor, BotFloor;
};

struct ZoneObject {
    int16_t Spare, Point, Height, Angle, Texture;
};

struct Zone {
    bool HasChunk[ChunkCount];
    int16_t Reserved; // the 'P' chunk's second word
    int16_t X, Y, Height;
    uint8_t PaletteName[16];
    std::vector<ZoneTexture> Textures;
    std::vector<ZonePoint> Points;
    std::vector<ZoneEffect> Effects;
    std::vector<ZoneFloor> Floors;
    std::vector<ZoneWall> Walls;
    std::vector<ZoneObject> Objects;
};

// The editor's empty zone: every chunk present, player at (4096, 4096), eye at 64,
// palette "PALETTE.PAL", no records.
void zone_init(Zone* zone);

int zone_count(const Zone& zone, RecordKind kind);

// The 16-byte name as text up to its terminator (all 16 bytes when there is none).
std::string name_text(const uint8_t name[16]);
bool name_terminated(const uint8_t name[16]);

// Fixed 16.16 value as the shortest decimal text that reads back to the same value.
std::string fixed_text(int32_t value);

// Names and source lines of the records of each kind, by index ("" for no name), for
// messages about a zone that was read from a source.
struct ZoneNames {
    std::vector<std::string> Names[KindCount];
    std::vector<int> Lines[KindCount];
    int PlayerLine; // 0 when the source has no player line
};

// Length of a wall from (x1, y1) to (x2, y2) as the editor stores it: the distance in
// double precision times 65,536, truncated toward zero. Returns false when that does
// not fit in 32 bits.
bool wall_length(int x1, int y1, int x2, int y2, int32_t* length);
