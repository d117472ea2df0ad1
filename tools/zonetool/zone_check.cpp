// Checks of the records of a zone: references, flags, lengths, effects and the sky.
#include "zone_check.h"

namespace {

// State of the current run, set by check_zone before any check and read by the helpers below. It
// points at the caller's objects, so one run must finish before another starts. N is null when the
// zone has no source.
const Zone* Z;
const ZoneNames* N;
std::vector<Finding>* Out;

const std::string Rejects = "the engine rejects the zone (\"Bad zone file format!\")";

std::string in_quotes(const std::string& s) {
    return "\"" + s + "\"";
}

// "wall 3", "texture 2 "STONE.TEX"", with the record's name from a source.
std::string record_text(RecordKind kind, size_t index) {
    std::string s = std::string(KindNames[kind]) + " " + std::to_string(index);
    if (N && index < N->Names[kind].size() && !N->Names[kind][index].empty())
        s += " " + in_quotes(N->Names[kind][index]);
    // A texture also shows its file name, in parentheses when there is a source so that it stands
    // apart from the record's own name: texture 2 "stone" ("STONE.TEX").
    if (kind == KIND_TEXTURE && index < Z->Textures.size())
        s += N ? " (" + in_quotes(name_text(Z->Textures[index].Name)) + ")"
               : " " + in_quotes(name_text(Z->Textures[index].Name));
    return s;
}

// A subject led by the record's source line, when there is a source.
std::string with_line(RecordKind kind, size_t index, const std::string& s) {
    // The test against the size keeps a record without a stored line from reading past the list.
    if (N && index < N->Lines[kind].size())
        return "line " + std::to_string(N->Lines[kind][index]) + ": " + s;
    return s;
}

std::string subject(RecordKind kind, size_t index) {
    return with_line(kind, index, record_text(kind, index));
}

void report(RecordKind kind, size_t index, const std::string& text) {
    // The kind and index go along with the text, so a finding stays tied to its record;
    // report_zone has no record to give.
    Out->push_back({subject(kind, index), text, kind, int(index)});
}

void report_zone(const std::string& text) {
    Out->push_back({"zone", text});
}

bool valid(int16_t ref, RecordKind kind) {
    // The guard to use before indexing with a reference. Negative values fail, so a reference that
    // must exist can be tested with this alone.
    return ref >= 0 && ref < zone_count(*Z, kind);
}

// "Texture 7 is not a texture of this zone (it has 3)"
std::string bad_ref(const char* field, int16_t ref, RecordKind kind) {
    const char* article = kind == KIND_EFFECT || kind == KIND_OBJECT ? " is not an " : " is not a ";
    return std::string(field) + " " + std::to_string(ref) + article + KindNames[kind] +
           " of this zone (it has " + std::to_string(zone_count(*Z, kind)) + ")";
}

// An optional reference must be none or in range: the engine rejects one past the end
// and the editor reads it as none.
void check_optional(RecordKind kind, size_t index, const char* field, int16_t ref,
                    RecordKind target) {
    // Any negative value counts as none and passes, not just -1. With no records of the target
    // kind, index 0 is already past the end.
    if (ref >= zone_count(*Z, target))
        report(kind, index,
               bad_ref(field, ref, target) + "; " + Rejects + " and the editor reads it as none");
}

int floor_height_moves(int16_t floor) {
    // The caller must have checked floor with valid first; the floor's own Effect is checked here
    // before it is followed.
    const ZoneFloor& f = Z->Floors[size_t(floor)];
    return valid(f.Effect, KIND_EFFECT) && (Z->Effects[size_t(f.Effect)].Flags & EFFECT_HMOVE) != 0;
}

// Each test adds its own finding, so one wall can give several. A bad reference is reported and
// then kept out of every later lookup, so the remaining tests still run.
void check_walls() {
    const int points = zone_count(*Z, KIND_POINT);
    for (size_t i = 0; i < Z->Walls.size(); i++) {
        const ZoneWall& w = Z->Walls[i];
        // Taken as unsigned so that a set top bit prints as 32768 or more instead of as a negative
        // number.
        uint16_t flags = uint16_t(w.Flags);
        if (flags & ~0x1Fu)
            report(KIND_WALL, i,
                   "Flags " + std::to_string(flags) +
                       " has bits above SkyWall set; only Visible, Masked, "
                       "TopEdge, BotEdge and SkyWall (1 to 16) are defined");
        // ends_valid guards the reads of Points below; same_place keeps a wall without extent from
        // also getting a finding about its distance.
        bool ends_valid = true, same_place = false;
        for (int e = 0; e < 2; e++) {
            int16_t p = e == 0 ? w.Point1 : w.Point2;
            if (p < 0 || p >= points) {
                report(KIND_WALL, i,
                       bad_ref(e == 0 ? "Point1" : "Point2", p, KIND_POINT) + "; " + Rejects +
                           " and the editor refuses the file");
                ends_valid = false;
            }
        }
        if (ends_valid) {
            const ZonePoint& a = Z->Points[size_t(w.Point1)];
            const ZonePoint& b = Z->Points[size_t(w.Point2)];
            std::string place = "(" + std::to_string(a.X) + ", " + std::to_string(a.Y) + ")";
            same_place = a.X == b.X && a.Y == b.Y;
            // One point used twice and two points at the same place are different mistakes to
            // correct, so each has its own message.
            if (w.Point1 == w.Point2)
                report(KIND_WALL, i,
                       "Point1 and Point2 are both point " + std::to_string(w.Point1) +
                           ": a wall joins two different points");
            else if (a.X == b.X && a.Y == b.Y)
                report(KIND_WALL, i,
                       "Point1 (point " + std::to_string(w.Point1) + ") and Point2 (point " +
                           std::to_string(w.Point2) + ") are both at " + place +
                           ": the wall has no extent");
        }
        // A zero Length is reported once here and not compared with the points as well.
        if (w.Length == 0) {
            report(KIND_WALL, i, "its Length is 0; " + Rejects);
        } else if (ends_valid && !same_place) {
            const ZonePoint& a = Z->Points[size_t(w.Point1)];
            const ZonePoint& b = Z->Points[size_t(w.Point2)];
            int32_t computed = 0;
            bool fits = wall_length(a.X, a.Y, b.X, b.Y, &computed);
            // Compared in 64 bits, because a negative Length minus a large distance could overflow
            // 32. One unit either way, 1/65536, is accepted: for points 5 apart, 327679 to 327681
            // pass.
            int64_t diff = int64_t(w.Length) - int64_t(computed);
            if (!fits || diff > 1 || diff < -1)
                report(KIND_WALL, i,
                       "its Length is " + fixed_text(w.Length) + " but its points are " +
                           (fits ? fixed_text(computed) : std::string("32768 or more")) +
                           " apart; the engine takes Length as stored for the wall's normal "
                           "(the push out of the wall) and the texture's extent along it");
        }
        // Only a Visible wall must have a texture. An index past the end is reported by the other
        // branch, whether the wall is Visible or not.
        if (w.Texture < 0 && (flags & WALL_VISIBLE))
            report(KIND_WALL, i, "it is Visible but its Texture is none; " + Rejects);
        else
            check_optional(KIND_WALL, i, "Texture", w.Texture, KIND_TEXTURE);
        if ((flags & WALL_MASKED) && !(flags & WALL_VISIBLE))
            report(KIND_WALL, i,
                   "Masked has no effect without Visible: the engine draws no face "
                   "for the wall");
        check_optional(KIND_WALL, i, "Effect", w.Effect, KIND_EFFECT);
        struct Edge {
            uint16_t Flag;
            const char* FlagName;
            const char* Field;
            int16_t Ref;
        } edges[2] = {{WALL_TOPEDGE, "TopEdge", "TopFloor", w.TopFloor},
                      {WALL_BOTEDGE, "BotEdge", "BotFloor", w.BotFloor}};
        // Top and bottom follow one rule: the flag makes the floor reference required, and without
        // it the reference may be none but still must not run past the end.
        for (const Edge& e : edges) {
            if ((flags & e.Flag) && e.Ref < 0)
                report(KIND_WALL, i,
                       std::string(e.FlagName) + " is set but " + e.Field + " is none; " + Rejects);
            else
                check_optional(KIND_WALL, i, e.Field, e.Ref, KIND_FLOOR);
        }

        // A bottom above the top, when nothing moves either of them.
        bool moving = false;
        // The wall's own heights hold until an edge flag replaces one with the height of the floor
        // it names.
        int top = w.Top, bot = w.Bot;
        // A wall or floor that moves may be upside down at the start and right later, so any
        // height movement turns the comparison off.
        if (valid(w.Effect, KIND_EFFECT) &&
            (Z->Effects[size_t(w.Effect)].Flags & (EFFECT_TOPMOVE | EFFECT_BOTMOVE)))
            moving = true;
        // An edge whose floor cannot be found leaves its height unknown. The loop above has
        // already reported that reference, so the comparison is skipped.
        bool known = true;
        if (flags & WALL_TOPEDGE) {
            if (valid(w.TopFloor, KIND_FLOOR)) {
                top = Z->Floors[size_t(w.TopFloor)].Height;
                moving = moving || floor_height_moves(w.TopFloor);
            } else {
                known = false;
            }
        }
        if (flags & WALL_BOTEDGE) {
            if (valid(w.BotFloor, KIND_FLOOR)) {
                bot = Z->Floors[size_t(w.BotFloor)].Height;
                moving = moving || floor_height_moves(w.BotFloor);
            } else {
                known = false;
            }
        }
        // With Top 64 and a BotEdge floor at height 96, bot is 96 and the wall is reported. Equal
        // heights pass.
        if (known && !moving && bot > top)
            report(KIND_WALL, i,
                   "its bottom (" + std::to_string(bot) + ") is above its top (" +
                       std::to_string(top) + "): the wall is upside down");
    }
}

// Floors that walls draw: through TopEdge as a ceiling, through BotEdge as a floor.
void drawn_floors(std::vector<int>* first_wall, std::vector<int>* walls) {
    // -1 marks a floor that no wall draws; check_floors relies on it.
    first_wall->assign(Z->Floors.size(), -1);
    walls->assign(Z->Floors.size(), 0);
    for (size_t i = 0; i < Z->Walls.size(); i++) {
        const ZoneWall& w = Z->Walls[i];
        // A reference counts only when its flag is set. The casts keep both arms 16 bits wide,
        // since an int would not be accepted inside the braces.
        int16_t refs[2] = {(w.Flags & WALL_TOPEDGE) ? w.TopFloor : int16_t(-1),
                           (w.Flags & WALL_BOTEDGE) ? w.BotFloor : int16_t(-1)};
        for (int16_t r : refs)
            if (valid(r, KIND_FLOOR)) {
                // Walls are visited in ascending order, so the value set first is the lowest wall
                // index.
                if ((*first_wall)[size_t(r)] < 0) (*first_wall)[size_t(r)] = int(i);
                (*walls)[size_t(r)]++;
            }
    }
}

std::string users_text(const char* kind, int first, int count) {
    // count includes the first user: 3 and 4 with kind "wall" give "wall 3 (and 3 more)".
    std::string s = std::string(kind) + " " + std::to_string(first);
    if (count > 1) s += " (and " + std::to_string(count - 1) + " more)";
    return s;
}

void check_floors() {
    std::vector<int> first_wall, walls;
    // Gathered before the loop because a floor's need for a texture depends on the walls that draw
    // it.
    drawn_floors(&first_wall, &walls);
    for (size_t i = 0; i < Z->Floors.size(); i++) {
        const ZoneFloor& f = Z->Floors[i];
        if (uint16_t(f.Flags) & ~1u)
            report(KIND_FLOOR, i,
                   "Flags " + std::to_string(uint16_t(f.Flags)) +
                       " has bits other than Visible (1) set");
        bool drawn = first_wall[i] >= 0;
        std::string drawer = drawn ? users_text("wall", first_wall[i], walls[i]) : "";
        // For a drawn floor both a missing texture and one past the end are fatal. An undrawn
        // floor may have none, so only an index past the end is reported, with the milder
        // consequence.
        if (drawn && !valid(f.Texture, KIND_TEXTURE))
            report(KIND_FLOOR, i,
                   (f.Texture < 0 ? std::string("its Texture is none")
                                  : bad_ref("Texture", f.Texture, KIND_TEXTURE)) +
                       " but " + drawer + " draws it through TopEdge or BotEdge; " + Rejects);
        else if (!drawn && f.Texture >= zone_count(*Z, KIND_TEXTURE))
            report(KIND_FLOOR, i,
                   bad_ref("Texture", f.Texture, KIND_TEXTURE) + "; the editor reads it as none");
        check_optional(KIND_FLOOR, i, "Effect", f.Effect, KIND_EFFECT);
    }
}

void check_objects() {
    for (size_t i = 0; i < Z->Objects.size(); i++) {
        const ZoneObject& o = Z->Objects[i];
        // The point is required, so a value of none is reported here just like one past the end.
        if (!valid(o.Point, KIND_POINT))
            report(KIND_OBJECT, i,
                   bad_ref("Point", o.Point, KIND_POINT) + "; " + Rejects +
                       " and the editor refuses the file");
        // None and past the end are told apart because the editor's reading of the index is worth
        // adding only for the second.
        if (o.Texture < 0)
            report(KIND_OBJECT, i, "its Texture is none; " + Rejects);
        else if (!valid(o.Texture, KIND_TEXTURE))
            report(KIND_OBJECT, i,
                   bad_ref("Texture", o.Texture, KIND_TEXTURE) + "; " + Rejects +
                       " and the editor reads it as none");
        if (o.Angle < 0 || o.Angle > 359)
            report(KIND_OBJECT, i,
                   "its Angle is " + std::to_string(o.Angle) +
                       "; angles run from 0 to 359 (the editor keeps them there)");
    }
}

// The lowest level a Fading group reaches as the engine steps it (add, then turn back
// at or past a bound). Each run between two turns is taken in one jump; after a few
// turns the values repeat.
int lowest_fade(const ZoneEffect& e) {
    // The four parameters are used as start, minimum, maximum and speed, scaled to 16.16.
    const int16_t* p = e.Params + GROUP_FADING;
    int64_t v = int64_t(p[0]) * 65536, min = int64_t(p[1]) * 65536, max = int64_t(p[2]) * 65536;
    // The division drops the remainder: a speed of 1 gives a step of 5461 units. A speed of 0
    // leaves the level at its start, and the loop does not run.
    int64_t s = int64_t(p[3]) * 65536 / 12;
    int64_t lowest = v;
    // For start 8, minimum 0, maximum 15 and speed -60 the step is -5. Two steps reach -2, four
    // steps back reach 18, and four more reach -2 again, so the result is -2.
    for (int turn = 0; turn < 8 && s != 0; turn++) {
        int64_t k;
        // Covers a next step that already crosses a bound, as well as a start outside the bounds
        // or a minimum above the maximum. Past this test v + s lies strictly between the bounds,
        // so the divisions below work on positive numbers and round up.
        if (v + s >= max || v + s <= min)
            k = 1;
        else if (s < 0)
            k = (v - min + (-s) - 1) / (-s); // first step at or below min
        else
            k = (max - v + s - 1) / s; // first step at or above max
        v += k * s;
        if (v < lowest) lowest = v;
        s = -s;
    }
    // The shift rounds down, so a level of -0.5 gives -1 and is still seen as below 0 by
    // check_effects.
    return int(lowest >> 16);
}

void check_effects() {
    for (size_t i = 0; i < Z->Effects.size(); i++) {
        const ZoneEffect& e = Z->Effects[i];
        // 0x73 is the sum of the five effect flags, 0x01, 0x02, 0x10, 0x20 and 0x40. A new flag
        // must be added here too or it will be reported.
        if (e.Flags & ~0x73u)
            report(KIND_EFFECT, i,
                   "Flags " + std::to_string(e.Flags) +
                       " has bits set that no effect uses; the defined ones are "
                       "TexMove, Fading, TopMove, BotMove and HMove");
        // In these four groups the second and third parameters are the minimum and maximum.
        // TexMove is not listed, so its parameters are not compared.
        struct Group {
            uint32_t Flag;
            const char* Name;
            int First;
        } groups[4] = {{EFFECT_FADING, "Fading", GROUP_FADING},
                       {EFFECT_TOPMOVE, "TopMove", GROUP_TOPMOVE},
                       {EFFECT_BOTMOVE, "BotMove", GROUP_BOTMOVE},
                       {EFFECT_HMOVE, "HMove", GROUP_HMOVE}};
        for (const Group& g : groups) {
            // Parameters of a group whose flag is clear are ignored, whatever they hold.
            if (!(e.Flags & g.Flag)) continue;
            const int16_t* p = e.Params + g.First;
            // Equal bounds are accepted.
            if (p[1] > p[2])
                report(KIND_EFFECT, i,
                       std::string("its ") + g.Name + " minimum (" + std::to_string(p[1]) +
                           ") is above its maximum (" + std::to_string(p[2]) +
                           "): the value turns back every frame");
        }
        if (e.Flags & EFFECT_FADING) {
            int low = lowest_fade(e);
            if (low < 0)
                report(KIND_EFFECT, i,
                       "its Fading level goes down to " + std::to_string(low) +
                           ", below 0 and outside the 16 shade tables");
        }
    }
}

void check_points() {
    std::vector<bool> used(Z->Points.size(), false);
    // Bad references are passed over without a word, since check_walls and check_objects report
    // them at the record that holds them.
    auto use = [&](int16_t p) {
        if (valid(p, KIND_POINT)) used[size_t(p)] = true;
    };
    for (const ZoneWall& w : Z->Walls) use(w.Point1), use(w.Point2);
    for (const ZoneObject& o : Z->Objects) use(o.Point);
    for (size_t i = 0; i < Z->Points.size(); i++) {
        if (!used[i]) report(KIND_POINT, i, "no wall or object uses it");
        const ZonePoint& p = Z->Points[i];
        // The edges belong to the map: 0 and 8192 pass. This is tested apart from use, so a point
        // can get both findings.
        if (p.X < 0 || p.X > 8192 || p.Y < 0 || p.Y > 8192)
            report(KIND_POINT, i,
                   "it lies at (" + std::to_string(p.X) + ", " + std::to_string(p.Y) +
                       "), outside the editor's map (0 to 8192 in X and Y): the "
                       "editor never shows it");
    }
}

void check_zone_wide() {
    for (int k = 0; k < KIND_COUNT; k++) {
        int count = zone_count(*Z, RecordKind(k));
        // A full table is accepted: 50 textures pass and 51 are reported.
        if (count > EditorCapacity[k])
            report_zone("it has " + std::to_string(count) + " " + KindNames[k] +
                        "s; the editor's table holds " + std::to_string(EditorCapacity[k]) +
                        ", so the editor refuses the file");
    }
    if (Z->Textures.empty())
        report_zone("it has no textures: the engine draws the sky with the zone's last texture, "
                    "so a zone for the engine needs at least one");
    if (Z->Effects.empty())
        report_zone("it has no effects: the engine shades the sky with the zone's last effect, "
                    "so a zone for the engine needs at least one");
    bool sky_walls = false;
    for (const ZoneWall& w : Z->Walls)
        if (w.Flags & WALL_SKYWALL) sky_walls = true;
    // back() needs at least one effect, so emptiness is tested first; that case has its own
    // finding above.
    if (sky_walls && !Z->Effects.empty() && !(Z->Effects.back().Flags & EFFECT_FADING))
        report(KIND_EFFECT, Z->Effects.size() - 1,
               "it is the zone's last effect and gives the sky its shade, but Fading is not set: "
               "the sky above the SkyWall walls is drawn with the darkest shade table (15)");
}

// "4", "4 and 6", "4-7", "1-3, 8 and 10-12": ascending indices, runs of three or more
// as ranges.
std::string index_list(const std::vector<int>& indices) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < indices.size();) {
        size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) j++;
        // j is the last index of the run, so a difference of 2 means three indices. A pair such as
        // 4 and 5 stays as two parts.
        if (j - i >= 2) {
            parts.push_back(std::to_string(indices[i]) + "-" + std::to_string(indices[j]));
        } else {
            for (size_t k = i; k <= j; k++) parts.push_back(std::to_string(indices[k]));
        }
        i = j + 1;
    }
    // The last separator is " and ", the others commas; two parts thus get " and " alone, and an
    // empty list gives empty text.
    std::string s;
    for (size_t i = 0; i < parts.size(); i++)
        s += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return s;
}

