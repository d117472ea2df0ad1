// Tests of the virtual PC's headless machine: keyboard, BIOS queue, mouse driver,
// display buffers, font, PNG screenshots, file lookup.
#include "host.h"
#include "host_internal.h"
#include "host_window_keys.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ASSERT_EQ returns only from this helper, so a caller does not stop by itself when opening fails.
// In SetUp a fatal failure makes GoogleTest skip the test body; a loop that calls this helper
// carries on.
void open_headless() {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    ASSERT_EQ(host_open(config), 0);
}

// Gives each test a freshly opened headless machine. TearDown also runs when a test body stops at
// a failed ASSERT, so callbacks and the open machine are cleaned up on that path as well.
struct HostTest : ::testing::Test {
    void SetUp() override { open_headless(); }
    void TearDown() override {
        host_set_scancode_sink(nullptr);
        host_set_idle_hook(nullptr);
        host_close();
    }
};

// Bytes seen by record_scan, in order of arrival. Nothing empties it between tests, so a test must
// clear it before installing the sink.
std::vector<uint8_t> Received;
void record_scan(uint8_t scan) {
    Received.push_back(scan);
}

// Takes all waiting entries, oldest first; an empty queue gives an empty vector. Asking
// host_key_available before each read means host_key_read is never called on an empty queue, where
// it could idle.
std::vector<uint16_t> drain_queue() {
    std::vector<uint16_t> keys;
    while (host_key_available()) keys.push_back(host_key_read());
    return keys;
}

// Each byte is a separate call, so the two bytes of a prefixed key such as E0 48 arrive apart and
// the host has to remember the prefix between calls.
void feed(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) host_feed_scan(b);
}

} // namespace

// ---- scan codes of the window's keys -------------------------------------------------

// The window reports keys by their USB HID keyboard usage codes.
enum HidKey : int {
    HID_UNKNOWN = 0,
    HID_A = 4,
    HID_W = 26,
    HID_RETURN = 40,
    HID_ESCAPE = 41,
    HID_SPACE = 44,
    HID_SLASH = 56,
    HID_F1 = 58,
    HID_F10 = 67,
    HID_F11 = 68,
    HID_INSERT = 73,
    HID_HOME = 74,
    HID_PAGEUP = 75,
    HID_DELETE = 76,
    HID_END = 77,
    HID_PAGEDOWN = 78,
    HID_RIGHT = 79,
    HID_LEFT = 80,
    HID_DOWN = 81,
    HID_UP = 82,
    // Keypad keys have usages of their own. Keypad 8 (96) and grey Up (82) share scan code 0x48
    // and differ only by the E0 prefix, which the table in WindowKeys checks.
    HID_KP_DIVIDE = 84,
    HID_KP_MULTIPLY = 85,
    HID_KP_ENTER = 88,
    HID_KP_4 = 92,
    HID_KP_8 = 96,
    HID_KP_PERIOD = 99,
    // Used as a key that has no translation: window_scan_bytes must give no bytes for it.
    HID_F13 = 104,
    HID_LCTRL = 224,
    HID_LALT = 226,
    HID_RCTRL = 228,
    HID_RALT = 230,
};

