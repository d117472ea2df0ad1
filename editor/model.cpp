// The editor's tables and state, the use-count bookkeeping and the appending of records.
#include "model.h"

#include <cmath>
#include <cstring>

#include "textures.h"

// Holds the one zone being edited together with the editing state, and adds records while keeping
// the use counts in step. An append function checks the limit, fills the slot just past the last
// record, takes the references stored there and only then raises the count. Uses therefore matches
// the references held by records, and code that drops or replaces one has to release the old
// target. References in the templates are not counted. editor_reset has to run before editing,
// since a zero-filled template would refer to record 0 instead of none.
ZoneModel Zone;

char ZoneName[NAME_SIZE];
int16_t Mode;
int16_t Current = -1;
int16_t ListCount;
int16_t MenuLevel;
int16_t ViewX, ViewY;
int16_t Zoom = 16;
int16_t GridStep = 128;
bool ShowGrid = false;
bool ShowNames = false;
int16_t CursorX, CursorY;
bool QuitRequested = false;

// Modes and kinds are numbered differently (MODE_POINTS is 2, KIND_POINT is 0), so a cast cannot
// replace this switch.
RecordKind mode_kind(int mode) {
    switch (mode) {
    case MODE_TEXS:
        return KIND_TEXTURE;
    case MODE_POINTS:
        return KIND_POINT;
    case MODE_FLOORS:
        return KIND_FLOOR;
    case MODE_WALLS:
        return KIND_WALL;
    case MODE_EFFECTS:
        return KIND_EFFECT;
    case MODE_OBJECTS:
        return KIND_OBJECT;
    default:
        return KIND_NONE;
    }
}

// Returns the address of the counter inside Zone, or null for KIND_NONE, which kind_count then
// reports as 0 records.
static int16_t* count_of(RecordKind kind) {
    switch (kind) {
    case KIND_POINT:
        return &PointCount;
    case KIND_TEXTURE:
        return &TextureCount;
    case KIND_FLOOR:
        return &FloorCount;
    case KIND_WALL:
        return &WallCount;
    case KIND_EFFECT:
        return &EffectCount;
    case KIND_OBJECT:
        return &ObjectCount;
    default:
        return nullptr;
    }
}

int16_t kind_count(RecordKind kind) {
    const int16_t* count = count_of(kind);
    return count ? *count : 0;
}

int kind_limit(RecordKind kind) {
    if (kind == KIND_NONE) return 0;
    return kind == KIND_POINT ? POINT_LIMIT : TABLE_LIMIT;
}

int16_t* uses_of(RecordKind kind, int16_t ref) {
    // Tests against the live count, not the table size, so leftovers past the last record are out
    // of reach. KIND_NONE has count 0 and fails here for any reference.
    if (ref < 0 || ref >= kind_count(kind)) return nullptr;
    switch (kind) {
    case KIND_POINT:
        return &Points[ref].Uses;
    case KIND_TEXTURE:
        return &Textures[ref].Uses;
    case KIND_FLOOR:
        return &Floors[ref].Uses;
    case KIND_EFFECT:
        return &Effects[ref].Uses;
    default:
        return nullptr;
    }
}

// Call once for each field that holds the reference: a wall with the same floor above and below
// adds 2 to that floor's Uses.
void take_ref(RecordKind kind, int16_t ref) {
    if (int16_t* uses = uses_of(kind, ref)) *uses = int16_t(*uses + 1);
}

// Needs the old reference, so call it before the field is overwritten.
void release_ref(RecordKind kind, int16_t ref) {
    if (int16_t* uses = uses_of(kind, ref)) *uses = int16_t(*uses - 1);
}

// With 5 textures, a template reference of 4 is kept and 7 becomes NONE; negative values pass
// through unchanged. The template itself is not altered.
int16_t template_ref(RecordKind kind, int16_t ref) {
    return ref >= kind_count(kind) ? NONE : ref;
}

void set_name(char* field, const char* text) {
    // Clearing first removes the tail of a longer old name and supplies the final zero, which
    // strncpy does not write for a text of 15 characters or more. The text must not be the field
    // itself, as it would be wiped before the copy.
    std::memset(field, 0, NAME_SIZE);
    std::strncpy(field, text, NAME_SIZE - 1);
}

// Does not look for an existing point at the same place; find_point answers that. With 98 points
// the new one gets index 98, and the next call is refused.
int append_point(int16_t x, int16_t y) {
    if (PointCount >= POINT_LIMIT) return -1;
    Point& p = Points[PointCount];
    p.X = x;
    p.Y = y;
    p.Uses = 0;
    return PointCount++;
}

int append_texture() {
    if (TextureCount >= TABLE_LIMIT) return -1;
    clear_texture(&Textures[TextureCount]);
    return TextureCount++;
}

int append_floor() {
    if (FloorCount >= TABLE_LIMIT) return -1;
    Floor& f = Floors[FloorCount];
    f.Flags = FloorTemplate.Flags;
    f.Height = FloorTemplate.Height;
    f.Texture = template_ref(KIND_TEXTURE, FloorTemplate.Texture);
    f.Effect = template_ref(KIND_EFFECT, FloorTemplate.Effect);
    // The slot may still hold an old record, because zone_reset clears only the counts.
    f.Uses = 0;
    take_ref(KIND_TEXTURE, f.Texture);
    take_ref(KIND_EFFECT, f.Effect);
    return FloorCount++;
}

