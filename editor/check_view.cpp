// F8: the zone in memory through zonetool's checker, one finding at a time.
#include "check_view.h"

#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "prompt.h"
#include "tools/zonetool/zone_checker.h"
#include "zone_io.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Writes the zone in memory to a temporary file, runs the checker over the bytes read back and
// shows one finding per call of check_next. Two variables carry the walk from call to call:
// whether it is going on, and which findings it has shown. Showing a finding selects its record in
// the mode for its kind and centres the map on a place found by following the references of walls
// and objects to that record. check_leave resets both variables and so ends the walk.
bool Walking = false;           // a walk through the findings is going on
std::vector<std::string> Shown; // the findings shown since it began

// The zone as Save would write it: through the editor's own writer into a temporary
// file, read back.
bool zone_file_bytes(std::vector<uint8_t>* bytes) {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char dir_pattern[] = "/tmp/zonedit-check.XXXXXX";
    if (!::mkdtemp(dir_pattern)) return false;
    const std::string dir = dir_pattern, zone = dir + "/CHECK.ZON";
    bool ok = write_zone_file(zone.c_str());
    if (ok) {
        std::ifstream in(zone, std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ok = !in.bad();
    }
    ::unlink(zone.c_str());
    ::rmdir(dir.c_str());
    // Returned only after the cleanup, so that the file and its directory are removed whether or
    // not the writing worked.
    return ok;
}

// Gives -1 for a kind without a mode of its own; show_record then leaves the mode as it is.
int16_t mode_of(CheckedKind kind) {
    switch (kind) {
    case CHECKED_TEXTURE:
        return MODE_TEXS;
    case CHECKED_POINT:
        return MODE_POINTS;
    case CHECKED_EFFECT:
        return MODE_EFFECTS;
    case CHECKED_FLOOR:
        return MODE_FLOORS;
    case CHECKED_WALL:
        return MODE_WALLS;
    case CHECKED_OBJECT:
        return MODE_OBJECTS;
    case CHECKED_PLAYER:
        return MODE_PREFS;
    default:
        return -1;
    }
}

// On false, x and y are left untouched.
bool point_place(int16_t p, int* x, int* y) {
    if (p < 0 || p >= PointCount) return false;
    *x = Points[p].X;
    *y = Points[p].Y;
    return true;
}

// Needs both ends to be valid points. The middle is in whole units: ends at x 10 and 15 give 12.
bool wall_place(int w, int* x, int* y) {
    int x1, y1, x2, y2;
    if (w < 0 || w >= WallCount || !point_place(Walls[w].Point1, &x1, &y1) ||
        !point_place(Walls[w].Point2, &x2, &y2))
        return false;
    *x = (x1 + x2) / 2;
    *y = (y1 + y2) / 2;
    return true;
}

// The first wall or object for which uses holds, as a place on the map.
template <typename WallUses, typename ObjectUses>
bool first_user(WallUses wall_uses, ObjectUses object_uses, int* x, int* y) {
    // A user whose own points are invalid has no place, so the search goes on to the next one.
    for (int w = 0; w < WallCount; w++)
        if (wall_uses(Walls[w]) && wall_place(w, x, y)) return true;
    for (int o = 0; o < ObjectCount; o++)
        if (object_uses(Objects[o]) && point_place(Objects[o].Point, x, y)) return true;
    return false;
}

// The member pointer lets one lookup serve both the texture and the effect of a floor. A reference
// outside the table counts as no use.
bool floor_uses(int16_t floor, int16_t Floor::*field, int16_t ref) {
    return floor >= 0 && floor < FloorCount && Floors[floor].*field == ref;
}

// Where on the map the record of a finding is.
bool place_of(CheckedKind kind, int index, int* x, int* y) {
    const int16_t i = int16_t(index);
    // Stands in where objects cannot be users, as they refer to neither floors nor effects.
    auto none = [](const Object&) { return false; };
    switch (kind) {
    case CHECKED_POINT:
        return point_place(i, x, y);
    case CHECKED_WALL:
        return wall_place(index, x, y);
    case CHECKED_OBJECT:
        return index >= 0 && index < ObjectCount && point_place(Objects[index].Point, x, y);
    case CHECKED_PLAYER:
        *x = Player.X;
        *y = Player.Y;
        return true;
    case CHECKED_FLOOR:
        return first_user([&](const Wall& w) { return w.TopFloor == i || w.BotFloor == i; }, none,
                          x, y);
    case CHECKED_TEXTURE:
        // Direct use by a wall or object is preferred. Only when there is none does the search
        // turn to walls whose top or bottom floor has the texture, since a floor has no position
        // itself.
        return first_user([&](const Wall& w) { return w.Texture == i; },
                          [&](const Object& o) { return o.Texture == i; }, x, y) ||
               first_user(
                   [&](const Wall& w) {
                       return floor_uses(w.TopFloor, &Floor::Texture, i) ||
                              floor_uses(w.BotFloor, &Floor::Texture, i);
                   },
                   none, x, y);
    case CHECKED_EFFECT:
        return first_user(
            [&](const Wall& w) {
                return w.Effect == i || floor_uses(w.TopFloor, &Floor::Effect, i) ||
                       floor_uses(w.BotFloor, &Floor::Effect, i);
            },
            none, x, y);
    default:
        return false;
    }
}

// Selects the record of a finding and centres the map on it.
void show_record(CheckedKind kind, int index) {
    const int16_t mode = mode_of(kind);
    if (mode >= 0) {
        Mode = mode;
        select_mode();
        // Tested after the mode switch, because ListCount has to be that of the new mode's list.
        if (index >= 0 && index < ListCount) {
            Current = int16_t(index);
            draw_panel();
        }
    }
    int x = 0, y = 0;
    // A record that nothing on the map uses has no place; the view then stays where it was.
    if (place_of(kind, index, &x, &y)) {
        ViewX = int16_t(x);
        ViewY = int16_t(y);
        keep_view_inside();
    }
    draw_map();
}

} // namespace

