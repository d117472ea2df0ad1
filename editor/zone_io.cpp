// Zone files: the editor writes the seven chunks in the order P, T, V, E, F, W, O and
// reads any sequence of tagged chunks back. Saving never destroys the old file; loading
// checks the whole file before it replaces anything in the tables.
#include "zone_io.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <strings.h>
#include <sys/stat.h>

#include "backups.h"
#include "common/safe_file.h"
#include "gfx/gfx.h"
#include "history.h"
#include "layout.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "platform.h"
#include "prompt.h"
#include "textures.h"
#include "title_menu.h"
#include "widgets.h"

// Moves the zone between the tables in memory and a file made of 16-bit words and 16-byte names.
// Saving runs from the name prompt through write_zone_file, which has write_zone fill a temporary
// file and then renames it. Loading copies the tables into Stage, lets read_chunks overwrite the
// kinds the file holds, has settle_stage check and recount the references, and copies Stage back
// on success. Chunks carry no byte length, so write_zone and read_chunks must keep the same fields
// in the same order.
constexpr int16_t ZONE_SIGNATURE = 0x435A;
// A tag is written as a full word, so in the file the letter is followed by a zero byte.
enum : int16_t {
    TAG_PLAYER = 'P',
    TAG_TEXTURES = 'T',
    TAG_POINTS = 'V',
    TAG_EFFECTS = 'E',
    TAG_FLOORS = 'F',
    TAG_WALLS = 'W',
    TAG_OBJECTS = 'O',
};

bool ask_file_name(char* name) {
    draw_text(PROMPT_TEXT_X, PROMPT_TEXT_Y, "File: ");
    char typed[NAME_SIZE];
    set_name(typed, ZoneName);
    const bool accepted = edit_text(PROMPT_FIELD_X, PROMPT_FIELD_Y, typed, FILE_NAME_LENGTH);
    clear_prompt();
    if (!accepted) return false;
    // Nothing typed would name the hidden file ".ZON" (no file at all on DOS).
    if (typed[std::strspn(typed, " ")] == 0) {
        show_message("No file name given");
        return false;
    }
    // A dot in a directory part does not count: "SUB.D/ROOM" is SUB.D/ROOM.ZON.
    const char* slash = std::strrchr(typed, '/');
    if (!std::strchr(slash ? slash + 1 : typed, '.')) {
        char with[NAME_SIZE + 4];
        std::snprintf(with, sizeof with, "%s.ZON", typed);
        // The name with its extension must fit the zone's name field whole: cut, it would
        // name another file.
        if (std::strlen(with) >= NAME_SIZE) {
            show_message(std::string(with) + ": the name is too long");
            return false;
        }
        set_name(typed, with);
    }
    set_name(name, typed);
    return true;
}

// ---- writing --------------------------------------------------------------------------

void write_word(std::FILE* file, int16_t word) {
    // Going through uint16_t keeps the shift free of sign bits: 435Ah is stored as 5Ah, 43h. Write
    // errors are not looked at here; they stay in the stream's error flag, which write_zone_file
    // asks for at the end.
    const uint16_t w = uint16_t(word);
    std::fputc(w & 0xFF, file);
    std::fputc(w >> 8, file);
}

static void write_name(std::FILE* file, const char* name) {
    // Writes the whole field, including the bytes after the terminator, so that a name has the
    // same size in every record.
    std::fwrite(name, 1, NAME_SIZE, file);
}

// Length in 16.16 fixed point, truncated toward zero (held to the 32-bit range).
static int32_t fixed_length(double length) {
    // 1.5 gives 98304 and -1.5 gives -98304.
    const double v = std::trunc(length * 65536.0);
    // Written as a negated test so that NaN is caught here too; converting NaN or a value out of
    // range to int32_t is undefined.
    if (!(v >= -2147483648.0)) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

// Use counts and texture headers are not stored; loading works them out again.
static void write_zone(std::FILE* f) {
    write_word(f, ZONE_SIGNATURE);

    write_word(f, TAG_PLAYER);
    // This word stands where the other chunks have their count; the reader skips it.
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
        // The 32-bit flags go out as two words, low half first: 00012345h becomes 2345h, then
        // 0001h.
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
        // The unsigned copy makes the split plain for negative lengths as well. A length of 1.5 is
        // 00018000h and is written as 8000h, then 0001h.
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
    // An existing file of the same name in another case is the one replaced, as on DOS;
    // through a symbolic link, the file it leads to (the link stays a link).
    std::string target = platform_find_file(path);
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(target, error);
        if (!error) target = real.string();
    }
    SafeFile out;
    if (!safe_open(&out, target)) return false;
    write_zone(out.File);
    return safe_commit(&out);
}

