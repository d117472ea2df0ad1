// The engine's zone reader. The file is a signature word and tagged chunks of 16-bit
// little-endian words; the walk tests the seven tags in the order P T V E F W O, pass
// after pass, until the words read are used up.
//
// The walk runs three times over the same bytes: first to find the chunks and check
// that each lies inside the bytes read, then to check every count and reference against
// the records that exist when the chunk is reached, and only then to build the world.
// A zone that fails a check is refused before anything is loaded from it.
//
// Every failure goes through zone_fail: it ends the run, or, while ZoneRefuses is set (a
// reload), keeps the message and makes the reader return non-zero.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "world/world.h"
#include "world/zone_reader.h"

namespace {

constexpr uint16_t ZONE_SIGNATURE = 0x435A;

enum ChunkKind : int16_t { CHUNK_P, CHUNK_T, CHUNK_V, CHUNK_E, CHUNK_F, CHUNK_W, CHUNK_O };
constexpr int CHUNK_KINDS = 7;

constexpr uint16_t ChunkTag[CHUNK_KINDS] = {'P', 'T', 'V', 'E', 'F', 'W', 'O'};
// Where each field lies, in words: from the tag for the 'P' chunk, which has no count,
// and from the start of the record for the others. Both the checks and the building
// read the fields by these names.
enum PlayerField : int32_t { P_X = 2, P_Y = 3, P_HEIGHT = 4, P_PALETTE = 5, P_CHUNK_WORDS = 13 };
enum TextureField : int32_t { T_NAME = 0, T_WORDS = 8 };
enum PointField : int32_t { V_X = 0, V_Y = 1, V_WORDS = 2 };
// The four groups of value, minimum, maximum and delta follow the offsets: top, bottom,
// height, fading.
enum EffectField : int32_t {
    E_FLAGS_LOW = 0,
    E_FLAGS_HIGH = 1,
    E_OFFSET_U = 2,
    E_DELTA_U = 3,
    E_OFFSET_V = 4,
    E_DELTA_V = 5,
    E_GROUPS = 6,
    E_GROUP_WORDS = 4,
    E_WORDS = 22,
};
enum FloorField : int32_t { F_FLAGS = 0, F_HEIGHT = 1, F_TEXTURE = 2, F_EFFECT = 3, F_WORDS = 4 };
enum WallField : int32_t {
    W_FLAGS = 0,
    W_POINT1 = 1,
    W_POINT2 = 2,
    W_TOP = 3,
    W_BOT = 4,
    W_LENGTH_LOW = 5,
    W_LENGTH_HIGH = 6,
    W_TEXTURE = 7,
    W_EFFECT = 8,
    W_TOP_FLOOR = 9,
    W_BOT_FLOOR = 10,
    W_WORDS = 11,
};
enum ObjectField : int32_t {
    O_SPARE = 0,
    O_POINT = 1,
    O_HEIGHT = 2,
    O_ANGLE = 3,
    O_TEXTURE = 4,
    O_WORDS = 5,
};
static_assert(E_GROUPS + 4 * E_GROUP_WORDS == E_WORDS);
// Words per record, by chunk kind.
constexpr int32_t RecordWords[CHUNK_KINDS] = {0,       T_WORDS, V_WORDS, E_WORDS,
                                              F_WORDS, W_WORDS, O_WORDS};
constexpr int32_t NAME_BYTES = ZONE_NAME_BYTES;

struct ChunkRef {
    ChunkKind Kind;
    int32_t Pos; // word position of the tag
};

// Every chunk takes at least two words, so the words of one read hold at most this many.
ChunkRef Chunks[ZONE_READ_BYTES / 4];
int32_t ChunkTotal = 0;

const uint8_t* ZoneBytes = nullptr;
int32_t ZoneWords = 0;

uint16_t uword(int32_t pos) {
    return static_cast<uint16_t>(ZoneBytes[2 * pos] | (ZoneBytes[2 * pos + 1] << 8));
}
int16_t sword(int32_t pos) {
    return static_cast<int16_t>(uword(pos));
}

int16_t chunk_count(const ChunkRef& chunk) {
    return sword(chunk.Pos + 1);
}
// Word position of field `field` of record `index` of a counted chunk.
int32_t record_word(const ChunkRef& chunk, int32_t index, int32_t field) {
    return chunk.Pos + 2 + index * RecordWords[chunk.Kind] + field;
}

bool bad_zone() {
    return zone_fail("Bad zone file format!\n");
}

// ---- walk: find the chunks ------------------------------------------------------------

bool find_chunks() {
    ChunkTotal = 0;
    int32_t pos = 1;
    do {
        int32_t pass_start = pos;
        for (int kind = 0; kind < CHUNK_KINDS; ++kind) {
            if (pos >= ZoneWords || uword(pos) != ChunkTag[kind]) continue;
            int32_t size = P_CHUNK_WORDS;
            if (kind != CHUNK_P) {
                if (pos + 1 >= ZoneWords) return bad_zone();
                int16_t count = sword(pos + 1);
                if (count < 0) return bad_zone();
                size = 2 + count * RecordWords[kind];
            }
            if (size > ZoneWords - pos) return bad_zone();
            Chunks[ChunkTotal++] = {static_cast<ChunkKind>(kind), pos};
            pos += size;
        }
        // A word that is none of the seven tags would stop the walk for good.
        if (pos == pass_start && pos < ZoneWords) return bad_zone();
    } while (pos < ZoneWords);
    return true;
}

// ---- walk: check counts and references --------------------------------------------------

bool in_range(int16_t index, int32_t count) {
    return index >= 0 && index < count;
}
// An optional reference: negative is none, anything else must name a record.
bool optional_ok(int16_t index, int32_t count) {
    return index < 0 || index < count;
}

bool check_chunks() {
    int32_t count[CHUNK_KINDS] = {};
    bool player_seen = false;
    // The floors that walls refer to are those of the last 'F' chunk; their textures
    // were resolved against the textures that existed when that chunk was read.
    const ChunkRef* floor_chunk = nullptr;
    int32_t floor_texture_count = 0;
    auto floor_drawable = [&](int16_t floor) {
        if (!in_range(floor, count[CHUNK_F])) return false;
        return in_range(sword(record_word(*floor_chunk, floor, F_TEXTURE)), floor_texture_count);
    };

    for (int32_t c = 0; c < ChunkTotal; ++c) {
        const ChunkRef& chunk = Chunks[c];
        if (chunk.Kind == CHUNK_P) {
            player_seen = true;
            continue;
        }
        int16_t n = chunk_count(chunk);
        auto field = [&](int32_t i, int32_t f) { return sword(record_word(chunk, i, f)); };
        for (int32_t i = 0; i < n; ++i) {
            switch (chunk.Kind) {
            case CHUNK_F:
                // A texture that no wall draws is still a reference: past the end of the
                // list it is refused like any other.
                if (!optional_ok(field(i, F_TEXTURE), count[CHUNK_T])) return bad_zone();
                if (!optional_ok(field(i, F_EFFECT), count[CHUNK_E])) return bad_zone();
                break;
            case CHUNK_W: {
                uint16_t flags = static_cast<uint16_t>(field(i, W_FLAGS));
                if (!in_range(field(i, W_POINT1), count[CHUNK_V])) return bad_zone();
                if (!in_range(field(i, W_POINT2), count[CHUNK_V])) return bad_zone();
                int16_t texture = field(i, W_TEXTURE);
                if (!optional_ok(texture, count[CHUNK_T])) return bad_zone();
                if ((flags & WALL_VISIBLE) && texture < 0) return bad_zone();
                if (!optional_ok(field(i, W_EFFECT), count[CHUNK_E])) return bad_zone();
                int16_t top_floor = field(i, W_TOP_FLOOR);
                int16_t bot_floor = field(i, W_BOT_FLOOR);
                if (!optional_ok(top_floor, count[CHUNK_F])) return bad_zone();
                if (!optional_ok(bot_floor, count[CHUNK_F])) return bad_zone();
                if ((flags & WALL_TOPEDGE) && !floor_drawable(top_floor)) return bad_zone();
                if ((flags & WALL_BOTEDGE) && !floor_drawable(bot_floor)) return bad_zone();
                if (field(i, W_LENGTH_LOW) == 0 && field(i, W_LENGTH_HIGH) == 0) return bad_zone();
                break;
            }
            case CHUNK_O:
                if (!in_range(field(i, O_POINT), count[CHUNK_V])) return bad_zone();
                if (!in_range(field(i, O_TEXTURE), count[CHUNK_T])) return bad_zone();
                break;
            default:
                break;
            }
        }
        count[chunk.Kind] = n;
        if (chunk.Kind == CHUNK_F) {
            floor_chunk = &chunk;
            floor_texture_count = count[CHUNK_T];
        }
    }
    if (!player_seen) return bad_zone();
    return true;
}

// ---- walk: build the world ------------------------------------------------------------

Fixed value_of(int32_t pos) {
    return int_to_fixed(sword(pos));
}
// A rate per second in the file becomes a step per frame.
Fixed delta_of(int32_t pos) {
    return fixed_div(int_to_fixed(sword(pos)), int_to_fixed(12));
}

// The checks have made every reference valid or negative; negative is none.
template <typename Record> Record* resolve(Record* array, int16_t count, int16_t index) {
    return index >= 0 && index < count ? &array[index] : nullptr;
}

void copy_name(char* name, int32_t pos) {
    std::memcpy(name, ZoneBytes + 2 * pos, NAME_BYTES);
    name[NAME_BYTES] = 0;
}

// The array, or null after zone_fail with the message.
template <typename Record> Record* allocate(int16_t count, const char* message) {
    auto* array = static_cast<Record*>(heap_alloc(count * static_cast<int32_t>(sizeof(Record))));
    if (array == nullptr) zone_fail(message);
    return array;
}

bool build_player(const ChunkRef& chunk) {
    ThePlayer = {};
    ThePlayer.X = value_of(chunk.Pos + P_X);
    ThePlayer.Y = value_of(chunk.Pos + P_Y);
    ThePlayer.Height = value_of(chunk.Pos + P_HEIGHT);
    ThePlayer.HorizonRow = 100;
    ThePlayer.ShadeDistance = int_to_fixed(160);
    char name[NAME_BYTES + 1];
    copy_name(name, chunk.Pos + P_PALETTE);
    return load_palette(name) == 0;
}

bool build_chunk(const ChunkRef& chunk) {
    if (chunk.Kind == CHUNK_P) return build_player(chunk);
    int16_t n = chunk_count(chunk);
    auto word = [&](int32_t i, int32_t f) { return record_word(chunk, i, f); };
    auto field = [&](int32_t i, int32_t f) { return sword(word(i, f)); };
    switch (chunk.Kind) {
    case CHUNK_T:
        TextureCount = n;
        Textures = allocate<Texture>(n, "Cannot allocate memory for Texs!\n");
        if (Textures == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) {
            char name[NAME_BYTES + 1];
            copy_name(name, word(i, T_NAME));
            if (load_texture(&Textures[i], name) != 0) return false;
        }
        break;
    case CHUNK_V:
        PointCount = n;
        Points = allocate<Point>(n, "Cannot allocate memory for Points!\n");
        if (Points == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) {
            Points[i] = {};
            Points[i].X = value_of(word(i, V_X));
            Points[i].Y = value_of(word(i, V_Y));
        }
        break;
    case CHUNK_E:
        EffectCount = n;
        Effects = allocate<Effect>(n, "Cannot allocate memory for Effects!\n");
        if (Effects == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) {
            Effect& e = Effects[i];
            e.Flags = uword(word(i, E_FLAGS_LOW)) |
                      static_cast<uint32_t>(uword(word(i, E_FLAGS_HIGH))) << 16;
            e.OffsetU = value_of(word(i, E_OFFSET_U));
            e.DeltaU = delta_of(word(i, E_DELTA_U));
            e.OffsetV = value_of(word(i, E_OFFSET_V));
            e.DeltaV = delta_of(word(i, E_DELTA_V));
            Fixed* groups[4][4] = {{&e.TopValue, &e.TopMin, &e.TopMax, &e.TopDelta},
                                   {&e.BotValue, &e.BotMin, &e.BotMax, &e.BotDelta},
                                   {&e.HValue, &e.HMin, &e.HMax, &e.HDelta},
                                   {&e.FadeValue, &e.FadeMin, &e.FadeMax, &e.FadeDelta}};
            for (int32_t g = 0; g < 4; ++g) {
                int32_t base = word(i, E_GROUPS + E_GROUP_WORDS * g);
                *groups[g][0] = value_of(base);
                *groups[g][1] = value_of(base + 1);
                *groups[g][2] = value_of(base + 2);
                *groups[g][3] = delta_of(base + 3);
            }
        }
        break;
    case CHUNK_F: {
        FloorCount = n;
        Floors = static_cast<Floor*>(heap_alloc(n * static_cast<int32_t>(sizeof(Floor))));
        if (Floors == nullptr && n != 0) return zone_fail("Cannot allocate memory for Floors!\n");
        for (int32_t i = 0; i < n; ++i) {
            Floor& f = Floors[i];
            f.Flags = uword(word(i, F_FLAGS));
            f.Height = value_of(word(i, F_HEIGHT));
            f.Texture = resolve(Textures, TextureCount, field(i, F_TEXTURE));
            f.Effect = resolve(Effects, EffectCount, field(i, F_EFFECT));
        }
        break;
    }
    case CHUNK_W:
        WallCount = n;
        Walls = allocate<Wall>(n, "Cannot allocate memory for Walls!\n");
        if (Walls == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) {
            Wall& w = Walls[i];
            w.Flags = uword(word(i, W_FLAGS));
            w.Point1 = resolve(Points, PointCount, field(i, W_POINT1));
            w.Point2 = resolve(Points, PointCount, field(i, W_POINT2));
            w.Top = value_of(word(i, W_TOP));
            w.Bot = value_of(word(i, W_BOT));
            w.Length =
                static_cast<Fixed>(uword(word(i, W_LENGTH_LOW)) |
                                   static_cast<uint32_t>(uword(word(i, W_LENGTH_HIGH))) << 16);
            w.Texture = resolve(Textures, TextureCount, field(i, W_TEXTURE));
            w.Effect = resolve(Effects, EffectCount, field(i, W_EFFECT));
            w.TopFloor = resolve(Floors, FloorCount, field(i, W_TOP_FLOOR));
            w.BotFloor = resolve(Floors, FloorCount, field(i, W_BOT_FLOOR));
        }
        break;
    case CHUNK_O:
        ObjectCount = n;
        Objects = allocate<Object>(n, "Cannot allocate memory for Objects!\n");
        if (Objects == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) {
            Object& o = Objects[i];
            o.Spare = field(i, O_SPARE);
            o.Point = resolve(Points, PointCount, field(i, O_POINT));
            o.Height = value_of(word(i, O_HEIGHT));
            o.Angle = field(i, O_ANGLE);
            o.Texture = resolve(Textures, TextureCount, field(i, O_TEXTURE));
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace

int16_t read_zone_bytes(const uint8_t* bytes, int32_t count) {
    if (count > ZONE_READ_BYTES) count = ZONE_READ_BYTES;
    if (count < 0) count = 0;
    ZoneBytes = bytes;
    ZoneWords = count / 2; // an odd last byte is ignored
    zone_refusal_clear();
    if (ZoneWords < 1 || uword(0) != ZONE_SIGNATURE) {
        bad_zone();
        return 1;
    }
    if (!find_chunks() || !check_chunks()) return 1;
    for (int32_t c = 0; c < ChunkTotal; ++c)
        if (!build_chunk(Chunks[c])) return 1;
    return 0;
}

namespace {
char ZoneDirectory[4096] = "";
char DataNames[ZONE_DATA_NAMES][ZONE_NAME_BYTES + 1];
int32_t DataNameCount = 0;
char Refusal[ZONE_REFUSAL_BYTES] = "";
} // namespace

bool ZoneRefuses = false;

bool zone_fail(const char* message, const char* more) {
    if (!ZoneRefuses) {
        text_print(message);
        if (more != nullptr) text_print(more);
        sys_exit(1);
    }
    // The reader stops at its first failure.
    if (Refusal[0] == 0)
        std::snprintf(Refusal, sizeof Refusal, "%s%s", message, more != nullptr ? more : "");
    return false;
}

const char* zone_refusal() {
    return Refusal;
}

void zone_refusal_clear() {
    Refusal[0] = 0;
}

int32_t zone_data_name_count() {
    return DataNameCount;
}

const char* zone_data_name(int32_t index) {
    return index >= 0 && index < DataNameCount ? DataNames[index] : "";
}

const char* zone_directory() {
    return ZoneDirectory;
}

int32_t open_zone_data(const char* name) {
    bool known = false;
    for (int32_t i = 0; i < DataNameCount && !known; ++i)
        known = std::strcmp(DataNames[i], name) == 0;
    size_t length = std::strlen(name);
    if (!known && DataNameCount < ZONE_DATA_NAMES && length <= ZONE_NAME_BYTES)
        std::memcpy(DataNames[DataNameCount++], name, length + 1);
    if (ZoneDirectory[0] != 0 && name[0] != '/') {
        char path[sizeof ZoneDirectory + NAME_BYTES + 2];
        std::snprintf(path, sizeof path, "%s/%s", ZoneDirectory, name);
        int32_t handle = file_open(path, 0);
        if (handle > 0) return handle;
    }
    return file_open(name, 0);
}

int16_t read_zone_file(const char* name) {
    DataNameCount = 0;
    zone_refusal_clear();
    // The zone's own directory: everything up to its last slash ("/" for a file there).
    ZoneDirectory[0] = 0;
    if (const char* slash = std::strrchr(name, '/'); slash != nullptr) {
        size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
        if (length < sizeof ZoneDirectory) {
            std::memcpy(ZoneDirectory, name, length);
            ZoneDirectory[length] = 0;
        }
    }
    int32_t handle = file_open(name, 0);
    if (handle <= 0) {
        zone_fail("Cannot open zone file!\n");
        return 1;
    }
    static uint8_t buffer[ZONE_READ_BYTES];
    int32_t bytes = file_read(handle, buffer, ZONE_READ_BYTES);
    file_close(handle);
    return read_zone_bytes(buffer, bytes);
}
