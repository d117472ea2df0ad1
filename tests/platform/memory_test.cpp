/*
 * Checks the heap that hands out one block from front to back, with HeapFree as the count of bytes
 * left. Each test calls heap_init first, which sets that count afresh, and then compares it before
 * and after requests. The last test also follows sys_exit through a hook that jumps back into the
 * test.
 */
#include <csetjmp>
#include <cstdint>

#include "platform_fixture.h"

using Heap = Machine;

TEST_F(Heap, StartsWithTheWholeBlock) {
    heap_init();
    EXPECT_EQ(HeapFree, 16 * 1024 * 1024);
    EXPECT_EQ(HeapFree >> 10, 16384);
    // The block starts zeroed.
    auto* bytes = static_cast<uint8_t*>(heap_alloc(64000));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(bytes[i], 0);
}

// Sizes are rounded up to a multiple of 16, so 100 takes 112. A request for 0 takes nothing yet
// gives a non-null pointer, the same one the next request gets.
TEST_F(Heap, HandsOutSixteenByteGranules) {
    heap_init();
    struct Case {
        int32_t Bytes, Taken;
    };
    const Case cases[] = {{1, 16},      {16, 16},     {17, 32},  {0, 0},
                          {2880, 2880}, {1200, 1200}, {100, 112}};
    for (const Case& c : cases) {
        int32_t before = HeapFree;
        auto* first = static_cast<uint8_t*>(heap_alloc(c.Bytes));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(before - HeapFree, c.Taken) << c.Bytes;
        auto* next = static_cast<uint8_t*>(heap_alloc(1));
        EXPECT_EQ(next - first, c.Taken) << c.Bytes;
    }
}

TEST_F(Heap, RefusesWithoutChangingAndFitsExactly) {
    heap_init();
    // HeapFree is a multiple of 16 here, so less 48 it needs no rounding and leaves exactly 48.
    ASSERT_NE(heap_alloc(HeapFree - 48), nullptr);
    ASSERT_EQ(HeapFree, 48);
    EXPECT_EQ(heap_alloc(49), nullptr); // 64 > 48
    EXPECT_EQ(heap_alloc(-16), nullptr);
    // Rounding this size up to 16 would pass the int32_t range.
    EXPECT_EQ(heap_alloc(INT32_MAX), nullptr);
    EXPECT_EQ(HeapFree, 48);
    EXPECT_NE(heap_alloc(33), nullptr); // raised to 48: exactly what is left
    EXPECT_EQ(HeapFree, 0);
    EXPECT_EQ(heap_alloc(1), nullptr);
    EXPECT_EQ(HeapFree, 0);
}

TEST_F(Heap, ReleaseLeavesNothing) {
    heap_init();
    heap_release();
    EXPECT_EQ(HeapFree, 0);
    EXPECT_EQ(heap_alloc(1), nullptr);
}

TEST_F(Heap, MachineWithLessMemoryGivesTheLargestStepThatFits) {
    const struct {
        size_t Memory;
        // A size of 8191 gives 4096 and 4095 gives nothing, while 0 lifts the limit and gives the
        // full 16 MB.
        int32_t Heap;
    } cases[] = {{(1 << 20) + 100, 1 << 20}, {8192, 8192}, {8191, 4096}, {4095, 0}, {0, 16 << 20}};
    for (const auto& c : cases) {
        host_set_memory_size(c.Memory);
        heap_init();
        EXPECT_EQ(HeapFree, c.Heap) << c.Memory;
        EXPECT_EQ(heap_alloc(c.Heap + 1), nullptr) << c.Memory;
    }
    host_set_memory_size(0);
}

namespace {
std::jmp_buf Back;
// Kept outside the test function, as a local changed between setjmp and longjmp may lose its
// value.
int32_t ExitCode = -1;
void jump_back(int32_t code) {
    ExitCode = code;
    std::longjmp(Back, 1);
}
} // namespace

TEST_F(Heap, ExitHookTakesTheCodeInPlaceOfTheProcess) {
    heap_init();
    ExitHook = jump_back;
    if (setjmp(Back) == 0) sys_exit(3);
    // Back is valid only while the test function runs, so the hook must not outlast it.
    ExitHook = nullptr;
    EXPECT_EQ(ExitCode, 3);
    EXPECT_EQ(HeapFree, 0); // given up on the way, as on the way out of the process
}
