// The editor's one zone and its editing state: fixed tables of every record kind with
// their counts, use counts, the zone settings, the view and the templates of new records.
// Everything here lives for the whole run; nothing is allocated while editing.
#pragma once

#include <cstdint>

// Table sizes. A kind refuses a new record once its count has reached the creation
// limit; the table itself holds one record more.
constexpr int POINT_CAPACITY = 100;
constexpr int POINT_LIMIT = 99;
constexpr int TABLE_CAPACITY = 50; // textures, floors, walls, effects, objects
constexpr int TABLE_LIMIT = 49;

constexpr int NAME_SIZE = 16;        // zero-terminated file names, at most 15 characters
constexpr int FILE_NAME_LENGTH = 12; // what the name fields take: 8.3, "STONEWAL.TEX"
constexpr int TEXTURE_HEADER_SIZE = 64;

// A reference is a table index; any negative value means none, and the editor writes -1.
constexpr int16_t NONE = -1;

struct Point {
    int16_t X;
    int16_t Y;
    int16_t Uses; // walls ending on it (twice for both ends) plus objects standing on it
};

struct Texture {
    char Name[NAME_SIZE];
    int16_t Uses;  // floors, walls and objects using it
    int16_t Found; // 1 when the file was opened and its header read
    uint8_t FileHeader[TEXTURE_HEADER_SIZE];
};

enum : int16_t { FLOOR_VISIBLE = 0x01 };

struct Floor {
    int16_t Flags;
    int16_t Height;
    int16_t Texture;
    int16_t Effect;
    int16_t Uses; // walls having it as TopFloor or BotFloor, once for each
};

enum : int16_t {
    WALL_VISIBLE = 0x01,
    WALL_MASKED = 0x02,
    WALL_TOPEDGE = 0x04,
    WALL_BOTEDGE = 0x08,
    WALL_SKYWALL = 0x10,
};

struct Wall {
    int16_t Flags;
    int16_t Point1;
    int16_t Point2;
    int16_t Top;
    int16_t Bot;
    int16_t Texture;
    int16_t Effect;
    int16_t TopFloor;
    int16_t BotFloor;
    double Length; // distance between the two points, set when the wall is made
};

enum : uint32_t {
    EFFECT_TEXMOVE = 0x01,
    EFFECT_FADING = 0x02,
    EFFECT_TOPMOVE = 0x10,
    EFFECT_BOTMOVE = 0x20,
    EFFECT_HMOVE = 0x40,
};

// Effect parameters: five groups of four, in this order (also the order in the file).
enum : int {
    PARAM_TEX_U = 0, // TexMove: first value, first delta, second value, second delta
    PARAM_TEX_DU = 1,
    PARAM_TEX_V = 2,
    PARAM_TEX_DV = 3,
    PARAM_TOP_VALUE = 4, // TopMove: value, minimum, maximum, delta
    PARAM_TOP_MIN = 5,
    PARAM_TOP_MAX = 6,
    PARAM_TOP_DELTA = 7,
    PARAM_BOT_VALUE = 8, // BotMove
    PARAM_BOT_MIN = 9,
    PARAM_BOT_MAX = 10,
    PARAM_BOT_DELTA = 11,
    PARAM_H_VALUE = 12, // HMove
    PARAM_H_MIN = 13,
    PARAM_H_MAX = 14,
    PARAM_H_DELTA = 15,
    PARAM_FADE_VALUE = 16, // Fading
    PARAM_FADE_MIN = 17,
    PARAM_FADE_MAX = 18,
    PARAM_FADE_DELTA = 19,
    EFFECT_PARAMS = 20,
};

struct Effect {
    uint32_t Flags;
    int16_t Param[EFFECT_PARAMS];
    int16_t Uses; // floors and walls using it
};

struct Object {
    int16_t Spare; // carried unchanged from the file
    int16_t Point;
    int16_t Angle; // 0..359 after editing
    int16_t Height;
    int16_t Texture;
};

struct PlayerStart {
    int16_t X;
    int16_t Y;
    int16_t Height;
};

// ---- the zone -------------------------------------------------------------------------
// Everything a zone file holds, and the templates of new records (whose references point
// into the tables). It holds no pointer and no view state, so a plain copy of it is a whole
// snapshot of the zone (what undo keeps and Load stages into).
struct ZoneModel {
    Point Points[POINT_CAPACITY];
    Texture Textures[TABLE_CAPACITY];
    Floor Floors[TABLE_CAPACITY];
    Wall Walls[TABLE_CAPACITY];
    Effect Effects[TABLE_CAPACITY];
    Object Objects[TABLE_CAPACITY];
    int16_t PointCount, TextureCount, FloorCount, WallCount, EffectCount, ObjectCount;

    char PaletteName[NAME_SIZE];
    PlayerStart Player;

    // Templates of new records; only the fields a new record takes from them count
    // (Floor: Flags Height Texture Effect; Wall: Flags Top Bot Texture Effect TopFloor
    // BotFloor; Object: Spare Angle Height Texture).
    Floor FloorTemplate;
    Wall WallTemplate;
    Object ObjectTemplate;
};