// ---- reading --------------------------------------------------------------------------

int16_t read_word(std::FILE* file) {
    // Two separate statements fix the order of the reads; inside one expression the compiler could
    // choose it. At the end of the file both bytes become FFh and the word is -1, which is no tag
    // and no valid count.
    const int lo = std::fgetc(file);
    const int hi = std::fgetc(file);
    const unsigned l = lo == EOF ? 0xFF : unsigned(lo);
    const unsigned h = hi == EOF ? 0xFF : unsigned(hi);
    return int16_t(uint16_t(l | h << 8));
}

static void read_name(std::FILE* file, char* name) {
    for (int i = 0; i < NAME_SIZE; ++i) {
        const int c = std::fgetc(file);
        // Filling with FFh past the end adds no terminator, so the check below still closes a name
        // that the file breaks off.
        name[i] = char(c == EOF ? 0xFF : c);
    }
    // A name with no terminator in its 16 bytes is cut at 15 characters.
    if (!std::memchr(name, 0, NAME_SIZE)) name[NAME_SIZE - 1] = 0;
}

// The zone as it is being read, so that a refused file changes nothing.
static ZoneModel Stage;

// A load starts from an empty zone: what the file does not hold is as in a new zone.
static void stage_empty() {
    std::memset(static_cast<void*>(&Stage), 0, sizeof Stage);
    zone_reset(&Stage);
    // New records' templates are the editor's, not the file's: they stay.
    Stage.FloorTemplate = FloorTemplate;
    Stage.WallTemplate = WallTemplate;
    Stage.ObjectTemplate = ObjectTemplate;
}

static void model_from_stage() {
    Zone = Stage;
}

static std::string Why; // why the file being read is refused

// Reads a count; false, with the reason, when it does not fit the table.
static bool read_count(std::FILE* f, int capacity, const char* kind, int16_t* count) {
    *count = read_word(f);
    if (*count >= 0 && *count <= capacity) return true;
    if (*count > capacity)
        Why =
            std::to_string(*count) + " " + kind + ", the editor holds " + std::to_string(capacity);
    else
        Why = std::string("a damaged ") + kind + " chunk (count " + std::to_string(*count) + ")";
    return false;
}

// The kind of records a chunk tag holds, for messages.
static const char* chunk_kind(int16_t tag) {
    switch (tag) {
    case TAG_PLAYER:
        return "player";
    case TAG_TEXTURES:
        return "textures";
    case TAG_POINTS:
        return "points";
    case TAG_EFFECTS:
        return "effects";
    case TAG_FLOORS:
        return "floors";
    case TAG_WALLS:
        return "walls";
    case TAG_OBJECTS:
        return "objects";
    default:
        return nullptr;
    }
}

// Reads chunks into Stage until the end of the file; false when the file breaks a table
// or ends inside a chunk (its records would be filled with -1 words).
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
            if (!read_count(f, TABLE_CAPACITY, "textures", &Stage.TextureCount)) return false;
            for (int i = 0; i < Stage.TextureCount; ++i) {
                Texture& t = Stage.Textures[i];
                read_name(f, t.Name);
                t.Uses = 0;
                t.Found = 0;
                read_texture_header(&t);
            }
            break;
        case TAG_POINTS:
            if (!read_count(f, POINT_CAPACITY, "points", &Stage.PointCount)) return false;
            for (int i = 0; i < Stage.PointCount; ++i) {
                Stage.Points[i].X = read_word(f);
                Stage.Points[i].Y = read_word(f);
                Stage.Points[i].Uses = 0;
            }
            break;
        case TAG_EFFECTS:
            if (!read_count(f, TABLE_CAPACITY, "effects", &Stage.EffectCount)) return false;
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
            if (!read_count(f, TABLE_CAPACITY, "floors", &Stage.FloorCount)) return false;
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
            if (!read_count(f, TABLE_CAPACITY, "walls", &Stage.WallCount)) return false;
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
            if (!read_count(f, TABLE_CAPACITY, "objects", &Stage.ObjectCount)) return false;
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
        if (chunk_kind(tag) && std::feof(f) && !std::ferror(f)) {
            Why = std::string("cut short in its ") + chunk_kind(tag) + " chunk";
            return false;
        }
    }
    if (std::ferror(f)) Why = "cannot be read";
    return !std::ferror(f);
}