int append_effect() {
    if (EffectCount >= TABLE_LIMIT) return -1;
    Effect& e = Effects[EffectCount];
    // Also sets Uses to 0; an effect holds no references, so there is nothing to take.
    std::memset(&e, 0, sizeof e);
    return EffectCount++;
}

int append_wall(int16_t point1, int16_t point2) {
    if (WallCount >= TABLE_LIMIT) return -1;
    // All checks come before the first write, so a refused wall leaves the table and the use
    // counts untouched.
    if (point1 < 0 || point1 >= PointCount || point2 < 0 || point2 >= PointCount) return -1;
    if (point1 == point2) return -1;
    Wall& w = Walls[WallCount];
    w.Flags = WallTemplate.Flags;
    w.Texture = template_ref(KIND_TEXTURE, WallTemplate.Texture);
    w.Effect = template_ref(KIND_EFFECT, WallTemplate.Effect);
    w.Top = WallTemplate.Top;
    w.Bot = WallTemplate.Bot;
    w.TopFloor = template_ref(KIND_FLOOR, WallTemplate.TopFloor);
    w.BotFloor = template_ref(KIND_FLOOR, WallTemplate.BotFloor);
    w.Point1 = point1;
    w.Point2 = point2;
    const double dx = double(Points[point2].X) - double(Points[point1].X);
    const double dy = double(Points[point2].Y) - double(Points[point1].Y);
    // Computed from the points' present positions: (0, 0) and (300, 400) give 500. Moving a point
    // later does not update it by itself.
    w.Length = std::sqrt(dx * dx + dy * dy);
    take_ref(KIND_POINT, point1);
    take_ref(KIND_POINT, point2);
    take_ref(KIND_TEXTURE, w.Texture);
    take_ref(KIND_EFFECT, w.Effect);
    take_ref(KIND_FLOOR, w.TopFloor);
    take_ref(KIND_FLOOR, w.BotFloor);
    return WallCount++;
}

// An object must stand on an existing point, whereas its texture may be none.
int append_object(int16_t point) {
    if (ObjectCount >= TABLE_LIMIT) return -1;
    if (point < 0 || point >= PointCount) return -1;
    Object& o = Objects[ObjectCount];
    o.Spare = ObjectTemplate.Spare;
    o.Angle = ObjectTemplate.Angle;
    o.Height = ObjectTemplate.Height;
    o.Texture = template_ref(KIND_TEXTURE, ObjectTemplate.Texture);
    o.Point = point;
    take_ref(KIND_POINT, point);
    take_ref(KIND_TEXTURE, o.Texture);
    return ObjectCount++;
}

void zone_reset(ZoneModel* zone) {
    ZoneModel& z = *zone;
    // Old records stay in the tables, but the zero counts put them out of reach. Works on the zone
    // passed in, which need not be the global one.
    z.PointCount = z.TextureCount = z.FloorCount = z.WallCount = z.EffectCount = z.ObjectCount = 0;

    set_name(z.PaletteName, "PALETTE.PAL");

    z.Player.X = 4096;
    z.Player.Y = 4096;
    z.Player.Height = 64;

    std::memset(&z.FloorTemplate, 0, sizeof z.FloorTemplate);
    z.FloorTemplate.Flags = 0;
    z.FloorTemplate.Height = 0;
    // The memset leaves 0, which is a valid index, so references have to be set to NONE
    // explicitly. The same holds for the other two templates.
    z.FloorTemplate.Texture = NONE;
    z.FloorTemplate.Effect = NONE;

    std::memset(&z.WallTemplate, 0, sizeof z.WallTemplate);
    z.WallTemplate.Flags = 0;
    z.WallTemplate.Texture = NONE;
    z.WallTemplate.Effect = NONE;
    z.WallTemplate.Top = 128;
    z.WallTemplate.Bot = 0;
    z.WallTemplate.TopFloor = NONE;
    z.WallTemplate.BotFloor = NONE;
    z.WallTemplate.Point1 = NONE;
    z.WallTemplate.Point2 = NONE;

    std::memset(&z.ObjectTemplate, 0, sizeof z.ObjectTemplate);
    z.ObjectTemplate.Spare = 0;
    z.ObjectTemplate.Angle = 0;
    z.ObjectTemplate.Height = 0;
    z.ObjectTemplate.Texture = NONE;
    z.ObjectTemplate.Point = NONE;
}

void editor_reset() {
    MenuLevel = 0;
    // Prefs has no record kind, which is why Current is -1 and ListCount 0 here.
    Mode = MODE_PREFS;
    Current = -1;
    ListCount = 0;

    zone_reset(&Zone);

    ViewX = 4096;
    ViewY = 4096;
    // 128 respects the minimum of four times Zoom, which is 64 at zoom 16.
    GridStep = 128;
    Zoom = 16;

    set_name(ZoneName, "NONAME.ZON");
}
