// Zone files: the editor writes the seven chunks in the order P, T, V, E, F, W, O and
// reads any sequence of tagged chunks back. Saving never destroys the old file; loading
// checks the whole file before it replaces anything in the tables.
#include "zone_io.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/gfx.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "platform.h"
#include "textures.h"
#include "title_menu.h"
#include "widgets.h"

constexpr int16_t ZONE_SIGNATURE = 0x435A;
enum : int16_t {
    TAG_PLAYER = 'P',
    TAG_TEXTURES = 'T',
    TAG_POINTS = 'V',
    TAG_EFFECTS = 'E',
    TAG_FLOORS = 'F',
    TAG_WALLS = 'W',
    TAG_OBJECTS = 'O',
};

void ask_file_name() {
    draw_text(188, 456, "File: ");
    ZoneName[NAME_SIZE - 1] = 0;
    edit_text(238, 454, ZoneName, 11);
    if (!std::strchr(ZoneName, '.')) {
        char name[NAME_SIZE + 4];
        std::snprintf(name, sizeof name, "%s.ZON", ZoneName);
        set_name(ZoneName, name);
    }
    clear_prompt();
}

// ---- writing --------------------------------------------------------------------------

void write_word(std::FILE* file, int16_t word) {
    const uint16_t w = uint16_t(word);
    std::fputc(w & 0xFF, file);
    std::fputc(w >> 8, file);
}

static void write_name(std::FILE* file, const char* name) {
    std::fwrite(name, 1, NAME_SIZE, file);
}

// Length in 16.16 fixed point, truncated toward zero (held to the 32-bit range).
static int32_t fixed_length(double length) {
    const double v = std::trunc(length * 65536.0);
    if (!(v >= -2147483648.0)) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

static void write_zone(std::FILE* f) {
    write_word(f, ZONE_SIGNATURE);

    write_word(f, TAG_PLAYER);
    write_word(f, 0);
    write_word(f, Player.X);
    write_word(f, Player.Y);
    write_word(f, Player.Height);
    write_name(f, PaletteName);

    write_word(f, TAG_TEXTURES);
    write_word(f, TextureCount);
    for (int i = 0; i < TextureCount; ++i) write_name(f, Textures[i].Name);

    write_word(f, TAG_POINTS);
    write_word(f, PointCount);
    for (int i = 0; i < PointCount; ++i) {
        write_word(f, Points[i].X);
        write_word(f, Points[i].Y);
    }

    write_word(f, TAG_EFFECTS);
    write_word(f, EffectCount);
    for (int i = 0; i < EffectCount; ++i) {
        write_word(f, int16_t(Effects[i].Flags & 0xFFFF));
        write_word(f, int16_t(Effects[i].Flags >> 16));
        for (int p = 0; p < EFFECT_PARAMS; ++p) write_word(f, Effects[i].Param[p]);
    }

    write_word(f, TAG_FLOORS);
    write_word(f, FloorCount);
    for (int i = 0; i < FloorCount; ++i) {
        const Floor& fl = Floors[i];
        write_word(f, fl.Flags);
        write_word(f, fl.Height);
        write_word(f, fl.Texture);
        write_word(f, fl.Effect);
    }

    write_word(f, TAG_WALLS);
    write_word(f, WallCount);
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        write_word(f, w.Flags);
        write_word(f, w.Point1);
        write_word(f, w.Point2);
        write_word(f, w.Top);
        write_word(f, w.Bot);
        const uint32_t length = uint32_t(fixed_length(w.Length));
        write_word(f, int16_t(length & 0xFFFF));
        write_word(f, int16_t(length >> 16));
        write_word(f, w.Texture);
        write_word(f, w.Effect);
        write_word(f, w.TopFloor);
        write_word(f, w.BotFloor);
    }

    write_word(f, TAG_OBJECTS);
    write_word(f, ObjectCount);
    for (int i = 0; i < ObjectCount; ++i) {
        const Object& o = Objects[i];
        write_word(f, o.Spare);
        write_word(f, o.Point);
        write_word(f, o.Height); // Height comes before Angle in the file
        write_word(f, o.Angle);
        write_word(f, o.Texture);
    }
}

bool write_zone_file(const char* path) {
    if (!path || !path[0]) return false;
    // An existing file of the same name in another case is the one replaced, as on DOS.
    const std::string target = platform_find_file(path);
    // A file that could not be opened for writing is not replaced either.
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        std::FILE* existing = std::fopen(target.c_str(), "ab");
        if (!existing) return false;
        std::fclose(existing);
    }
    std::string temp;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        temp = target + ".tmp" + (attempt ? std::to_string(attempt) : std::string());
        f = std::fopen(temp.c_str(), "wbx"); // never over an existing file
        if (!f && errno != EEXIST) break;
    }
    if (!f) return false;

    write_zone(f);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    // The new file keeps the old one's permissions.
    const auto old = std::filesystem::status(target, error);
    if (ok && !error && std::filesystem::exists(old))
        std::filesystem::permissions(temp, old.permissions(), error);
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// ---- reading --------------------------------------------------------------------------

