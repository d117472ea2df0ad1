#include <cstring>

#include "platform_fixture.h"

class Keyboard : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        for (auto& entry : KeyState) entry = 0;
        LastKey = 0;
        KeyPrefix = 0;
    }
};

TEST_F(Keyboard, HandlerTracksMakeBreakAndThePrefix) {
    key_handler(0xE0);
    EXPECT_EQ(KeyPrefix, 128);
    key_handler(0x48); // grey up
    EXPECT_EQ(KeyPrefix, 0);
    EXPECT_EQ(KeyState[0xC8], 1);
    EXPECT_EQ(KeyState[0x48], 0);
    EXPECT_EQ(LastKey, 0);

    key_handler(0x48); // keypad 8: the plain code
    EXPECT_EQ(KeyState[0x48], 1);

    key_handler(0xE0);
    key_handler(0xC8); // grey up released
    EXPECT_EQ(KeyState[0xC8], 0);
    EXPECT_EQ(KeyState[0x48], 1);
    EXPECT_EQ(LastKey, 0xC8);

    key_handler(0xB8 & 0x7F); // left Alt (38h) down
    key_handler(0xE0);
    key_handler(0x38); // right Alt (B8h) down
    EXPECT_EQ(KeyState[0x38], 1);
    EXPECT_EQ(KeyState[0xB8], 1);
    key_handler(0xE0);
    key_handler(0xB5); // keypad slash released
    EXPECT_EQ(LastKey, 0xB5);

    // A value written by someone else stays until the key is touched.
    KeyState[1] = 0xFF;
    key_handler(0x1C);
    key_handler(0x9C);
    EXPECT_EQ(KeyState[1], 0xFF);
    key_handler(0x81);
    EXPECT_EQ(KeyState[1], 0);
    EXPECT_EQ(LastKey, 1);
}

TEST_F(Keyboard, InstalledHandlerReceivesTheMachinesScanCodes) {
    ASSERT_EQ(install_key_handler(), 0);
    EXPECT_TRUE(key_handler_installed());
    host_feed_scan(0xE0);
    host_feed_scan(0x4B);
    EXPECT_EQ(KeyState[0xCB], 1);
    EXPECT_FALSE(host_key_available()); // the BIOS queue gets nothing meanwhile
    remove_key_handler();
    EXPECT_FALSE(key_handler_installed());
    host_feed_scan(0x1E);
    EXPECT_EQ(KeyState[0x1E], 0);
    EXPECT_TRUE(host_key_available());
}

TEST_F(Keyboard, KeyWaitReadsTheBiosQueueBeforeTheHandler) {
    host_feed_key(0x1C0D); // Enter
    EXPECT_EQ(key_wait(), 0x1C);
    host_feed_key(0x011B);
    EXPECT_EQ(key_wait(), 1);
    host_feed_key(0x48E0); // grey up: the BIOS gives the plain scan code
    EXPECT_EQ(key_wait(), 0x48);
    host_feed_scan(0x39); // a make code through the BIOS handler
    host_feed_scan(0xB9);
    EXPECT_EQ(key_wait(), 0x39);
}

static int Idles = 0;
static void release_on_third_idle() {
    if (++Idles == 3) {
        host_feed_scan(0xE0);
        host_feed_scan(0xD0); // grey down released
    }
}

TEST_F(Keyboard, KeyWaitWithTheHandlerReturnsAtARelease) {
    install_key_handler();
    host_feed_scan(0x1E); // A goes down: not enough
    Idles = 0;
    host_set_idle_hook(release_on_third_idle);
    EXPECT_EQ(key_wait(), 0xD0);
    EXPECT_EQ(Idles, 3);
    EXPECT_EQ(LastKey, 0);
    EXPECT_EQ(KeyState[0x1E], 1);

    host_feed_scan(0x9E); // already released: returns without waiting
    Idles = 0;
    EXPECT_EQ(key_wait(), 0x1E);
    EXPECT_EQ(Idles, 0);
}

TEST_F(Machine, MouseSetupAndReadings) {
    host_mouse_set_present(true);
    setup_mouse();
    EXPECT_EQ(MousePresent, 1);
    EXPECT_EQ(MouseSteering, 1);
    EXPECT_EQ(MouseThresholdX, 32);
    EXPECT_EQ(MouseThresholdY, 32);
    EXPECT_EQ(detect_mouse(), 0);

    set_graphics_mode();
    set_mouse_position(100, 50);
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    host_feed_mouse_motion(-40, 7);
    host_feed_mouse_buttons(2);
    EXPECT_EQ(read_mouse_motion(&dx, &dy), 2);
    EXPECT_EQ(dx, -40);
    EXPECT_EQ(dy, 7);
    EXPECT_EQ(read_mouse_motion(&dx, &dy), 2); // counted since the previous read
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(read_mouse_position(&x, &y), 2);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 57);

    host_mouse_set_present(false);
    setup_mouse();
    EXPECT_EQ(MousePresent, 0);
    EXPECT_EQ(MouseSteering, 0);
    EXPECT_EQ(detect_mouse(), -1);
    host_mouse_set_present(true);
}

TEST_F(Machine, PaletteGoesToTheDac) {
    set_graphics_mode();
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
    palette_upload(palette);
    uint8_t dac[768];
    host_get_dac(dac);
    EXPECT_EQ(std::memcmp(dac, palette, 768), 0);
    EXPECT_EQ(VgaWindow, host_pixels());
}
