// Undo and redo over whole snapshots, and the saved state the title's mark compares with.
#include "history.h"

#include <cstring>

namespace {

struct State {
    ZoneModel Zone;
    int16_t Mode;
    int16_t Current;
};

// A ring of UNDO_STEPS + 1 states; First is the oldest, Now the one shown, Last the newest
// that can be redone to. All counted from First.
State Ring[UNDO_STEPS + 1];
int First = 0, Now = 0, Last = 0;

ZoneModel Saved;
int Unrecovered = 0;

State& at(int i) {
    return Ring[(First + i) % (UNDO_STEPS + 1)];
}

void capture(State* s) {
    s->Zone = Zone;
    s->Mode = Mode;
    s->Current = Current;
}

bool same_name(const char* a, const char* b) {
    return std::strncmp(a, b, NAME_SIZE) == 0;
}

// Shows state i's zone with the mode and current record of state `view`.
void restore(int i, int view) {
    Zone = at(i).Zone;
    Mode = at(view).Mode;
    Current = at(view).Current;
    const RecordKind kind = mode_kind(Mode);
    const int16_t count = kind_count(kind);
    if (kind == KIND_NONE || count == 0) {
        Current = -1;
        ListCount = kind == KIND_NONE ? ListCount : 0;
    } else {
        if (Current < 0) Current = 0;
        if (Current >= count) Current = int16_t(count - 1);
        ListCount = count;
    }
    Unrecovered++;
}

} // namespace

bool same_zone_file(const ZoneModel& a, const ZoneModel& b) {
    if (a.PointCount != b.PointCount || a.TextureCount != b.TextureCount ||
        a.FloorCount != b.FloorCount || a.WallCount != b.WallCount ||
        a.EffectCount != b.EffectCount || a.ObjectCount != b.ObjectCount)
        return false;
    if (!same_name(a.PaletteName, b.PaletteName) || a.Player.X != b.Player.X ||
        a.Player.Y != b.Player.Y || a.Player.Height != b.Player.Height)
        return false;
    for (int i = 0; i < a.PointCount; i++)
        if (a.Points[i].X != b.Points[i].X || a.Points[i].Y != b.Points[i].Y) return false;
    for (int i = 0; i < a.TextureCount; i++)
        if (!same_name(a.Textures[i].Name, b.Textures[i].Name)) return false;
    for (int i = 0; i < a.EffectCount; i++) {
        const Effect &x = a.Effects[i], &y = b.Effects[i];
        if (x.Flags != y.Flags || std::memcmp(x.Param, y.Param, sizeof x.Param) != 0) return false;
    }
    for (int i = 0; i < a.FloorCount; i++) {
        const Floor &x = a.Floors[i], &y = b.Floors[i];
        if (x.Flags != y.Flags || x.Height != y.Height || x.Texture != y.Texture ||
            x.Effect != y.Effect)
            return false;
    }
    for (int i = 0; i < a.WallCount; i++) {
        const Wall &x = a.Walls[i], &y = b.Walls[i];
        if (x.Flags != y.Flags || x.Point1 != y.Point1 || x.Point2 != y.Point2 || x.Top != y.Top ||
            x.Bot != y.Bot || x.Texture != y.Texture || x.Effect != y.Effect ||
            x.TopFloor != y.TopFloor || x.BotFloor != y.BotFloor || x.Length != y.Length)
            return false;
    }
    for (int i = 0; i < a.ObjectCount; i++) {
        const Object &x = a.Objects[i], &y = b.Objects[i];
        if (x.Spare != y.Spare || x.Point != y.Point || x.Angle != y.Angle ||
            x.Height != y.Height || x.Texture != y.Texture)
            return false;
    }
    return true;
}

void history_reset() {
    First = Now = Last = 0;
    capture(&at(0));
    Unrecovered = 0;
}

// Every state is touched once, so that memory does not grow while editing: when the
// first input has been handled rather than at start-up, where the ring's 10 MB took most
// of the editor's start. The states in use (First to Last) keep what they hold.
static void touch_ring() {
    static bool touched = false;
    if (touched) return;
    touched = true;
    for (int i = Last + 1; i <= UNDO_STEPS; i++)
        std::memset(static_cast<void*>(&at(i)), 0, sizeof(State));
}

bool history_record() {
    touch_ring();
    if (same_zone_file(Zone, at(Now).Zone)) {
        // Not a step; the templates and texture headers go with the state all the same, so
        // that an undo back to it gives them as they are now.
        at(Now).Zone = Zone;
        return false;
    }
    if (Now == UNDO_STEPS) { // full: the oldest state goes
        First = (First + 1) % (UNDO_STEPS + 1);
        Now--;
    }
    Now++;
    Last = Now;
    capture(&at(Now));
    Unrecovered++;
    return true;
}

bool history_undo() {
    if (Now == 0) return false;
    Now--;
    restore(Now, Now + 1);
    return true;
}

bool history_redo() {
    if (Now == Last) return false;
    Now++;
    restore(Now, Now);
    return true;
}

int history_undo_count() {
    return Now;
}

int history_redo_count() {
    return Last - Now;
}

void mark_saved() {
    Saved = Zone;
}

bool zone_changed() {
    return !same_zone_file(Zone, Saved);
}

int changes_since_recovery() {
    return Unrecovered;
}

void recovery_written() {
    Unrecovered = 0;
}