// In set one the release code is the press code with bit 7 set: A is 0x1E down and 0x9E up. The E0
// prefix stays the same in both directions, so grey Up is E0 48 and then E0 C8.
TEST(WindowKeys, TranslatesToSetOneWithPrefixForGreyKeys) {
    struct Case {
        int Key;
        std::vector<uint8_t> Down, Up;
    } cases[] = {
        {HID_ESCAPE, {0x01}, {0x81}},
        {HID_A, {0x1E}, {0x9E}},
        {HID_W, {0x11}, {0x91}},
        {HID_RETURN, {0x1C}, {0x9C}},
        {HID_SPACE, {0x39}, {0xB9}},
        {HID_LALT, {0x38}, {0xB8}},
        {HID_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {HID_LCTRL, {0x1D}, {0x9D}},
        {HID_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {HID_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {HID_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {HID_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {HID_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {HID_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {HID_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {HID_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {HID_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {HID_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {HID_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {HID_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {HID_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {HID_KP_8, {0x48}, {0xC8}},
        {HID_KP_4, {0x4B}, {0xCB}},
        {HID_KP_MULTIPLY, {0x37}, {0xB7}},
        {HID_KP_PERIOD, {0x53}, {0xD3}},
        {HID_F1, {0x3B}, {0xBB}},
        {HID_F10, {0x44}, {0xC4}},
        {HID_F11, {0x57}, {0xD7}},
        {HID_SLASH, {0x35}, {0xB5}},
    };
    for (const Case& c : cases) {
        // Two bytes are enough for the longest sequence in the table, a prefix and a code.
        uint8_t out[2];
        int n = window_scan_bytes(c.Key, true, out);
        // The vector is built from exactly the n bytes reported, so a wrong count fails just as a
        // wrong byte does.
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.Down) << "usage " << c.Key;
        n = window_scan_bytes(c.Key, false, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.Up) << "usage " << c.Key;
    }
    uint8_t out[2];
    // Keys without a translation yield a count of 0, and so do values far outside the usage range
    // on either side, which must not be used to index a table.
    EXPECT_EQ(window_scan_bytes(HID_UNKNOWN, true, out), 0);
    EXPECT_EQ(window_scan_bytes(HID_F13, true, out), 0);
    EXPECT_EQ(window_scan_bytes(-5, true, out), 0);
    EXPECT_EQ(window_scan_bytes(100000, true, out), 0);
}

// ---- keyboard: sink and BIOS queue ---------------------------------------------------

TEST_F(HostTest, SinkReceivesEveryByteAndQueueStaysEmpty) {
    Received.clear();
    host_set_scancode_sink(record_scan);
    feed({0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E});
    EXPECT_EQ(Received, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E}));
    // With a sink installed the bytes go to the sink instead of the BIOS queue, so no key is
    // waiting although Up and A were both pressed.
    EXPECT_FALSE(host_key_available());
    // Taking the sink away sends later bytes to the queue again. The press 0x1E becomes one entry,
    // the release 0x9E adds none, and Received stays at its six bytes.
    host_set_scancode_sink(nullptr);
    feed({0x1E, 0x9E});
    EXPECT_EQ(Received.size(), 6u);
    EXPECT_EQ(drain_queue(), (std::vector<uint16_t>{0x1E61}));
}

// A queue entry has the scan code in its high byte and the character in its low byte: A without
// shift is 0x1E with 'a' (0x61), so 0x1E61. Keys without a character have a low byte of 0, as grey
// Up does with 0x4800.
TEST_F(HostTest, BiosQueueEntries) {
    struct Case {
        const char* What;
        // Raw bytes as the keyboard sends them. Modifier rows hold the modifier's press around the
        // key, since the entry depends on the state when the key goes down: 2A 1E 9E AA gives 'A'
        // because shift (2A) is released (AA) only afterwards.
        std::vector<uint8_t> Bytes;
        // Some combinations replace the scan code as well: Alt+1 turns 0x02 into 0x78, F11 turns
        // 0x57 into 0x85, and F1 (0x3B) becomes 0x54 with shift, 0x5E with Ctrl and 0x68 with Alt.
        // Caps lock changes letters but not digits, and shift undoes it.
        std::vector<uint16_t> Keys;
    } cases[] = {
        {"letter", {0x1E, 0x9E}, {0x1E61}},
        {"shifted letter", {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}},
        {"right shift digit", {0x36, 0x03, 0x83, 0xB6}, {0x0340}},
        {"escape enter space", {0x01, 0x81, 0x1C, 0x9C, 0x39, 0xB9}, {0x011B, 0x1C0D, 0x3920}},
        {"backspace tab", {0x0E, 0x0F}, {0x0E08, 0x0F09}},
        {"shift tab", {0x2A, 0x0F, 0xAA}, {0x0F00}},
        {"ctrl backspace", {0x1D, 0x0E, 0x9D}, {0x0E7F}},
        {"ctrl letter", {0x1D, 0x2E, 0x9D}, {0x2E03}},
        {"alt letter", {0x38, 0x2D, 0xAD, 0xB8}, {0x2D00}},
        {"right alt letter", {0xE0, 0x38, 0x2D, 0xE0, 0xB8}, {0x2D00}},
        {"alt digit", {0x38, 0x02, 0xB8}, {0x7800}},
        {"grey arrows",
         {0xE0, 0x48, 0xE0, 0x4B, 0xE0, 0x4D, 0xE0, 0x50},
         {0x4800, 0x4B00, 0x4D00, 0x5000}},
        {"grey editing keys",
         {0xE0, 0x52, 0xE0, 0x53, 0xE0, 0x47, 0xE0, 0x4F, 0xE0, 0x49, 0xE0, 0x51},
         {0x5200, 0x5300, 0x4700, 0x4F00, 0x4900, 0x5100}},
        {"keypad without num lock", {0x48, 0x4B, 0x52}, {0x4800, 0x4B00, 0x5200}},
        {"keypad with num lock",
         {0x45, 0xC5, 0x48, 0x53, 0x45, 0xC5, 0x48},
         {0x4838, 0x532E, 0x4800}},
        {"shift inverts keypad", {0x2A, 0x4F, 0xAA}, {0x4F31}},
        {"keypad enter slash star",
         {0xE0, 0x1C, 0xE0, 0x35, 0x37, 0x4A, 0x4E},
         {0x1C0D, 0x352F, 0x372A, 0x4A2D, 0x4E2B}},
        {"function keys", {0x3B, 0x44, 0x57, 0x58}, {0x3B00, 0x4400, 0x8500, 0x8600}},
        {"shift ctrl alt F1",
         {0x2A, 0x3B, 0xAA, 0x1D, 0x3B, 0x9D, 0x38, 0x3B, 0xB8},
         {0x5400, 0x5E00, 0x6800}},
        {"caps lock", {0x3A, 0xBA, 0x1E, 0x02, 0x2A, 0x1E, 0xAA}, {0x1E41, 0x0231, 0x1E61}},
        {"repeat gives repeated entries", {0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61, 0x1E61, 0x1E61}},
        {"modifiers and breaks alone give nothing", {0x2A, 0xAA, 0x1D, 0x9D, 0x9E, 0xE0, 0xC8}, {}},
        {"102nd key", {0x56, 0x2A, 0x56, 0xAA}, {0x565C, 0x567C}},
        {"punctuation",
         {0x33, 0x34, 0x35, 0x2A, 0x27, 0x28, 0xAA},
         {0x332C, 0x342E, 0x352F, 0x273A, 0x2822}},
    };
    for (const Case& c : cases) {
        host_set_mode(HOST_MODE_TEXT); // also: queue must not depend on the mode
        for (uint8_t b : c.Bytes) host_feed_scan(b);
        EXPECT_EQ(drain_queue(), c.Keys) << c.What;
        // Leave no lock or shift state behind for the next case.
        host_close();
        // The last pass also ends with an open machine, which TearDown then closes.
        open_headless();
    }
}

// The reverse of the queue's translation: a character gives the entry that typing it would
// produce. Where several keys fit, the table fixes the choice: '*' is shift+8 (0x092A) rather than
// the keypad star (0x372A), and 0x1B is Escape. Control characters can map to letters, as 0x18
// does to Ctrl+X (0x2D18). The result 0 means no key.
TEST(CharKey, CharactersToTheirKeys) {
    struct Case {
        uint8_t Ch;
        uint16_t Key;
    } cases[] = {{'a', 0x1E61}, {'A', 0x1E41},  {'z', 0x2C7A},  {'0', 0x0B30},  {')', 0x0B29},
                 {' ', 0x3920}, {'\r', 0x1C0D}, {'\b', 0x0E08}, {'\t', 0x0F09}, {0x1B, 0x011B},
                 {'.', 0x342E}, {'~', 0x297E},  {'|', 0x2B7C},  {'*', 0x092A},  {0x18, 0x2D18},
                 {0, 0},        {0x80, 0},      {0x7F, 0},      {0x1C, 0}};
    for (const Case& c : cases) EXPECT_EQ(host_char_key(c.Ch), c.Key) << int(c.Ch);
}

TEST_F(HostTest, FedKeysKeepOrderAndReadWithoutKeysReturnsZeroHeadless) {
    // host_feed_key puts a finished entry into the queue, with no scan code translation on the
    // way.
    host_feed_key(0x2D00);
    host_feed_key(0x1C0D);
    EXPECT_TRUE(host_key_available());
    EXPECT_EQ(host_key_read(), 0x2D00);
    EXPECT_EQ(host_key_read(), 0x1C0D);
    EXPECT_FALSE(host_key_available());
    EXPECT_EQ(host_key_read(), 0); // headless, nothing can arrive
}

static int IdleCalls = 0;
// Stands for a key that arrives while a read is waiting: Enter goes down on the third idle call,
// and calls before or after that feed nothing.
static void feed_on_third_idle() {
    if (++IdleCalls == 3) host_feed_scan(0x1C);
}

TEST_F(HostTest, KeyReadIdlesThroughTheHookUntilAKeyArrives) {
    IdleCalls = 0;
    host_set_idle_hook(feed_on_third_idle);
    // The queue is empty here, so the read calls the hook until an entry turns up. With a hook
    // installed it must not give up with 0 as a headless read without one does.
    EXPECT_EQ(host_key_read(), 0x1C0D);
    EXPECT_EQ(IdleCalls, 3);
    // Looking never idles (never advances a script).
    EXPECT_FALSE(host_key_available());
    EXPECT_EQ(IdleCalls, 3);
}

// The values run from 1 upwards so that entry i must hold i + 1. This shows that a full queue
// keeps the oldest keys and discards the new ones. The exact capacity is left open: anything from
// 16 to 999 entries passes.
TEST_F(HostTest, QueueDropsKeysWhenFull) {
    for (int i = 0; i < 1000; i++) host_feed_key(uint16_t(i + 1));
    std::vector<uint16_t> keys = drain_queue();
    ASSERT_GT(keys.size(), 15u);
    ASSERT_LT(keys.size(), 1000u);
    for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(keys[i], i + 1);
}

// ---- mouse driver --------------------------------------------------------------------

TEST_F(HostTest, MouseRangesAndMickeysPerMode) {
    int x, y, dx, dy;
    // In the 256-colour mode the driver's range is 640 x 200 although the screen is 320 x 200, and
    // a mode set puts the pointer in the middle of that range, at (320, 100).
    host_set_mode(HOST_MODE_VGA256);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    // From (320, 100) this would lead to (1320, -900); the position stops at (639, 0).
    host_feed_mouse_motion(1000, -1000);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 1000); // mickeys count the full motion, the position is clamped
    EXPECT_EQ(dy, -1000);
    // Reading the counters also clears them, so a second read without new motion gives zeros.
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    host_feed_mouse_move(10, 300); // absolute moves count as motion too
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 199);
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 10 - 639);
    // The pointer was at (639, 0). The target y of 300 is clamped to 199 before the distance is
    // taken, so the counter gains 199 and not 300; x gains 10 - 639 = -629.
    EXPECT_EQ(dy, 199);

    // Here the range matches the 640 x 480 screen, so the middle is (320, 240).
    host_set_mode(HOST_MODE_VGA16);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // The jump from (10, 199) to the middle of the new range must not show up as motion.
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 0); // a mode set resets the counters
    host_mouse_set_position(639, 479);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 0); // setting the position makes no mickeys
    EXPECT_EQ(dy, 0);
    // A set position is clamped on each axis by itself: -5 becomes 0 and 900 becomes 479.
    host_mouse_set_position(-5, 900);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
}

TEST_F(HostTest, MouseButtonsAndAbsentMouse) {
    int x, y, dx, dy;
    EXPECT_TRUE(host_mouse_present());
    // Buttons are bits, and only the low three exist: 1 | 4 reads back as 5, while 0xFF below
    // reads back as 7. host_mouse_motion returns the same button state as host_mouse_read.
    host_feed_mouse_buttons(1 | 4);
    EXPECT_EQ(host_mouse_read(&x, &y), 5);
    EXPECT_EQ(host_mouse_motion(&dx, &dy), 5);
    host_feed_mouse_buttons(0xFF);
    EXPECT_EQ(host_mouse_read(&x, &y), 7);
    // A click shorter than the time between two reads is seen once.
    host_feed_mouse_buttons(0);
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    // Pressed and released with no read in between. The press is remembered until one read reports
    // it, after which the state is 0 again.
    host_feed_mouse_buttons(2);
    host_feed_mouse_buttons(0);
    EXPECT_EQ(host_mouse_read(&x, &y), 2);
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    host_feed_mouse_buttons(1);
    host_feed_mouse_buttons(0);
    // A motion read uses up the remembered click too, so the host_mouse_read that follows sees
    // nothing.
    EXPECT_EQ(host_mouse_motion(&dx, &dy), 1);
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    // The buttons are held when the mouse goes away, yet reads must report 0, and motion fed while
    // it is absent must not be counted.
    host_feed_mouse_buttons(7);
    host_mouse_set_present(false);
    EXPECT_FALSE(host_mouse_present());
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    host_feed_mouse_motion(5, 5);
    EXPECT_EQ(host_mouse_motion(&dx, &dy), 0);
    EXPECT_EQ(dx, 0);
}

// Filled by record_mouse_input while it is installed. The test using it clears the list first and
// removes the hook before checking, so later feeds add nothing.
std::vector<HostMouseInput> MouseInputs;
void record_mouse_input(const HostMouseInput& input) {
    MouseInputs.push_back(input);
}

// Of the seven feeds, the zero motion and the repeated button state change nothing, which leaves
// five records: three motions, a press and a release.
TEST_F(HostTest, ObserversSeeEveryChangeTheDriverTakesAndReadNothing) {
    int x, y, dx, dy;
    host_set_mode(HOST_MODE_VGA256);
    MouseInputs.clear();
    host_set_mouse_input_hook(record_mouse_input);
    host_feed_mouse_motion(10, -5);
    host_feed_mouse_motion(0, 0);    // no change: nothing to see
    // The pointer goes from 330 to the edge at 639. The record still carries the full 1000, with
    // Clamped telling that the position stopped short.
    host_feed_mouse_motion(1000, 0); // stops at the edge on the way
    host_feed_mouse_move(100, 50);   // an absolute move is motion from where it was
    host_feed_mouse_buttons(1);
    host_feed_mouse_buttons(1); // no change
    host_feed_mouse_buttons(0);
    host_set_mouse_input_hook(nullptr);
    ASSERT_EQ(MouseInputs.size(), 5u);
    // Joins both distances and the clamp flag into one text, so that one comparison covers all
    // three and a failure prints them together.
    auto motion = [](const HostMouseInput& in) {
        return std::to_string(in.DX) + "," + std::to_string(in.DY) + (in.Clamped ? " clamped" : "");
    };
    EXPECT_EQ(motion(MouseInputs[0]), "10,-5");
    EXPECT_EQ(motion(MouseInputs[1]), "1000,0 clamped");
    // The move starts from (639, 95), where the earlier motions left the pointer: y was 100 and
    // went down by 5. Going to (100, 50) is therefore -539, -45.
    EXPECT_EQ(motion(MouseInputs[2]), std::to_string(100 - 639) + "," + std::to_string(50 - 95));
    EXPECT_TRUE(MouseInputs[3].ButtonsChanged);
    EXPECT_EQ(MouseInputs[3].Held, 1);
    EXPECT_EQ(MouseInputs[4].Held, 0);
    // Peeking leaves the click to be read.
    int held = -1, latched = -1;
    host_mouse_peek_buttons(&held, &latched);
    // The button is already up, so held is 0, but the press has not been read yet and is still
    // latched.
    EXPECT_EQ(held, 0);
    EXPECT_EQ(latched, 1);
    host_mouse_peek_buttons(&held, &latched);
    EXPECT_EQ(latched, 1);
    EXPECT_EQ(host_mouse_read(&x, &y), 1);
    host_mouse_peek_buttons(&held, &latched);
    EXPECT_EQ(latched, 0);
    host_mouse_motion(&dx, &dy);
    // The counters add up the three horizontal motions, 10 + 1000 - 539 = 471. Neither the hook
    // nor the peeks took anything from them.
    EXPECT_EQ(dx, 10 + 1000 + 100 - 639);
}

TEST_F(HostTest, TheUsersMouseIsScaledAndMayBeInverted) {
    int dx, dy;
    host_set_mode(HOST_MODE_VGA256);
    mouse_device_motion(3, -4); // as it is by default
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
    host_set_mouse_device(0.5, true);
    // At scale 0.5, three steps of (1, 2) make 1.5 across and 3 down. The inversion turns the 3
    // into -3, and of the 1.5 only the whole 1 is delivered now.
    for (int i = 0; i < 3; ++i) mouse_device_motion(1, 2); // halves kept until whole
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, -3);
    mouse_device_motion(1, 0);
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 1); // the half left over, and this one's
    host_set_mouse_device(2.5, false);
    // Inversion is off again and both axes are scaled by 2.5, so (-2, 2) becomes (-5, 5).
    mouse_device_motion(-2, 2);
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, 5);
    host_feed_mouse_motion(7, 7); // scripts and feeds are never scaled
    host_mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 7);
    // Back to scale 1 without inversion. TearDown does not reset this setting, so a test that
    // changes it has to restore it.
    host_set_mouse_device(1, false);
}

// A key map returns the code to deliver, or -1 to drop the key, which is why the result is an int.
// Bit 7 of the result asks for the grey key: 0xC8 is 0x48 with that bit, delivered as E0 48. The
// second argument is not used here.
int to_code_7(uint8_t code, bool) {
    return code == 0x17 ? 0xC8 : code == 0x10 ? -1 : code;
}

TEST_F(HostTest, TheKeyMapTurnsTheUsersKeysOnlyAndOnlyForTheSink) {
    Received.clear();
    host_set_key_map(to_code_7);
    keyboard_device_scan(0x17); // no sink yet: the BIOS queue gets I
    // Only the scan code in the high byte is compared. It is still 0x17, so the map was not
    // applied on the way to the queue.
    EXPECT_EQ(host_key_read() >> 8, 0x17);
    host_set_scancode_sink(record_scan);
    keyboard_device_scan(0x17); // I down, delivered as grey Up
    // The release has to be mapped like the press, giving E0 C8. A plain 0x97 would leave the
    // program with Up held down.
    keyboard_device_scan(0x97); // I up
    keyboard_device_scan(0x10); // Q: dropped
    keyboard_device_scan(0xE0); // grey Up as itself
    keyboard_device_scan(0x48);
    host_feed_scan(0x17); // a feed is no key of the user's
    // In order: the mapped press, the mapped release, nothing for the dropped key, grey Up
    // unchanged, and the fed 0x17 without mapping.
    EXPECT_EQ(Received, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0x48, 0x17}));
    // TearDown removes the sink and the idle hook but not the key map, so the test removes it
    // here.
    host_set_key_map(nullptr);
}

