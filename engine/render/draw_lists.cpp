// The three ordered lists of VDraw records and the hand-over between the column passes.
#include "core/ending.h"
#include "render/render.h"
#include "render/render_state.h"

// Keeps VDraw records in doubly linked lists by rising Key, a new record going before its equals.
// The insertion walk has no end test, so it relies on a Key further on to stop it. Between passes,
// masked records move from the active list to the deferred one and the others are dropped.
void list_insert(VDraw* record, VDraw* start) {
    if (record == start) crash_prompt();
    VDraw* cur = start;
    while (record->Key > cur->Key) cur = cur->Next;
    record->Prev = cur->Prev;
    cur->Prev->Next = record;
    record->Next = cur;
    cur->Prev = record;
}

VDraw* list_unlink(VDraw* record) {
    record->Next->Prev = record->Prev;
    record->Prev->Next = record->Next;
    return record->Next;
}

static void link_empty(VDraw* head, VDraw* tail) {
    head->Prev = nullptr;
    head->Next = tail;
    tail->Prev = head;
    tail->Next = nullptr;
}

void lists_reset() {
    link_empty(&WaitingHead, &WaitingTail);
    link_empty(&ActiveHead, &SkyRecord);
    link_empty(&DeferredHead, &DeferredTail);
}

void hand_over() {
    VDraw* record = ActiveHead.Next;
    while (record != &SkyRecord) {
        // Read before the move, since list_insert overwrites record->Next.
        VDraw* next = record->Next;
        if ((record->Flags & WALL_MASKED) != 0) {
            list_unlink(record);
            record->Key = record->FirstColumn;
            list_insert(record, &DeferredHead);
        }
        record = next;
    }
    for (VDraw* r = DeferredHead.Next; r != &DeferredTail; r = r->Next) {
        if ((r->Flags & VDRAW_OBJECT) == 0) {
            r->TopRow = r->TopRow1;
            r->BotRow = r->BotRow1;
            r->Depth = r->End1.ViewAhead;
        }
    }
    // The unmasked records still linked here drop out together; their own links are left as they
    // were.
    link_empty(&ActiveHead, &SkyRecord);
}