static bool valid_point(int16_t ref) {
    return ref >= 0 && ref < Stage.PointCount;
}

// A reference beyond its table reads as none.
static void check_ref(int16_t& ref, int16_t count) {
    // With 3 textures, reference 2 stays and 3 becomes NONE. Negative values are left as they are,
    // and the counting below skips them.
    if (ref >= count) ref = NONE;
}

// Walls and objects must stand on points of the loaded zone; every other reference is
// brought inside its table; then use counts are counted afresh from the references.
static bool settle_stage() {
    ZoneModel& s = Stage;
    for (int i = 0; i < s.WallCount; ++i)
        if (!valid_point(s.Walls[i].Point1) || !valid_point(s.Walls[i].Point2)) {
            Why = "wall " + std::to_string(i) + " ends on no point of the file";
            return false;
        }
    for (int i = 0; i < s.ObjectCount; ++i)
        if (!valid_point(s.Objects[i].Point)) {
            Why = "object " + std::to_string(i) + " stands on no point of the file";
            return false;
        }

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

bool read_zone_file(const char* path, std::string* why) {
    if (!path || !path[0]) return false;
    auto refuse = [&](const std::string& reason) {
        if (why) *why = std::string(path) + ": " + reason;
        return false;
    };
    std::FILE* f = std::fopen(platform_find_file(path).c_str(), "rb");
    if (!f) return refuse(errno == ENOENT ? "no such file" : "cannot be opened");
    Why = "not a zone file";
    bool ok = read_word(f) == ZONE_SIGNATURE;
    if (ok) {
        stage_empty();
        ok = read_chunks(f) && settle_stage();
    }
    std::fclose(f);
    if (!ok) return refuse(Why);
    model_from_stage();
    return true;
}

// ---- the commands ---------------------------------------------------------------------

bool ZoneHasFile = false;

namespace {

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool same_file_name(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

} // namespace

std::string sibling_name(const char* zone, const char* extension) {
    std::string name = zone;
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + extension;
}

bool save_zone() {
    char name[NAME_SIZE];
    if (!ask_file_name(name)) return false;
    if (is_recovery_name(name)) {
        // The recovery copy would be the file itself: removed at the end, or at the next
        // start's question.
        show_message(std::string(name) + ": .REC is for recovery copies; not saved");
        return false;
    }
    const std::string target = platform_find_file(name);
    const bool exists = file_exists(target);
    if (exists && !(ZoneHasFile && same_file_name(name, ZoneName))) {
        if (ask_yes_no(std::string(name) + " exists. Replace? (Y/N)") != ANSWER_YES) return false;
    }
    if (exists) {
        // The file as it was goes to NAME.BAK first; no backup, no save.
        std::FILE* old = std::fopen(target.c_str(), "rb");
        std::string bytes;
        if (old) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, old)) > 0) bytes.append(buffer, n);
            if (std::ferror(old))
                bytes.clear(), std::fclose(old), old = nullptr;
            else
                std::fclose(old);
        }
        const std::string backup = platform_find_file(sibling_name(target.c_str(), ".BAK").c_str());
        int error = 0;
        if (!old || !safe_write_file(backup, bytes.data(), bytes.size(), &error)) {
            show_message(std::string(name) + ": no backup could be made; not saved");
            return false;
        }
    }
    if (!write_zone_file(name)) {
        show_message(std::string(name) + ": cannot be written; not saved");
        return false;
    }
    set_name(ZoneName, name);
    ZoneHasFile = true;
    mark_saved();
    recovery_update();
    return true;
}

bool load_zone() {
    if (!confirm_discard()) return false;
    char name[NAME_SIZE];
    if (!ask_file_name(name)) return false;
    std::string why;
    if (!read_zone_file(name, &why)) {
        show_message(why);
        return false;
    }
    set_name(ZoneName, name);
    ZoneHasFile = true;
    mark_saved();
    select_mode();
    draw_map();
    recovery_update();
    return true;
}

bool confirm_discard() {
    if (!zone_changed()) return true;
    const Answer answer =
        ask_yes_no(std::string("Save changes to ") + ZoneName + "? (Y/N, Esc = cancel)");
    if (answer == ANSWER_CANCEL) return false;
    if (answer == ANSWER_NO) return true;
    const bool saved = save_zone();
    draw_title();
    return saved;
}
