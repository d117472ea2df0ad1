// The renderer's part of start-up: its four buffers with their start values and
// messages, and the fixed list records with the sky record.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/platform.h"

// In a child: a fresh heap that leaves only `room` bytes, then the allocation.
static void allocate_with(int32_t room) {
    dup2(2, 1); // the console's echo, where the death test reads
    heap_init();
    heap_alloc(HeapFree - room);
    render_allocate_buffers();
    std::fputs("allocated\n", stderr);
    sys_exit(0);
}

TEST(StartupDeath, EachBufferHasItsMessage) {
    EXPECT_EXIT(allocate_with(15999), ::testing::ExitedWithCode(1),
                "Cannot allocate memory for VDraws!\n");
    EXPECT_EXIT(allocate_with(16000), ::testing::ExitedWithCode(1),
                "Cannot allocate memory for VLines!\n");
    EXPECT_EXIT(allocate_with(16000 + 10240), ::testing::ExitedWithCode(1),
                "Cannot allocate memory for HLines!\n");
    EXPECT_EXIT(allocate_with(16000 + 10240 + 1200), ::testing::ExitedWithCode(1),
                "Cannot allocate memory for Pix!\n");
    EXPECT_EXIT(allocate_with(16000 + 10240 + 1200 + 64000), ::testing::ExitedWithCode(0),
                "allocated");
}

TEST(Startup, BuffersTakeTheirSizesAndStartValues) {
    int32_t before = HeapFree;
    uint8_t* old_pix = Pix;
    VLine* old_vlines = VLines;
    HLine* old_hlines = HLines;
    VDraw* old_vdraws = VDraws;
    render_allocate_buffers();
    EXPECT_EQ(before - HeapFree, 16000 + 10240 + 1200 + 64000);
    for (int i = 0; i < 2560; ++i) ASSERT_EQ(VLines[i].Bottom, -1);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(int32_t{HLines[i].RunFloor}, -1);
    // The rest of the suite goes on with the first set.
    Pix = old_pix;
    VLines = old_vlines;
    HLines = old_hlines;
    VDraws = old_vdraws;
}

TEST(Startup, FixedRecordsAndTheSky) {
    ZoneBuilder z;
    brick_texture(z);
    floor_texture(z);
    sky_texture(z);
    z.effect(Effect{});
    z.effect(Effect{});
    z.install(); // sets up the records from the zone's counts
    EXPECT_EQ(WaitingHead.Key, -1000);
    EXPECT_EQ(WaitingTail.Key, 1000);
    EXPECT_EQ(ActiveHead.Key, 0);
    EXPECT_EQ(SkyRecord.Key, 16000);
    EXPECT_EQ(DeferredHead.Key, -1000);
    EXPECT_EQ(DeferredTail.Key, 1000);
    EXPECT_EQ(SkyRecord.Flags, 0x8001);
    EXPECT_EQ(SkyRecord.Texture, &Textures[2]);
    EXPECT_EQ(SkyRecord.Effect, &Effects[1]);
    EXPECT_EQ(SkyRecord.FirstColumn, 0);
    EXPECT_EQ(SkyRecord.EndColumn, 320);
    EXPECT_EQ(SkyRecord.Depth, 0x3E800000);
    EXPECT_EQ(SkyRecord.DepthStep | SkyRecord.BotStep | SkyRecord.TopStep, 0);
    EXPECT_EQ(SkyRecord.UStep, 0x10000);
    EXPECT_EQ(SkyRecord.VStep, 0x10000);
}
