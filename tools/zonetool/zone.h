// The zone as its file holds it: 16-bit fields, index references, -1 for none.
// zonetool's own model; reader, writer, source parser and checker all work on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t ZONE_SIGNATURE = 0x435A;
constexpr int ENGINE_READ_LIMIT = 4096; // bytes the engine reads from a zone file

// Chunk kinds in the order a zone file holds them.
enum ChunkKind {
    CHUNK_PLAYER,
    CHUNK_TEXTURES,
    CHUNK_POINTS,
    CHUNK_EFFECTS,
    CHUNK_FLOORS,
    CHUNK_WALLS,
    CHUNK_OBJECTS,
    CHUNK_COUNT
};
extern const char ChunkTags[CHUNK_COUNT];       // 'P', 'T', 'V', 'E', 'F', 'W', 'O'
extern const int ChunkRecordWords[CHUNK_COUNT]; // 'P': 13 words in all; others per record

// Record kinds that carry an index (everything but the player).
enum RecordKind {
    KIND_TEXTURE,
    KIND_POINT,
    KIND_EFFECT,
    KIND_FLOOR,
    KIND_WALL,
    KIND_OBJECT,
    KIND_COUNT
};
extern const char* const KindNames[KIND_COUNT]; // "texture", "point", ...
extern const int EditorCapacity[KIND_COUNT];    // the editor's table sizes

// Flag bits.
constexpr uint16_t WALL_VISIBLE = 0x01, WALL_MASKED = 0x02, WALL_TOPEDGE = 0x04,
                   WALL_BOTEDGE = 0x08, WALL_SKYWALL = 0x10;
constexpr uint16_t FLOOR_VISIBLE = 0x01;
constexpr uint32_t EFFECT_TEXMOVE = 0x01, EFFECT_FADING = 0x02, EFFECT_TOPMOVE = 0x10,
                   EFFECT_BOTMOVE = 0x20, EFFECT_HMOVE = 0x40;

// Effect parameter groups: index of the first of four parameters in Params.
enum EffectGroup {
    GROUP_TEXMOVE = 0,
    GROUP_TOPMOVE = 4,
    GROUP_BOTMOVE = 8,
    GROUP_HMOVE = 12,
    GROUP_FADING = 16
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
    bool HasChunk[CHUNK_COUNT];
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
    std::vector<std::string> Names[KIND_COUNT];
    std::vector<int> Lines[KIND_COUNT];
    int PlayerLine; // 0 when the source has no player line
};

// Length of a wall from (x1, y1) to (x2, y2) as the editor stores it: the distance in
// double precision times 65,536, truncated toward zero. Returns false when that does
// not fit in 32 bits.
bool wall_length(int x1, int y1, int x2, int y2, int32_t* length);
