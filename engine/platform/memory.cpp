// The heap: one block from the machine, handed out with a bump pointer in 16-byte
// granules and never freed singly; and the one way out of the process (or back to a
// harness that runs the engine in its own process).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"

int32_t HeapFree = 0;
void (*ExitHook)(int32_t code) = nullptr;

static uint8_t* HeapBlock = nullptr; // the block as the machine gave it
static int32_t HeapSize = 0;
static uint8_t* HeapNext = nullptr;
static bool HeapHeld = false; // the block handle: held between init and release

void heap_init() {
    // The largest block the machine gives: ask for HEAP_BYTES, then 4K less each time it
    // refuses. A new block replaces any earlier one and starts zeroed.
    HeapBlock = nullptr;
    HeapSize = 0;
    for (int32_t size = HEAP_BYTES; size > 0; size -= 4096) {
        HeapBlock = static_cast<uint8_t*>(host_memory_block(static_cast<size_t>(size)));
        if (HeapBlock != nullptr) {
            HeapSize = size;
            break;
        }
    }
    HeapHeld = HeapBlock != nullptr;
    HeapNext = HeapBlock;
    HeapFree = HeapHeld ? HeapSize : 0;
}

void* heap_alloc(int32_t bytes) {
    // Round up to the granule in unsigned arithmetic; a size that does not fit as a
    // positive count is refused like any request above what is free.
    uint32_t size = (static_cast<uint32_t>(bytes) + 15u) & ~15u;
    if (bytes < 0 || size > 0x7FFFFFF0u || static_cast<int32_t>(size) > HeapFree) return nullptr;
    uint8_t* block = HeapNext;
    HeapNext += size;
    HeapFree -= static_cast<int32_t>(size);
    return block;
}

HeapMark heap_mark() {
    return {HeapNext, HeapFree};
}

void heap_reset(HeapMark mark) {
    if (!HeapHeld || mark.Next == nullptr || mark.Next > HeapNext) return;
    std::memset(mark.Next, 0, static_cast<size_t>(HeapNext - mark.Next));
    HeapNext = mark.Next;
    HeapFree = mark.Free;
}

void heap_move_down(HeapMark from, HeapMark to) {
    if (!HeapHeld || to.Next == nullptr || to.Next > from.Next || from.Next > HeapNext) return;
    size_t bytes = static_cast<size_t>(HeapNext - from.Next);
    std::memmove(to.Next, from.Next, bytes);
    uint8_t* end = to.Next + bytes;
    std::memset(end, 0, static_cast<size_t>(HeapNext - end));
    HeapFree += static_cast<int32_t>(HeapNext - end);
    HeapNext = end;
}

void heap_release() {
    // The memory itself stays with the machine until it closes; the program gives up
    // its claim on it.
    HeapHeld = false;
    HeapNext = nullptr;
    HeapFree = 0;
}

void sys_exit(int32_t code) {
    heap_release();
    cursor_restore();
    std::fflush(stdout);
    if (ExitHook != nullptr) ExitHook(code);
    std::exit(code);
}