// The window's own event handling, on its display-less driver: events are queued as the
// desktop would deliver them.
TEST(WindowMouse, QuickClickFollowedByMotionInOnePumpIsSeenOnce) {
    // Must be set before host_open, because SDL picks its video driver when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HostConfig config;
    config.Title = "QuickClick";
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA16);
    host_pump();
    int x, y;
    // The result is ignored. Pumping and reading once clears what opening may have left, so the
    // checks below start with no click pending.
    host_mouse_read(&x, &y);
    auto push_button = [](HostDesktopMouse kind, int wx, int wy) {
        host_window_queue_mouse(kind, wx, wy);
    };
    auto push_motion = [](int wx, int wy) { host_window_queue_mouse(HOST_DESKTOP_MOTION, wx, wy); };
    // Window positions far beyond the window clamp to the screen's corners.
    const int FAR = 1 << 20;
    // All three events wait in the queue for one pump, so the button is already up when the
    // program reads it. The click survives only because the press is latched.
    push_button(HOST_DESKTOP_PRESS, 0, 0);
    push_button(HOST_DESKTOP_RELEASE, 0, 0);
    push_motion(FAR, FAR);
    host_pump();
    EXPECT_EQ(host_mouse_read(&x, &y), 1);
    EXPECT_EQ(x, 639); // the motion after the click still moved the pointer
    EXPECT_EQ(y, 479);
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    // A button still held after motion reads as held until its release is pumped.
    push_button(HOST_DESKTOP_PRESS, 0, 0);
    push_motion(FAR, 0);
    host_pump();
    EXPECT_EQ(host_mouse_read(&x, &y), 1);
    // A second read separates a held button from a latched click, which would be reported only
    // once.
    EXPECT_EQ(host_mouse_read(&x, &y), 1);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    push_button(HOST_DESKTOP_RELEASE, FAR, 0);
    host_pump();
    EXPECT_EQ(host_mouse_read(&x, &y), 0);
    host_close();
    unsetenv("SDL_VIDEODRIVER");
}

