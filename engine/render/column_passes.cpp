// The two column passes over the screen.
#include "platform/platform.h"
#include "render/render.h"
#include "render/render_state.h"

// Depth key of a record entering the active list: below the sky record's, so the sky
// stays last and the search always ends on it.
static int16_t active_key(Fixed depth) {
    int32_t key = fixed_int(depth);
    return static_cast<int16_t>(key > ACTIVE_KEY_MAX ? ACTIVE_KEY_MAX : key);
}

// Moves over the records whose Key the column has reached. The loop has no end test, so the list's
// tail must carry a Key above any column passed in.
static void activate(VDraw* head, int16_t x) {
    while (head->Next->Key <= x) {
        VDraw* record = head->Next;
        list_unlink(record);
        record->Key = active_key(record->Depth);
        list_insert(record, &ActiveHead);
    }
}

// Key is refreshed because list_insert compares records activated at later columns with it;
// records already linked are not reordered.
static void advance(VDraw* R) {
    R->BotRow = fixed_add(R->BotRow, R->BotStep);
    R->TopRow = fixed_add(R->TopRow, R->TopStep);
    R->Depth = fixed_add(R->Depth, R->DepthStep);
    R->Key = static_cast<int16_t>(static_cast<uint16_t>(fixed_int(R->Depth)));
}

static void set_entry(VDraw* R, int16_t x, int16_t top, int16_t bottom) {
    R->VLines[x - R->FirstColumn] = {top, bottom};
}

// One screen column, its records taken nearest first (the active list is kept in order
// of depth, the sky record last).
//
// T and B bound the rows of the column that are still open: rows T to B - 1 have not
// been claimed by anything nearer, while the rows above T and those from B down have
// been (by a solid wall face drawn here, by the run of a ceiling or floor plane, or by
// the sky). A record with TopEdge or SkyWall claims what lies above it and moves T down;
// one with BotEdge claims what lies below it and moves B up; a solid one also claims its
// own face. The invariant: 0 <= T, B <= Screen.Height, T only grows and B only shrinks,
// so a farther record never draws over rows a nearer one claimed. Once T >= B the
// column is closed: the records behind it draw nothing here, and a masked one notes an
// empty entry for the second pass.
void first_column_pass(int16_t x) {
    if (x == 0) plane_runs_begin_frame();
    activate(&WaitingHead, x);
    int16_t T = 0, B = static_cast<int16_t>(Screen.Height);
    VDraw* R = ActiveHead.Next;
    while (R != nullptr) {
        const uint16_t flags = R->Flags;
        const bool masked = (flags & WALL_MASKED) != 0;
        if (x >= R->EndColumn) {
            VDraw* next = list_unlink(R);
            if (masked) {
                R->Key = R->FirstColumn;
                list_insert(R, &DeferredHead);
            }
            R = next;
            continue;
        }
        if (T >= B) {
            if (masked) set_entry(R, x, 0, 0);
        } else {
            int16_t top = static_cast<int16_t>(fixed_int(R->TopRow));
            int16_t bot = static_cast<int16_t>(fixed_int(R->BotRow));
            // The sky fills what is still open below the horizon too.
            if ((flags & VDRAW_SKY) != 0 && bot < B) bot = B;
            const bool visible = (flags & WALL_VISIBLE) != 0;
            const bool solid = visible && !masked;
            if (B > top && T < bot) {
                R->SpanBottom = B < bot ? B : bot;
                R->SpanTop = T > top ? T : top;
                if (visible) {
                    if (!masked) {
                        if (R == &SkyRecord) {
                            draw_sky_column(x);
                        } else {
                            draw_column(x, R);
                        }
                    } else {
                        set_entry(R, x, R->SpanTop, R->SpanBottom);
                    }
                    // A face begins: the runs of its rows end. A solid face that closes
                    // its rows to what lies behind (it has an edge) and the sky end
                    // them in every column, since nothing behind continues there.
                    const bool closes =
                        solid &&
                        (flags & (WALL_TOPEDGE | WALL_SKYWALL | WALL_BOTEDGE | VDRAW_SKY)) != 0;
                    if ((x == R->FirstColumn && (flags & VDRAW_OBJECT) == 0) || closes)
                        close_plane_runs(x, R->SpanTop, R->SpanBottom);
                } else if (masked) {
                    set_entry(R, x, 0, 0);
                }
            } else {
                if (B < top) top = B;
                if (T > bot) bot = T;
                if (masked) set_entry(R, x, 0, 0);
            }
            if ((flags & (WALL_TOPEDGE | WALL_SKYWALL)) != 0) {
                if (top >= T) {
                    if ((flags & WALL_SKYWALL) != 0) {
                        SkyRecord.SpanTop = T;
                        SkyRecord.SpanBottom = top;
                        draw_sky_column(x);
                        close_plane_runs(x, T, top);
                    } else {
                        plane_range(x, R->SourceWall->TopFloor, T, top, &R->CeilingRange);
                    }
                }
                if (solid) {
                    T = bot;
                } else if (top > T) {
                    T = top;
                }
            }
            if ((flags & WALL_BOTEDGE) != 0) {
                if (B >= bot) plane_range(x, R->SourceWall->BotFloor, bot, B, &R->FloorRange);
                if (solid) {
                    B = top;
                } else if (bot < B) {
                    B = bot;
                }
            }
        }
        advance(R);
        R = R->Next;
    }
    if (x == Screen.Width - 1) plane_runs_end_frame();
}

// Goes backward from the sky record, farthest first, so that nearer masked pieces are painted over
// those behind them.
void second_column_pass(int16_t x) {
    activate(&DeferredHead, x);
    VDraw* R = SkyRecord.Prev;
    while (R != &ActiveHead) {
        VDraw* prev = R->Prev;
        if (x >= R->EndColumn) {
            list_unlink(R);
            R = prev;
            continue;
        }
        const VLine entry = R->VLines[x - R->FirstColumn];
        R->SpanTop = entry.Top;
        R->SpanBottom = entry.Bottom;
        if (R->SpanBottom > R->SpanTop) draw_column(x, R);
        advance(R);
        R = prev;
    }
}
