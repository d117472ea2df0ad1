/*
 * Runs the whole engine without a window and checks what it leaves behind: the text screen, the
 * frame count, the start values and its messages. Scripts given to start() supply the keys, or an
 * idle hook feeds them while a prompt waits. Cases that end the process run in a child, whose
 * memory is lost to the test, so its findings travel back as words on stderr and as the exit code.
 * Hooks and expected values are therefore set before the child starts.
 */
#include <cstdlib>
#include <string>

#include "core/fixed_math.h"
#include "engine_fixture.h"
#include "world/world.h"

namespace {

// The prompt screen: text and attributes of every row.
int32_t ExpectedZoneBytes = 0;

// Compares all 80x25 cells and stops at the first wrong one, naming its place. The figure for
// available memory depends on the zone's size, so ExpectedZoneBytes must be set first.
bool prompt_screen_is_right() {
    std::string available = "Extended memory available: " + available_kilobytes(ExpectedZoneBytes);
    const char* const rows[25] = {
        " Korvane version 0.45",
        "",
        "Extended memory total: 16384K",
        "",
        "Loading zone KORVANE.ZON and allocating memory... OK",
        "Loaded:",
        "       Textures: 0",
        "       Effects:  0",
        "       Points:   0",
        "       Floors:   0",
        "       Walls:    0",
        "       Objects:  0",
        "",
        available.c_str(),
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "Press a key to run demo (ESC to exit) ...",
    };
    for (int row = 0; row < 25; ++row) {
        // Padding to 80 columns makes the rest of each row count too: anything left over there is
        // an error.
        std::string text(80, ' ');
        text.replace(0, std::string(rows[row]).size(), rows[row]);
        for (int column = 0; column < 80; ++column) {
            // A cell is two bytes, the character and then its attribute.
            const uint8_t* cell = TextWindow + (row * 80 + column) * 2;
            uint8_t attribute = 0x07;
            // The blue bar covers columns 0 to 36 and so runs on past the 21 characters of the
            // title; the rest is plain 0x07.
            if (row == 0 && column < 9)
                attribute = 0x1E; // " Korvane " yellow on blue
            else if (row == 0 && column < 37)
                attribute = 0x18; // dark grey on blue
            if (cell[0] != static_cast<uint8_t>(text[column]) || cell[1] != attribute) {
                std::fprintf(stderr, "cell %d,%d: %02X %02X\n", column, row, cell[0], cell[1]);
                return false;
            }
        }
    }
    return host_mode() == HOST_MODE_TEXT;
}

// Stands in for session_idle while the prompt waits: it looks at the screen first, then passes on
// to session_idle, without which no key would ever answer the prompt.
void check_prompt_then_answer() {
    if (!key_handler_installed() && prompt_screen_is_right()) std::fputs("SCREEN OK\n", stderr);
    session_idle();
}

// Registered before engine_main runs, and exit handlers run in reverse order, so any that the
// engine registers have finished by then. The 2000 cells are 80 * 25; only the characters are
// checked, not the colours.
void screen_cleared_at_exit() {
    bool blank = host_mode() == HOST_MODE_TEXT;
    for (int i = 0; i < 2000; ++i) blank = blank && TextWindow[i * 2] == ' ';
    if (blank) std::fputs("CLEARED\n", stderr);
}

} // namespace

// Code 99 would mean that engine_main returned instead of ending the program. The pattern also
// fixes the order: screen first, clearing later.
TEST_F(Engine, EscapeAtThePromptEndsWithCodeZero) {
    start(""); // headless with nothing to draw: Escape answers the prompt
    ExpectedZoneBytes = ZoneBytes;
    host_set_idle_hook(check_prompt_then_answer);
    EXPECT_EXIT(
        {
            std::atexit(screen_cleared_at_exit);
            engine_main();
            std::exit(99);
        },
        testing::ExitedWithCode(0), "SCREEN OK\n(.|\n)*CLEARED\n");
}