void check_rings() {
    for (const WallRing& ring : outward_rings(*Z)) {
        // A ring must hold at least one wall. The first one supplies the source line in the
        // subject, while ring.Own is the index the finding carries.
        const size_t first = size_t(ring.Walls[0]);
        Out->push_back({with_line(KIND_WALL, first, "walls " + index_list(ring.Walls)),
                        "they face away from their room; a wall is seen from the "
                        "right of the way from its Point1 to its Point2, and these run "
                        "counter-clockwise round the room they enclose, so from inside the "
                        "engine draws "
                        "neither them nor a floor or ceiling: turn round those that belong to "
                        "the room (swap their Point1 and Point2)",
                        KIND_WALL, ring.Own});
    }
}

// The sky is drawn with the zone's last texture, so a texture added after the sky's
// becomes the sky. Seen when the last texture is used by a record while an earlier one
// is used by none: that one was the sky.
void check_sky_texture() {
    const size_t count = Z->Textures.size();
    // With fewer than two textures there is no earlier one that could have been the sky.
    if (count < 2) return;
    std::vector<int> uses(count, 0);
    int first_kind = -1, first_index = -1;
    auto use = [&](int16_t t, RecordKind kind, size_t index) {
        if (!valid(t, KIND_TEXTURE)) return;
        uses[size_t(t)]++;
        // Remembers the first record that uses the last texture, for the message. The calls below
        // set the order: walls, then floors, then objects.
        if (size_t(t) == count - 1 && first_index < 0) first_kind = kind, first_index = int(index);
    };
    for (size_t i = 0; i < Z->Walls.size(); i++) use(Z->Walls[i].Texture, KIND_WALL, i);
    for (size_t i = 0; i < Z->Floors.size(); i++) use(Z->Floors[i].Texture, KIND_FLOOR, i);
    for (size_t i = 0; i < Z->Objects.size(); i++) use(Z->Objects[i].Texture, KIND_OBJECT, i);
    // A last texture that no record uses fits its role as the sky, so there is nothing to report.
    if (uses[count - 1] == 0) return;
    // Walks down through the used textures at the end of the list. With uses of 2, 0, 1 and 3, sky
    // goes from 3 to 2 and stops because texture 1 is unused.
    size_t sky = count - 1;
    while (sky > 0 && uses[sky - 1] != 0) sky--;
    // Every texture is used, so none can be named as the former sky.
    if (sky == 0) return;
    // Steps onto the unused texture itself, number 1 in that example; the finding is still
    // attached to the last texture.
    sky--;
    // first_kind is a real kind here, because the last texture has at least one use.
    const std::string user = users_text(KindNames[first_kind], first_index, uses[count - 1]);
    report(KIND_TEXTURE, count - 1,
           "added after texture " + std::to_string(sky) +
               ", it became the sky: the engine draws the sky with the zone's last texture, "
               "and " +
               user + " uses this one, while nothing uses " + record_text(KIND_TEXTURE, sky) +
               ", the last before it; keep the sky's texture last");
}

} // namespace