// ---- display -------------------------------------------------------------------------

TEST_F(HostTest, ModesClearTheirBuffersAndLoadTheStandardPalette) {
    EXPECT_EQ(host_mode(), HOST_MODE_TEXT);
    EXPECT_EQ(host_width(), 640);
    EXPECT_EQ(host_height(), 400);
    const uint8_t* cells = host_text_cells();
    // The text screen is 80 x 25 = 2000 cells of two bytes: the character, then its attribute.
    // 0x07 is light grey on black.
    for (int i = 0; i < 2000; i++) {
        ASSERT_EQ(cells[i * 2], ' ');
        ASSERT_EQ(cells[i * 2 + 1], 0x07);
    }
    host_set_mode(HOST_MODE_VGA256);
    EXPECT_EQ(host_width(), 320);
    EXPECT_EQ(host_height(), 200);
    // Fills the 320 x 200 buffer with a non-zero value, so that the zeros found after the next
    // mode set prove a clearing.
    std::memset(host_pixels(), 77, 64000);
    uint8_t grey[3] = {70, 63, 1}; // the bits above 6 are dropped
    host_set_dac(300, 1, grey);    // outside the DAC: ignored
    // Entry 255 starts at byte 255 * 3 = 765. Of 70 only the low six bits remain, which is 6.
    host_set_dac(255, 1, grey);
    uint8_t dac[768];
    host_get_dac(dac);
    EXPECT_EQ(dac[765], 70 & 63);
    EXPECT_EQ(dac[766], 63);
    host_set_mode(HOST_MODE_VGA16);
    EXPECT_EQ(host_width(), 640);
    EXPECT_EQ(host_height(), 480);
    for (int i = 0; i < 640 * 480; i++) ASSERT_EQ(host_pixels()[i], 0);
    host_get_dac(dac);
    EXPECT_EQ(std::vector<uint8_t>(dac + 7 * 3, dac + 8 * 3), (std::vector<uint8_t>{42, 42, 42}));
    // Colour 6 is the exception in the standard palette: its green is halved from 42 to 21, which
    // makes brown instead of dark yellow.
    EXPECT_EQ(std::vector<uint8_t>(dac + 6 * 3, dac + 7 * 3), (std::vector<uint8_t>{42, 21, 0}));
    EXPECT_EQ(std::vector<uint8_t>(dac + 14 * 3, dac + 15 * 3), (std::vector<uint8_t>{63, 63, 21}));
    // Entry 255 held 6 before the mode set, so the zero shows that the palette was loaded beyond
    // the first 16 colours.
    EXPECT_EQ(dac[765], 0);
}