int16_t read_word(std::FILE* file) {
    const int lo = std::fgetc(file);
    const int hi = std::fgetc(file);
    const unsigned l = lo == EOF ? 0xFF : unsigned(lo);
    const unsigned h = hi == EOF ? 0xFF : unsigned(hi);
    return int16_t(uint16_t(l | h << 8));
}

static void read_name(std::FILE* file, char* name) {
    for (int i = 0; i < NAME_SIZE; ++i) {
        const int c = std::fgetc(file);
        name[i] = char(c == EOF ? 0xFF : c);
    }
    // A name with no terminator in its 16 bytes is cut at 15 characters.
    if (!std::memchr(name, 0, NAME_SIZE)) name[NAME_SIZE - 1] = 0;
}

// The zone as it is being read: a copy of the tables, so that a refused file changes
// nothing. Kinds missing from the file keep the records they had.
struct ZoneTables {
    Point Points[POINT_CAPACITY];
    Texture Textures[TABLE_CAPACITY];
    Floor Floors[TABLE_CAPACITY];
    Wall Walls[TABLE_CAPACITY];
    Effect Effects[TABLE_CAPACITY];
    Object Objects[TABLE_CAPACITY];
    int16_t PointCount, TextureCount, FloorCount, WallCount, EffectCount, ObjectCount;
    char PaletteName[NAME_SIZE];
    PlayerStart Player;
};

static ZoneTables Stage;

static void stage_from_model() {
    std::memcpy(Stage.Points, Points, sizeof Points);
    std::memcpy(Stage.Textures, Textures, sizeof Textures);
    std::memcpy(Stage.Floors, Floors, sizeof Floors);
    std::memcpy(Stage.Walls, Walls, sizeof Walls);
    std::memcpy(Stage.Effects, Effects, sizeof Effects);
    std::memcpy(Stage.Objects, Objects, sizeof Objects);
    Stage.PointCount = PointCount;
    Stage.TextureCount = TextureCount;
    Stage.FloorCount = FloorCount;
    Stage.WallCount = WallCount;
    Stage.EffectCount = EffectCount;
    Stage.ObjectCount = ObjectCount;
    std::memcpy(Stage.PaletteName, PaletteName, NAME_SIZE);
    Stage.Player = Player;
}

static void model_from_stage() {
    std::memcpy(Points, Stage.Points, sizeof Points);
    std::memcpy(Textures, Stage.Textures, sizeof Textures);
    std::memcpy(Floors, Stage.Floors, sizeof Floors);
    std::memcpy(Walls, Stage.Walls, sizeof Walls);
    std::memcpy(Effects, Stage.Effects, sizeof Effects);
    std::memcpy(Objects, Stage.Objects, sizeof Objects);
    PointCount = Stage.PointCount;
    TextureCount = Stage.TextureCount;
    FloorCount = Stage.FloorCount;
    WallCount = Stage.WallCount;
    EffectCount = Stage.EffectCount;
    ObjectCount = Stage.ObjectCount;
    std::memcpy(PaletteName, Stage.PaletteName, NAME_SIZE);
    Player = Stage.Player;
}

// Reads a count; false when it does not fit the table.
static bool read_count(std::FILE* f, int capacity, int16_t* count) {
    *count = read_word(f);
    return *count >= 0 && *count <= capacity;
}

// Reads chunks into Stage until the end of the file; false when the file breaks a table.
static bool read_chunks(std::FILE* f) {
    while (!std::feof(f) && !std::ferror(f)) {
        const int16_t tag = read_word(f);
        switch (tag) {
        case TAG_PLAYER:
            read_word(f);
            Stage.Player.X = read_word(f);
            Stage.Player.Y = read_word(f);
            Stage.Player.Height = read_word(f);
            read_name(f, Stage.PaletteName);
            break;
        case TAG_TEXTURES:
            if (!read_count(f, TABLE_CAPACITY, &Stage.TextureCount)) return false;
            for (int i = 0; i < Stage.TextureCount; ++i) {
                Texture& t = Stage.Textures[i];
                read_name(f, t.Name);
                t.Uses = 0;
                t.Found = 0;
                read_texture_header(&t);
            }
            break;
        case TAG_POINTS:
            if (!read_count(f, POINT_CAPACITY, &Stage.PointCount)) return false;
            for (int i = 0; i < Stage.PointCount; ++i) {
                Stage.Points[i].X = read_word(f);
                Stage.Points[i].Y = read_word(f);
                Stage.Points[i].Uses = 0;
            }
            break;
        case TAG_EFFECTS:
            if (!read_count(f, TABLE_CAPACITY, &Stage.EffectCount)) return false;
            for (int i = 0; i < Stage.EffectCount; ++i) {
                Effect& e = Stage.Effects[i];
                const uint32_t lo = uint16_t(read_word(f));
                const uint32_t hi = uint16_t(read_word(f));
                e.Flags = lo | hi << 16;
                for (int p = 0; p < EFFECT_PARAMS; ++p) e.Param[p] = read_word(f);
                e.Uses = 0;
            }
            break;
        case TAG_FLOORS:
            if (!read_count(f, TABLE_CAPACITY, &Stage.FloorCount)) return false;
            for (int i = 0; i < Stage.FloorCount; ++i) {
                Floor& fl = Stage.Floors[i];
                fl.Flags = read_word(f);
                fl.Height = read_word(f);
                fl.Texture = read_word(f);
                fl.Effect = read_word(f);
                fl.Uses = 0;
            }
            break;
        case TAG_WALLS:
            if (!read_count(f, TABLE_CAPACITY, &Stage.WallCount)) return false;
            for (int i = 0; i < Stage.WallCount; ++i) {
                Wall& w = Stage.Walls[i];
                w.Flags = read_word(f);
                w.Point1 = read_word(f);
                w.Point2 = read_word(f);
                w.Top = read_word(f);
                w.Bot = read_word(f);
                const uint32_t lo = uint16_t(read_word(f));
                const uint32_t hi = uint16_t(read_word(f));
                w.Length = double(int32_t(lo | hi << 16)) / 65536.0;
                w.Texture = read_word(f);
                w.Effect = read_word(f);
                w.TopFloor = read_word(f);
                w.BotFloor = read_word(f);
            }
            break;
        case TAG_OBJECTS:
            if (!read_count(f, TABLE_CAPACITY, &Stage.ObjectCount)) return false;
            for (int i = 0; i < Stage.ObjectCount; ++i) {
                Object& o = Stage.Objects[i];
                o.Spare = read_word(f);
                o.Point = read_word(f);
                o.Height = read_word(f);
                o.Angle = read_word(f);
                o.Texture = read_word(f);
            }
            break;
        default:
            break; // not a tag: the next word is read as one
        }
    }
    return !std::ferror(f);
}