// Declared outside the unnamed namespace, so it links to a definition in another source file.
void check_texture_files(const Zone& zone, const ZoneNames* names, const std::string& dir,
                         std::vector<Finding>* findings);

void check_zone(const Zone& zone, const ZoneNames* names, const std::string& dir,
                bool look_for_files, std::vector<Finding>* findings) {
    // These three must be set before the first check. The findings are appended, and the order of
    // the calls below is the order in which they appear.
    Z = &zone;
    N = names;
    Out = findings;
    check_zone_wide();
    check_sky_texture();
    check_points();
    check_effects();
    check_floors();
    check_walls();
    check_rings();
    check_objects();
    // dir matters to this step alone.
    if (look_for_files) check_texture_files(zone, names, dir, findings);
}

bool check_zone_bytes(const uint8_t* data, size_t size, const std::string& dir, bool look_for_files,
                      std::vector<Finding>* findings, std::string* error) {
    Zone zone;
    // Collected apart from the caller's list, so when read_zone fails, findings stays as it was
    // and only error is set.
    std::vector<Finding> layout;
    if (!read_zone(data, size, &zone, &layout)) {
        *error = "not a zone file (it does not begin with the signature 5Ah 43h); the engine "
                 "stops with \"Bad zone file format!\" and the editor keeps its zone";
        return false;
    }
    // Layout findings come first, then the size, then those about records.
    for (const Finding& f : layout) findings->push_back(f);
    // A file of exactly 4,096 bytes is within the limit and gives no finding.
    if (size > size_t(ENGINE_READ_LIMIT)) {
        std::string walk = engine_walk(data, size);
        std::string text =
            "it is " + std::to_string(size) + " bytes and the engine reads only the first 4,096";
        // An empty walk means the cut does no more than hide the remaining bytes; otherwise its
        // text explains why the zone is rejected.
        if (walk.empty())
            text += "; what lies after them is not read";
        else
            text += ": " + walk + ", so " + Rejects;
        findings->push_back({"file", text});
    }
    // A zone read from bytes has no names or source lines, so null is passed and the subjects
    // carry just kind, index and texture file name.
    check_zone(zone, nullptr, dir, look_for_files, findings);
    return true;
}
