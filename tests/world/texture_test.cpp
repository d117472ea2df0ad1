// Texture and palette files: what is loaded from them and how bad ones are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "world/world.h"
#include "world_fixture.h"

namespace {

// The directory is entered and the world reset before each test, so every one begins with a zeroed
// heap of 1 MiB and its own empty texture.
class TextureLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        test_enter_directory();
        test_world_reset();
    }
    Texture texture = {};
};

TEST_F(TextureLoad, LoadsHeaderPixelsAndFrameStep) {
    write_texture("T.TEX", 8, 4, 3, 24, 3);
    int32_t before = HeapFree;
    ASSERT_EQ(load_texture(&texture, "T.TEX"), 0);
    EXPECT_EQ(texture.Header.Width, 8);
    EXPECT_EQ(texture.Header.Height, 4);
    EXPECT_EQ(texture.Header.Frames, 3);
    EXPECT_EQ(texture.FrameSize, 32);
    EXPECT_EQ(texture.FramePos, 0);
    EXPECT_EQ(texture.FrameStep, 2 << 16); // 24 frames a second: 2.0 per frame
    // 8 x 4 x 3 = 96, a multiple of 16, so the heap's rounding adds nothing to the difference.
    EXPECT_EQ(before - HeapFree, 96);
    // Bytes 0, 32 and 95 are the first of frame one, the first of frame two and the last of frame
    // three.
    EXPECT_EQ(texture.Pixels[0], 1);
    EXPECT_EQ(texture.Pixels[32], 2);
    EXPECT_EQ(texture.Pixels[95], 3);
    EXPECT_EQ(TestConsole, "");
}

TEST_F(TextureLoad, FrameStepFollowsFps) {
    // The step is fps x 65536 / 12 with the fraction dropped: 1 gives 5461.33, so 5461, while 255
    // divides evenly.
    const struct {
        uint8_t Fps;
        Fixed Step;
    } cases[] = {{0, 0}, {6, 32768}, {12, 65536}, {1, 5461}, {255, 1392640}};
    for (const auto& c : cases) {
        write_texture("S.TEX", 2, 2, 1, c.Fps, 1);
        load_texture(&texture, "S.TEX");
        EXPECT_EQ(texture.FrameStep, c.Step) << int(c.Fps);
    }
}

TEST_F(TextureLoad, OnlyTheAnnouncedFramesAreLoaded) {
    write_texture("MORE.TEX", 4, 4, 2, 12, 5); // five frames stored, two announced
    int32_t before = HeapFree;
    load_texture(&texture, "MORE.TEX");
    EXPECT_EQ(before - HeapFree, 32);
    EXPECT_EQ(texture.Pixels[31], 2);
    // Depends on the reset having zeroed the heap; a third frame loaded by mistake would put a 3
    // here.
    EXPECT_EQ(texture.Pixels[32], 0); // the heap past the two frames is untouched
}

TEST_F(TextureLoad, ShortFileLeavesTheRestAsTheHeapHeldIt) {
    write_texture("SHORT.TEX", 4, 4, 2, 12, 0, 20); // 20 of the 32 pixel bytes
    // A file that ends early is still a success; only the bytes present are filled in.
    ASSERT_EQ(load_texture(&texture, "SHORT.TEX"), 0);
    // Byte 19 is the last one stored and belongs to the second frame, as 19 / 16 + 1 = 2.
    EXPECT_EQ(texture.Pixels[19], 2);
    EXPECT_EQ(texture.Pixels[20], 0);
    EXPECT_EQ(texture.Pixels[31], 0);
}

TEST_F(TextureLoad, NoFramesIsTakenAsOne) {
    write_texture("ZERO.TEX", 4, 4, 0, 24, 1);
    int32_t before = HeapFree;
    load_texture(&texture, "ZERO.TEX");
    // The header in memory is changed to 1, so code that uses the frame count later never meets a
    // 0.
    EXPECT_EQ(texture.Header.Frames, 1);
    EXPECT_EQ(before - HeapFree, 16);
    EXPECT_EQ(texture.Pixels[15], 1);
}

TEST_F(TextureLoad, RefusedFiles) {
    // EXPECT_EXIT runs the call in a child process, so sys_exit ends the child and the test goes
    // on.
    EXPECT_EXIT(load_texture(&texture, "NONE.TEX"), ::testing::ExitedWithCode(1),
                exactly("\nCannot open TEX file\nNONE.TEX"));

    write_file("GIF.TEX", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    write_file("TX3.TEX", {'T', 'X', '3', 0, 4, 0}); // signature, then the file ends
    // The signature is right in this file and the next; the zero width and the negative height are
    // what must be refused.
    write_texture("WIDE.TEX", 0, 4, 1, 0, 1);
    write_texture("TALL.TEX", 4, -4, 1, 0, 1);
    std::vector<uint8_t> sig(64, 0);
    std::memcpy(sig.data(), "TX4", 4);
    write_file("TX4.TEX", sig);
    for (const char* name : {"GIF.TEX", "TX3.TEX", "WIDE.TEX", "TALL.TEX", "TX4.TEX"}) {
        EXPECT_EXIT(load_texture(&texture, name), ::testing::ExitedWithCode(1),
                    exactly(std::string(name) + " is not a TEX file!\n"));
    }
}

TEST_F(TextureLoad, NoMemoryForThePixels) {
    write_texture("T.TEX", 8, 8, 2, 0, 2);
    // The heap is shrunk inside the child, so this process keeps its own. The pixels need 8 x 8 x
    // 2 = 128 bytes, one more than is left.
    EXPECT_EXIT(
        {
            test_heap_reset(127);
            load_texture(&texture, "T.TEX");
        },
        ::testing::ExitedWithCode(1), exactly("Cannot allocate memory!\n"));
    // Larger than any heap: 32767 x 32767 x 255 bytes does not even fit in 32 bits.
    write_texture("HUGE.TEX", 32767, 32767, 255, 0, 0, 0);
    // The file is only a header, since its pixel count was given as 0. The 273787453695 bytes it
    // announces must be judged before the size is narrowed to the 32 bits heap_alloc takes.
    EXPECT_EXIT(load_texture(&texture, "HUGE.TEX"), ::testing::ExitedWithCode(1),
                exactly("Cannot allocate memory!\n"));
}

TEST_F(TextureLoad, Palette) {
    write_palette("P.PAL");
    ASSERT_EQ(load_palette("P.PAL"), 0);
    EXPECT_EQ(PaletteBlock[767], 767 % 251);
    // The last of the 4864 bytes, which shows that the whole file was read.
    EXPECT_EQ(PaletteBlock[4863], 4863 % 251);
    EXPECT_EXIT(load_palette("NONE.PAL"), ::testing::ExitedWithCode(1),
                exactly("Cannot open PAL file!\n"));
    // One byte short of the file's size. 4864 is a multiple of 16, so rounding plays no part in
    // the refusal.
    EXPECT_EXIT(
        {
            test_heap_reset(4863);
            load_palette("P.PAL");
        },
        ::testing::ExitedWithCode(1), exactly("Cannot allocate memory!\n"));
}

} // namespace