static bool valid_point(int16_t ref) {
    return ref >= 0 && ref < Stage.PointCount;
}

// A reference beyond its table reads as none.
static void check_ref(int16_t& ref, int16_t count) {
    if (ref >= count) ref = NONE;
}

// Walls and objects must stand on points of the loaded zone; every other reference is
// brought inside its table; then use counts are counted afresh from the references.
static bool settle_stage() {
    ZoneTables& s = Stage;
    for (int i = 0; i < s.WallCount; ++i)
        if (!valid_point(s.Walls[i].Point1) || !valid_point(s.Walls[i].Point2)) return false;
    for (int i = 0; i < s.ObjectCount; ++i)
        if (!valid_point(s.Objects[i].Point)) return false;

    for (int i = 0; i < s.FloorCount; ++i) {
        check_ref(s.Floors[i].Texture, s.TextureCount);
        check_ref(s.Floors[i].Effect, s.EffectCount);
    }
    for (int i = 0; i < s.WallCount; ++i) {
        Wall& w = s.Walls[i];
        check_ref(w.Texture, s.TextureCount);
        check_ref(w.Effect, s.EffectCount);
        check_ref(w.TopFloor, s.FloorCount);
        check_ref(w.BotFloor, s.FloorCount);
    }
    for (int i = 0; i < s.ObjectCount; ++i) check_ref(s.Objects[i].Texture, s.TextureCount);

    for (int i = 0; i < s.PointCount; ++i) s.Points[i].Uses = 0;
    for (int i = 0; i < s.TextureCount; ++i) s.Textures[i].Uses = 0;
    for (int i = 0; i < s.FloorCount; ++i) s.Floors[i].Uses = 0;
    for (int i = 0; i < s.EffectCount; ++i) s.Effects[i].Uses = 0;
    auto take = [](auto* table, int16_t ref) {
        if (ref >= 0) table[ref].Uses = int16_t(table[ref].Uses + 1);
    };
    for (int i = 0; i < s.FloorCount; ++i) {
        take(s.Textures, s.Floors[i].Texture);
        take(s.Effects, s.Floors[i].Effect);
    }
    for (int i = 0; i < s.WallCount; ++i) {
        const Wall& w = s.Walls[i];
        take(s.Points, w.Point1);
        take(s.Points, w.Point2);
        take(s.Textures, w.Texture);
        take(s.Effects, w.Effect);
        take(s.Floors, w.TopFloor);
        take(s.Floors, w.BotFloor);
    }
    for (int i = 0; i < s.ObjectCount; ++i) {
        take(s.Textures, s.Objects[i].Texture);
        take(s.Points, s.Objects[i].Point);
    }
    return true;
}

bool read_zone_file(const char* path) {
    if (!path || !path[0]) return false;
    std::FILE* f = std::fopen(platform_find_file(path).c_str(), "rb");
    if (!f) return false;
    bool ok = read_word(f) == ZONE_SIGNATURE;
    if (ok) {
        stage_from_model();
        ok = read_chunks(f) && settle_stage();
    }
    std::fclose(f);
    if (ok) model_from_stage();
    return ok;
}

// ---- the commands ---------------------------------------------------------------------

void save_zone() {
    ask_file_name();
    if (!write_zone_file(ZoneName)) set_name(ZoneName, "NONAME.ZON");
}

void load_zone() {
    ask_file_name();
    if (!read_zone_file(ZoneName)) {
        set_name(ZoneName, "NONAME.ZON");
        return;
    }
    select_mode();
    draw_map();
}