TEST_F(HostTest, TextScreenIsDrawnWithTheFontInAttributeColours) {
    uint8_t* cells = host_text_cells();
    // Row 3, column 5. With cells of 8 x 16 pixels this covers x from 40 to 47 and y from 48 to
    // 63.
    cells[(3 * 80 + 5) * 2] = 'A';
    cells[(3 * 80 + 5) * 2 + 1] = 0x1E; // yellow on blue
    std::vector<uint8_t> screen(640 * 400);
    host_screen_indices(screen.data());
    const uint8_t* glyph = host_font_glyph('A');
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++) {
            // The font has 8 rows and a cell has 16, so each glyph row is drawn twice. Bit 7 is
            // the leftmost pixel. Attribute 0x1E has foreground 14 in its low digit and background
            // 1 in its high digit.
            uint8_t want = (glyph[y / 2] & (0x80 >> x)) ? 14 : 1;
            ASSERT_EQ(screen[size_t(3 * 16 + y) * 640 + 5 * 8 + x], want) << x << "," << y;
        }
    EXPECT_EQ(screen[0], 0); // a blank cell in attribute 07h is black
}

// ---- font ----------------------------------------------------------------------------

TEST(Font, EveryPrintableGlyphIsDrawnAndDistinct) {
    std::set<std::vector<uint8_t>> seen;
    for (int ch = 33; ch <= 126; ch++) {
        const uint8_t* g = host_font_glyph(uint8_t(ch));
        std::vector<uint8_t> rows(g, g + 8);
        bool any = false;
        for (uint8_t r : rows) any |= r != 0;
        EXPECT_TRUE(any) << "glyph " << char(ch) << " is empty";
        // insert reports false in second when the same eight rows are already in the set, which
        // means two characters look alike.
        EXPECT_TRUE(seen.insert(rows).second) << "glyph " << char(ch) << " repeats another";
    }
    // Characters outside the drawn range, and the space, still give eight readable rows, all
    // blank; a caller needs no check before drawing them.
    for (int ch : {0, 31, 32, 127, 200, 255}) {
        const uint8_t* g = host_font_glyph(uint8_t(ch));
        for (int r = 0; r < 8; r++) EXPECT_EQ(g[r], 0) << ch;
    }
    // Capitals sit on row 6 and leave the last column free, so text does not touch.
    for (int ch = 'A'; ch <= 'Z'; ch++) {
        const uint8_t* g = host_font_glyph(uint8_t(ch));
        EXPECT_NE(g[6], 0) << char(ch);
        EXPECT_EQ(g[7], 0) << char(ch);
        for (int r = 0; r < 8; r++) EXPECT_EQ(g[r] & 1, 0) << char(ch);
    }
}

// ---- PNG -----------------------------------------------------------------------------

namespace {

// A decoded picture. Indices holds one byte per pixel, row after row without gaps, so pixel (x, y)
// is at y * Width + x, the same layout as the host's own screen buffers.
struct Png {
    int Width = 0, Height = 0, BitDepth = 0, ColourType = 0;
    std::vector<png_color> Palette;
    std::vector<uint8_t> Indices;
};

// Decodes a palette picture without asking libpng for any conversion, so Indices receives the
// stored indices themselves. Returns false if the file cannot be opened or libpng reports an
// error.
bool read_png(const std::string& file, Png& png) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero. It must be
    // in place before the first reading call, and this branch releases what has been opened so
    // far.
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        std::fclose(in);
        return false;
    }
    png_init_io(read, in);
    png_read_info(read, info);
    png.Width = int(png_get_image_width(read, info));
    png.Height = int(png_get_image_height(read, info));
    png.BitDepth = png_get_bit_depth(read, info);
    png.ColourType = png_get_color_type(read, info);
    png_colorp palette;
    int count = 0;
    png_get_PLTE(read, info, &palette, &count);
    // The palette pointer refers to memory owned by the info structure, so the entries are copied
    // before that is destroyed.
    png.Palette.assign(palette, palette + count);
    png.Indices.resize(size_t(png.Width) * png.Height);
    // png_read_image takes one pointer per row. They point into Indices, so the rows are decoded
    // straight to their final place.
    std::vector<png_bytep> rows(static_cast<size_t>(png.Height));
    for (int y = 0; y < png.Height; y++)
        rows[size_t(y)] = png.Indices.data() + size_t(y) * png.Width;
    png_read_image(read, rows.data());
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(in);
    return true;
}