TEST_F(Engine, CountsTheFramesOfTheLoop) {
    struct Case {
        const char* Script;
        int32_t Frames;
    };
    const Case cases[] = {
        {"1 quit\n", 1},       // Escape before the first pass: one frame
        {"prompt Space\n", 1}, // nothing to play: Escape before pass 1
        {"5 quit\n", 5},
        {"prompt Enter\n4 down A\n", 5}, // used up at pass 4: Escape before pass 5
        {"2 up Escape\n", 2},            // a release ends the loop as well
        {"3 down Escape\n3 up Escape\n", 3},
        {"2 down Up\n6 up Up\n8 quit\n20 down W\n", 8},
    };
    for (const Case& c : cases) {
        // Each run takes its start-up memory from the heap again, so the heap is set back before
        // every case.
        heap_init();
        start(c.Script);
        engine_main();
        EXPECT_EQ(FrameCount, c.Frames) << c.Script;
        EXPECT_EQ(host_mode(), HOST_MODE_TEXT);
        EXPECT_FALSE(key_handler_installed());
        EXPECT_EQ(trimmed(0), "Total frames: " + std::to_string(c.Frames)) << c.Script;
        EXPECT_EQ(row_text(1), std::string(80, ' '));
        // The message has 18 characters, and 62 blanks fill the row to 80.
        EXPECT_EQ(row_text(2), "See you later ... " + std::string(62, ' '));
        EXPECT_EQ(CursorRow, 3);
        EXPECT_EQ(CursorColumn, 0);
    }
}

TEST_F(Engine, ShotsComeAfterTheirFrameAndTheScriptEndsWithEscape) {
    start("3 shot three.png\n");
    engine_main();
    // The shot is due at pass 3, which uses up the script; Escape then comes before pass 4, and
    // that frame still counts.
    EXPECT_EQ(FrameCount, 4);
    ASSERT_TRUE(std::filesystem::exists("three.png"));
    std::FILE* in = std::fopen("three.png", "rb");
    // 24 bytes reach to the end of the picture's size: width in bytes 16 to 19, height in 20 to
    // 23, high byte first. "PNG" starts at byte 1.
    uint8_t header[24] = {};
    ASSERT_EQ(std::fread(header, 1, 24, in), 24u);
    std::fclose(in);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
    EXPECT_EQ(header[19], 64); // width 320 = 0x140
    EXPECT_EQ(header[18], 1);
    EXPECT_EQ(header[23], 200); // height
}

TEST_F(Engine, StartUpGivesTheStartValues) {
    start("1 quit\n");
    engine_main();
    EXPECT_EQ(ForwardBrake, 0x15555);
    EXPECT_EQ(SideBrake, 0x15555);
    EXPECT_EQ(TurnBrake, 0x15555);
    // 32 / 12 * 65536 is 174762.67; the fraction is cut off, as rounding would give 0x2AAAB.
    EXPECT_EQ(Gravity, 0x2AAAA);
    EXPECT_EQ(QuitFlag, 1);
    // The math table, the four renderer buffers: each a multiple of 16 bytes.
    EXPECT_EQ(HEAP_BYTES - HeapFree, STARTUP_BYTES + ZoneBytes);
}

// The zone file is still missing in the second run, yet the MATH message appears: the math table
// is opened first.
TEST_F(Engine, MissingFilesEndWithTheirMessages) {
    std::filesystem::remove("KORVANE.ZON");
    start("");
    EXPECT_ENDS(engine_main(), 1, "allocating memory\\.\\.\\. Cannot open zone file!\n$");
    std::filesystem::remove("MATH.TBL");
    EXPECT_ENDS(engine_main(), 1, "allocating memory\\.\\.\\. Cannot open MATH file\n$");
}

namespace {
int Waits = 0;
// Called each time the prompt waits for a key. Each key is fed as press and release, the release
// being the code plus 0x80.
void answer_a_then_enter() {
    if (++Waits == 1) {
        host_feed_scan(0x1E);
        host_feed_scan(0x9E); // A: ignored by the prompt
    } else if (Waits == 2) {
        host_feed_scan(0x1C);
        host_feed_scan(0x9C); // Enter: the insertion goes on
    }
}
} // namespace

TEST_F(Engine, CrashPromptGoesOnWithEnterAndEndsWithEscape) {
    start("");
    // The prompt is entered as from a running game, in graphics mode with the key handler in
    // place, so that the return to that mode can be checked.
    set_graphics_mode();
    install_key_handler();
    Waits = 0;
    host_set_idle_hook(answer_a_then_enter);
    testing::internal::CaptureStderr();
    crash_prompt();
    std::string errors = testing::internal::GetCapturedStderr();
    // Exactly two waits: A did not end the prompt, and Enter did.
    EXPECT_EQ(Waits, 2);
    EXPECT_EQ(errors, "Crashing...\nPress ESC to exit or\n ENTER to see what happens.\n");
    EXPECT_EQ(host_mode(), HOST_MODE_VGA256);

    // Headless with the script used up, Escape comes: the report, then code 1.
    host_set_idle_hook(session_idle);
    // An arbitrary count that the closing report must repeat.
    FrameCount = 7;
    EXPECT_ENDS(crash_prompt(), 1,
                "^Crashing\\.\\.\\.\nPress ESC to exit or\n ENTER to see what happens\\.\n"
                "(.|\n)*Total frames: 7\n\nSee you later \\.\\.\\. \n$");
}