extern ZoneModel Zone;

// The parts of the zone by their own names.
inline Point (&Points)[POINT_CAPACITY] = Zone.Points;
inline Texture (&Textures)[TABLE_CAPACITY] = Zone.Textures;
inline Floor (&Floors)[TABLE_CAPACITY] = Zone.Floors;
inline Wall (&Walls)[TABLE_CAPACITY] = Zone.Walls;
inline Effect (&Effects)[TABLE_CAPACITY] = Zone.Effects;
inline Object (&Objects)[TABLE_CAPACITY] = Zone.Objects;
inline int16_t& PointCount = Zone.PointCount;
inline int16_t& TextureCount = Zone.TextureCount;
inline int16_t& FloorCount = Zone.FloorCount;
inline int16_t& WallCount = Zone.WallCount;
inline int16_t& EffectCount = Zone.EffectCount;
inline int16_t& ObjectCount = Zone.ObjectCount;
inline char (&PaletteName)[NAME_SIZE] = Zone.PaletteName;
inline PlayerStart& Player = Zone.Player;
inline Floor& FloorTemplate = Zone.FloorTemplate;
inline Wall& WallTemplate = Zone.WallTemplate;
inline Object& ObjectTemplate = Zone.ObjectTemplate;

// Puts the zone into the state of a new one (counts 0, names, player, templates).
void zone_reset(ZoneModel* zone);

// ---- editing state --------------------------------------------------------------------
// How the zone is being looked at and worked on; none of it is saved.
enum : int16_t {
    MODE_PREFS = 0,
    MODE_TEXS = 1,
    MODE_POINTS = 2,
    MODE_FLOORS = 3,
    MODE_WALLS = 4,
    MODE_EFFECTS = 5,
    MODE_OBJECTS = 6,
    MODE_BLANK7 = 7, // the two blank modes: no list, empty panel
    MODE_BLANK8 = 8,
    MODE_COUNT = 9,
};

extern char ZoneName[NAME_SIZE];
extern int16_t Mode;
extern int16_t Current;   // current record of the mode's kind, -1 when none
extern int16_t ListCount; // records of the mode's kind
extern int16_t MenuLevel; // 0 main, 1 File, 2 Options
extern int16_t ViewX, ViewY;
extern int16_t Zoom;     // world units per map pixel: 1, 2, 4, 8 or 16
extern int16_t GridStep; // Zoom*4 .. 4096
extern bool ShowGrid;
// Reference fields of the record panels show what they refer to beside the index (a
// texture's file name, a floor's height and texture, a point's place): the window's way;
// headless runs and scripts draw the panels without, unless asked (--field-names on).
extern bool ShowNames;
extern int16_t CursorX, CursorY; // snapped world position under the pointer
extern bool QuitRequested;

// ---- record kinds ---------------------------------------------------------------------
enum RecordKind : int8_t {
    KIND_NONE = -1,
    KIND_POINT = 0,
    KIND_TEXTURE,
    KIND_FLOOR,
    KIND_WALL,
    KIND_EFFECT,
    KIND_OBJECT,
};

RecordKind mode_kind(int mode); // KIND_NONE for Prefs and the blank modes
int16_t kind_count(RecordKind kind);
int kind_limit(RecordKind kind); // creation limit
// The Uses field of record ref of a kind that carries one; null for a negative or
// out-of-range reference and for walls and objects.
int16_t* uses_of(RecordKind kind, int16_t ref);
// Taking adds 1 to the target's Uses, releasing subtracts 1; both skip none.
void take_ref(RecordKind kind, int16_t ref);
void release_ref(RecordKind kind, int16_t ref);

// A template's reference as a new record takes it: one past the target's table (left
// by loading a zone with fewer records than the one the template was edited in; loading
// does not change the templates) gives none.
int16_t template_ref(RecordKind kind, int16_t ref);

// ---- appending records ----------------------------------------------------------------
// Each refuses (returns -1) when the kind's count has reached its creation limit;
// otherwise appends the record, takes the references it holds and returns its index.
// Current and ListCount are left to the caller.
int append_point(int16_t x, int16_t y);
int append_texture();                            // "NONAME.TEX", not found
int append_floor();                              // from FloorTemplate
int append_effect();                             // all flags and parameters 0
int append_wall(int16_t point1, int16_t point2); // from WallTemplate; Length from the points
int append_object(int16_t point);                // from ObjectTemplate

// The index of the first point at exactly (x, y); the point count when there is none.
// (Defined with the picking rules, picking.cpp.)
int16_t find_point(int16_t x, int16_t y);

// Puts the zone and the editing state into the initial state (zone_reset, view, mode,
// menu, name) without drawing; ShowGrid and QuitRequested are left as they are. The
// screen code's editor_init adds the drawing.
void editor_reset();

// Copies a name into a 16-byte field, cut at 15 characters and zero-terminated.
void set_name(char* field, const char* text);