// A directory of its own for one test, removed when the object goes out of scope, which includes
// leaving through a failed ASSERT. The process id separates test programs running at once, and
// Count separates directories within one process.
struct TempDir {
    fs::path Path;
    TempDir() {
        Path = fs::temp_directory_path() /
               ("host_tests_" + std::to_string(getpid()) + "_" + std::to_string(Count++));
        // Removes leftovers of an earlier process that had the same id, so that tests counting
        // directory entries start from none.
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
    static inline int Count = 0;
};

void touch(const fs::path& p) {
    // The temporary stream closes at the end of the statement, so the file is complete when touch
    // returns.
    std::ofstream(p) << "x";
}

} // namespace

TEST_F(HostTest, PngHoldsTheIndicesAndTheWidenedDac) {
    TempDir dir;
    host_set_mode(HOST_MODE_VGA256);
    uint8_t* pix = host_pixels();
    // A row is 320 * 7 = 2240 steps, 192 modulo 256, so without i / 320 the rows would repeat
    // every four. With it each row starts 193 further on and all 200 rows differ, which exposes
    // swapped rows.
    for (int i = 0; i < 64000; i++) pix[i] = uint8_t(i * 7 + i / 320);
    uint8_t dac[768];
    for (int i = 0; i < 768; i++) dac[i] = uint8_t(i % 64);
    host_set_dac(0, 256, dac);
    std::string file = (dir.Path / "shot.png").string();
    ASSERT_EQ(host_save_png(file.c_str()), 0);
    Png png;
    ASSERT_TRUE(read_png(file, png));
    EXPECT_EQ(png.Width, 320);
    EXPECT_EQ(png.Height, 200);
    EXPECT_EQ(png.BitDepth, 8);
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.Palette.size(), 256u);
    for (int i = 0; i < 256; i++) {
        // Widens six bits to eight by repeating the top two bits at the bottom: 0 stays 0, 16
        // becomes 65 and 63 becomes 252 + 3 = 255.
        auto widen = [](int v) { return v * 4 + v / 16; };
        EXPECT_EQ(png.Palette[i].red, widen(dac[i * 3]));
        EXPECT_EQ(png.Palette[i].green, widen(dac[i * 3 + 1]));
        EXPECT_EQ(png.Palette[i].blue, widen(dac[i * 3 + 2]));
    }
    EXPECT_EQ(png.Palette[63 / 3 * 0].red, 0);
    EXPECT_EQ(std::vector<uint8_t>(pix, pix + 64000), png.Indices);
    // 63 widens to 255 and only the picture is left in the directory.
    uint8_t white[3] = {63, 63, 63};
    host_set_dac(9, 1, white);
    // Saves over the existing file, so this also checks that a picture is replaced.
    ASSERT_EQ(host_save_png(file.c_str()), 0);
    ASSERT_TRUE(read_png(file, png));
    EXPECT_EQ(png.Palette[9].red, 255);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
}

TEST_F(HostTest, PngOfTextAnd16ColourScreens) {
    TempDir dir;
    std::string file = (dir.Path / "text.png").string();
    host_text_cells()[0] = '#';
    // Attribute 0x4F is white (15) on red (4), the two indices expected at the top left.
    host_text_cells()[1] = 0x4F;
    ASSERT_EQ(host_save_png(file.c_str()), 0);
    Png png;
    ASSERT_TRUE(read_png(file, png));
    EXPECT_EQ(png.Width, 640);
    EXPECT_EQ(png.Height, 400);
    std::vector<uint8_t> screen(640 * 400);
    host_screen_indices(screen.data());
    EXPECT_EQ(png.Indices, screen);
    EXPECT_EQ(png.Indices[0], 4);  // '#' leaves its top-left pixel in the background
    EXPECT_EQ(png.Indices[1], 15); // and draws the next one
    host_set_mode(HOST_MODE_VGA16);
    host_pixels()[640 * 479 + 639] = 9;
    host_pixels()[640 * 479 + 638] = 0x1C; // four planes: only the low four bits count
    ASSERT_EQ(host_save_png(file.c_str()), 0);
    ASSERT_TRUE(read_png(file, png));
    EXPECT_EQ(png.Width, 640);
    EXPECT_EQ(png.Height, 480);
    EXPECT_EQ(png.Indices.back(), 9);
    EXPECT_EQ(png.Indices[640 * 479 + 638], 0x0C);
    EXPECT_EQ(png.Palette[9].blue, 255);
    // Colour 9 has 21 for red in the DAC, which widens to 84 + 1 = 85.
    EXPECT_EQ(png.Palette[9].red, 85);
}

TEST_F(HostTest, PngFailureLeavesNothingBehind) {
    TempDir dir;
    // The directory does not exist, and saving must fail rather than create it.
    EXPECT_EQ(host_save_png((dir.Path / "missing" / "x.png").string().c_str()), -1);
    EXPECT_EQ(host_save_png(""), -1);
    uint8_t idx[4] = {}, pal[768] = {};
    // A width of 0 is refused.
    EXPECT_EQ(host_write_png((dir.Path / "z.png").string().c_str(), idx, 0, 4, pal), -1);
    // No entry at all may remain, neither an unfinished picture nor a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 0);
}