std::string check_line(const std::string& subject, const std::string& text) {
    const std::string record = subject.substr(0, subject.find(" \""));
    // When a separator is absent, find gives npos, the largest value, so the minimum picks the one
    // that is present. "not found: no such file" is cut at 9 to "not found"; with neither
    // separator the whole text stays.
    const size_t end = std::min(text.find("; "), text.find(": "));
    return record + ": " + text.substr(0, end);
}

void check_next() {
    std::vector<uint8_t> bytes;
    std::vector<CheckedFinding> findings;
    std::string error;
    // Leaving here or at the next test keeps the walk as it was, so a later call can carry on with
    // it.
    if (!zone_file_bytes(&bytes)) return show_message("Check: the zone's copy cannot be written");
    if (!check_zone_file(bytes.data(), bytes.size(), "", &findings, &error))
        return show_message("Check: " + error);
    if (findings.empty()) {
        check_leave();
        return show_message("No problems found.");
    }
    if (!Walking) Shown.clear();
    Walking = true;
    for (const CheckedFinding& f : findings) {
        // Findings are recognised by their wording and not by their position, which can shift
        // between checks when the zone is edited. Two with the same subject and text are shown
        // once.
        const std::string key = f.Subject + "\n" + f.Text;
        if (std::find(Shown.begin(), Shown.end(), key) != Shown.end()) continue;
        Shown.push_back(key);
        show_record(f.Kind, f.Index);
        return show_message(check_line(f.Subject, f.Text));
    }
    // Every finding of this check has been shown. The count is that of the latest check: after
    // three were shown and one of them mended, it says 2.
    check_leave();
    show_message("No more problems (" + std::to_string(findings.size()) + " found)");
}

void check_leave() {
    Walking = false;
    Shown.clear();
}