// Larger screenshots: N times wider; at 4:3 three quarters as tall as wide, each row the
// screen row it falls in; with square pixels N x N.
TEST(HostShotScale, LargerScreenshotsKeepThePixelsAndTheShape) {
    struct Case {
        int Scale;
        HostAspect Aspect;
        HostMode Mode;
        // The expected picture size. At 4:3, 320 x 200 at scale 5 is 1600 wide and 1600 * 3 / 4 =
        // 1200 tall. Scale 1 is exempt and keeps the screen's own size. For 426 x 200 at scale 2,
        // each pixel is 2 wide and 2.4 tall, giving 852 x 480.
        int Width, Height;
        // Rows that leave these out use the ordinary screen size.
        int ScreenWidth = 320, ScreenHeight = 200; // of the 256-colour mode
    };
    const Case cases[] = {
        {5, HOST_ASPECT_4_3, HOST_MODE_VGA256, 1600, 1200},  // exactly 5 x 6 per pixel
        {2, HOST_ASPECT_4_3, HOST_MODE_VGA256, 640, 480},    // rows 2 or 3 times
        {2, HOST_ASPECT_SQUARE, HOST_MODE_VGA256, 640, 400}, // 2 x 2
        {3, HOST_ASPECT_4_3, HOST_MODE_TEXT, 1920, 1440},    // 640x400 at 4:3
        {1, HOST_ASPECT_4_3, HOST_MODE_VGA256, 320, 200},    // the program's own pixels
        // A larger screen keeps the pixel's shape: 426x200 is 16:9, 640x400 4:3.
        {1, HOST_ASPECT_4_3, HOST_MODE_VGA256, 1704, 800, 1704, 800},
        {2, HOST_ASPECT_4_3, HOST_MODE_VGA256, 852, 480, 426, 200},
        {2, HOST_ASPECT_4_3, HOST_MODE_VGA256, 1280, 960, 640, 400},
        {2, HOST_ASPECT_SQUARE, HOST_MODE_VGA256, 2240, 800, 1120, 400},
    };
    for (const Case& c : cases) {
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        config.ShotScale = c.Scale;
        config.Aspect = c.Aspect;
        config.GraphicsWidth = c.ScreenWidth;
        config.GraphicsHeight = c.ScreenHeight;
        ASSERT_EQ(host_open(config), 0);
        host_set_mode(c.Mode);
        int w = host_width(), h = host_height();
        if (c.Mode == HOST_MODE_VGA256) {
            EXPECT_EQ(w, c.ScreenWidth);
            EXPECT_EQ(h, c.ScreenHeight);
        }
        if (c.Mode == HOST_MODE_VGA256)
            for (int i = 0; i < w * h; i++) host_pixels()[i] = uint8_t(i * 13 + i / 320);
        else
            for (int i = 0; i < 80 * 25; i++) host_text_cells()[i * 2] = uint8_t('A' + i % 26);
        // A copy of the screen, because the comparison below runs after the machine has been
        // closed.
        std::vector<uint8_t> screen(size_t(w) * h);
        host_screen_indices(screen.data());
        TempDir dir;
        std::string file = (dir.Path / "big.png").string();
        ASSERT_EQ(host_save_png(file.c_str()), 0);
        Png png;
        ASSERT_TRUE(read_png(file, png));
        // Nothing below needs the machine, and closing it here means a failed size check cannot
        // leave it open.
        host_close();
        SCOPED_TRACE("scale " + std::to_string(c.Scale) + " aspect " + std::to_string(c.Aspect));
        ASSERT_EQ(png.Width, c.Width);
        ASSERT_EQ(png.Height, c.Height);
        // Mismatches are counted and checked once, as a check per pixel could print millions of
        // messages.
        long wrong = 0;
        // Each picture pixel must equal the screen pixel it falls in, rounding down. With 200 rows
        // stretched to 480, picture rows 0 to 2 show screen row 0 and rows 3 and 4 show row 1, so
        // heights of 3 and 2 alternate as needed.
        for (int y = 0; y < c.Height; y++)
            for (int x = 0; x < c.Width; x++)
                wrong += png.Indices[size_t(y) * c.Width + x] !=
                         screen[size_t(y * h / c.Height) * w + x * w / c.Width];
        EXPECT_EQ(wrong, 0);
        if (c.Scale == 5) { // every screen pixel a whole 5 x 6 block
            // Column 7 lies in the second block of 5, so it shows screen column 1.
            for (int y = 0; y < 1200; y++)
                EXPECT_EQ(png.Indices[size_t(y) * 1600 + 7], screen[size_t(y / 6) * 320 + 1]);
        }
    }
}

// A larger 256-colour screen: the driver's range stays 640 x 200 over the whole screen (the
// pointer's pixel scales with it), and a size the machine cannot show is 320 x 200.
TEST(HostGraphicsSize, TheDriversRangeSpansTheLargerScreen) {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.GraphicsWidth = 2240;
    config.GraphicsHeight = 800;
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA256);
    int num = 0, den = 0;
    host_pixel_shape(&num, &den);
    // The pixel's height to width is 6 to 5, as for 320 x 200 at 4:3. Multiplying crosswise
    // accepts the ratio whether or not it is reduced.
    EXPECT_EQ(num * 5, den * 6);
    int x, y, px, py;
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    host_mouse_show(true);
    host_feed_mouse_move(639, 199);
    host_mouse_read(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 199);
    mouse_pointer(&px, &py);
    // The driver position is scaled to screen pixels and rounded down: 639 * 3.5 = 2236.5 gives
    // 2236, and 199 * 4 gives 796.
    EXPECT_EQ(px, 639 * 2240 / 640);
    EXPECT_EQ(py, 199 * 800 / 200);
    host_pixels()[2240 * 800 - 1] = 7; // the screen holds its pixels
    std::vector<uint8_t> screen(2240 * 800);
    host_screen_indices(screen.data());
    EXPECT_EQ(screen.back(), 7);
    // The configured size applies to the 256-colour mode only; this mode stays 640 wide with
    // square pixels.
    host_set_mode(HOST_MODE_VGA16);
    EXPECT_EQ(host_width(), 640);
    host_pixel_shape(&num, &den);
    EXPECT_EQ(num, den);
    host_close();
    config.GraphicsWidth = 4000;
    // Opening still succeeds with a width that cannot be shown. Both dimensions fall back
    // together, although the height of 800 was accepted before.
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA256);
    EXPECT_EQ(host_width(), 320);
    EXPECT_EQ(host_height(), 200);
    host_close();
}

// The window settings: every value they take, and one message for each bad one.
TEST(HostWindowSettings, GoodAndBadValues) {
    struct Case {
        const char* Name;
        const char* Value;
        // 1 means the setting was taken, -1 that the name is known but the value is bad, and 0
        // that the name is not a window setting. With 0 the error text stays empty, so a caller
        // can try the name elsewhere.
        int Result;
        const char* Error;
    };
    const Case cases[] = {
        {"scale", "nearest", 1, ""},
        {"scale", "integer", 1, ""},
        {"scale", "sharp", 1, ""},
        {"scale", "Sharp", -1, "needs nearest, integer or sharp, not 'Sharp'"},
        {"aspect", "4:3", 1, ""},
        {"aspect", "square", 1, ""},
        {"aspect", "16:10", -1, "needs 4:3 or square, not '16:10'"},
        {"vsync", "off", 1, ""},
        {"vsync", "maybe", -1, "needs on or off, not 'maybe'"},
        {"fullscreen", "yes", 1, ""},
        {"window", "1280x960", 1, ""},
        {"window", "auto", 1, ""},
        {"window", "319x200", -1,
         "needs WxH (at least 320x200, at most 16384x16384) or auto, not '319x200'"},
        {"window", "640x", -1,
         "needs WxH (at least 320x200, at most 16384x16384) or auto, not '640x'"},
        {"window", "+640x480", -1,
         "needs WxH (at least 320x200, at most 16384x16384) or auto, not '+640x480'"},
        {"shot-scale", "8", 1, ""},
        {"shot-scale", "0", -1, "needs a whole number from 1 to 8, not '0'"},
        {"shot-scale", "2.5", -1, "needs a whole number from 1 to 8, not '2.5'"},
        {"colour", "red", 0, ""},
    };
    for (const Case& c : cases) {
        HostConfig config;
        std::string error;
        EXPECT_EQ(host_window_setting(c.Name, c.Value, &config, &error), c.Result)
            << c.Name << " = " << c.Value;
        EXPECT_EQ(error, c.Error) << c.Name << " = " << c.Value;
    }
    HostConfig config;
    std::string error;
    // The settings go into one config one after another, each changing its own field.
    ASSERT_EQ(host_window_setting("window", "1280x960", &config, &error), 1);
    EXPECT_EQ(config.WindowWidth, 1280);
    EXPECT_EQ(config.WindowHeight, 960);
    ASSERT_EQ(host_window_setting("scale", "integer", &config, &error), 1);
    EXPECT_EQ(config.Scale, HOST_SCALE_INTEGER);
    ASSERT_EQ(host_window_setting("aspect", "square", &config, &error), 1);
    EXPECT_EQ(config.Aspect, HOST_ASPECT_SQUARE);
    ASSERT_EQ(host_window_setting("vsync", "off", &config, &error), 1);
    EXPECT_FALSE(config.Vsync);

    // The command line: --fullscreen alone, the others with a value.
    const char* args[] = {"prog", "--fullscreen", "--shot-scale", "3", "--frames", "--window"};
    char** argv = const_cast<char**>(args);
    HostConfig line;
    int i = 1;
    EXPECT_EQ(host_window_option(6, argv, &i, &line, &error), 1);
    EXPECT_TRUE(line.FullScreen);
    i = 2;
    EXPECT_EQ(host_window_option(6, argv, &i, &line, &error), 1);
    // An option with a value leaves i on that value, so the caller's usual step to the next
    // argument skips it.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(line.ShotScale, 3);
    i = 4;
    // An option that is not about the window returns 0 and is left to the caller.
    EXPECT_EQ(host_window_option(6, argv, &i, &line, &error), 0);
    i = 5;
    // --window is the last of the six arguments, so there is no value to read and argv must not be
    // read past its end.
    EXPECT_EQ(host_window_option(6, argv, &i, &line, &error), -1);
    EXPECT_EQ(error, "--window needs a value");
}

// ---- files and memory ----------------------------------------------------------------

TEST(FindFile, DosStyleCaseInsensitiveLookup) {
    TempDir dir;
    touch(dir.Path / "palette.pal");
    // These two names are separate files only on a file system that distinguishes case, which this
    // test relies on.
    touch(dir.Path / "Math.Tbl");
    touch(dir.Path / "MATH.TBL");
    fs::create_directories(dir.Path / "Sub");
    touch(dir.Path / "Sub" / "wall.tex");
    std::string base = dir.Path.string() + "/";
    struct Case {
        // When nothing matches, the name comes back unchanged, so the caller can go on to open it
        // and get the ordinary error. MATH.TBL wins over Math.Tbl for math.tbl because 'A' (0x41)
        // sorts before 'a' (0x61).
        std::string Name, Want;
    } cases[] = {
        {base + "PALETTE.PAL", base + "palette.pal"},
        {base + "palette.pal", base + "palette.pal"},
        {base + "math.tbl", base + "MATH.TBL"}, // of several, the first in byte order
        {base + "Math.Tbl", base + "Math.Tbl"}, // the exact name first
        {base + "Sub/WALL.TEX", base + "Sub/wall.tex"},
        {base + "sub/wall.tex", base + "sub/wall.tex"}, // directories are not searched
        {base + "NONE.ZON", base + "NONE.ZON"},
        {base, base},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host_find_file(c.Name.c_str()), c.Want) << c.Name;
    // A bare name is looked up in the current directory.
    fs::path old = fs::current_path();
    fs::current_path(dir.Path);
    EXPECT_EQ(host_find_file("PALETTE.pal"), "palette.pal");
    // The last part of a name may match a directory. This differs from sub/wall.tex above, where
    // Sub is the leading part and is not matched.
    EXPECT_EQ(host_find_file("sub"), "Sub");
    // The current directory belongs to the whole process, so it is restored before TempDir deletes
    // the directory and before other tests run.
    fs::current_path(old);
}

TEST(Memory, BlockIsZeroedAndReplaced) {
    uint8_t* block = static_cast<uint8_t*>(host_memory_block(1 << 20));
    ASSERT_NE(block, nullptr);
    // A step just under 4096 samples every 4 KiB stretch of the 1 MiB block, at a slightly
    // different offset each time, without checking all bytes.
    for (int i = 0; i < (1 << 20); i += 4093) ASSERT_EQ(block[i], 0);
    // Dirties the whole block, so the second request has to clear it even if it returns the same
    // memory.
    std::memset(block, 0xAB, 1 << 20);
    block = static_cast<uint8_t*>(host_memory_block(1 << 20));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < (1 << 20); i += 4093) ASSERT_EQ(block[i], 0);
}
