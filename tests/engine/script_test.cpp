/*
 * Checks the parser for input scripts and the key tables it relies on. A script is text with an
 * optional prompt line and events tied to pass numbers; script_parse turns it into a Script or
 * gives one error that names the line, and script_format turns a Script back into text. The key
 * functions map names to scan codes and back, so that written keys can be read again.
 */
#include <gtest/gtest.h>

#include <string>

#include "script.h"

TEST(Script, KeyNamesAndCodes) {
    struct Case {
        const char* Name;
        int Code;
    };
    // Case does not matter, and a name wins over a hex code: 1 is the digit key, 0x02, while 1c is
    // read as hex. Extended keys have bit 0x80 set, as Up is 0x48 + 0x80. The codes 00, 80, 60 and
    // E0 are refused; without that bit they are 0 or 0x60.
    const Case cases[] = {
        {"Escape", 0x01}, {"escape", 0x01}, {"Enter", 0x1C},   {"Space", 0x39},   {"Tab", 0x0F},
        {"Up", 0xC8},     {"Down", 0xD0},   {"Left", 0xCB},    {"Right", 0xCD},   {"LAlt", 0x38},
        {"RAlt", 0xB8},   {"W", 0x11},      {"x", 0x2D},       {"A", 0x1E},       {"D", 0x20},
        {"S", 0x1F},      {"M", 0x32},      {"KpStar", 0x37},  {"KpSlash", 0xB5}, {"Q", 0x10},
        {"1", 0x02},      {"0", 0x0B},      {"C8", 0xC8},      {"48", 0x48},      {"1c", 0x1C},
        {"Foo", -1},      {"", -1},         {"00", -1},        {"80", -1},        {"E0", -1},
        {"60", -1},       {"C8C8", -1},     {"G1", -1},        {"F1", 0x3B},      {"f12", 0x58},
        {"LShift", 0x2A}, {"kp8", 0x48},    {"KpEnter", 0x9C}, {"PageUp", 0xC9},  {"RCtrl", 0x9D},
    };
    for (const Case& c : cases) EXPECT_EQ(key_code_of(c.Name), c.Code) << c.Name;
    EXPECT_EQ(key_name_of(0xC8), "Up");
    EXPECT_EQ(key_name_of(0x4B), "4B");
    // Recordings keep to the first names; the others are for reading and for showing.
    EXPECT_EQ(key_name_of(0x3B), "3B");
    EXPECT_EQ(key_display_name(0x3B), "F1");
    EXPECT_EQ(key_display_name(0xC8), "Up");
    EXPECT_EQ(key_display_name(0x59), "59");
    // Scan code in the high byte, character in the low one: Space is 0x39 and 0x20. An extended
    // key has E0 for its character and loses bit 0x80, so 0xC8 gives 0x48E0.
    EXPECT_EQ(key_bios_entry(0x39), 0x3920);
    EXPECT_EQ(key_bios_entry(0x01), 0x011B);
    EXPECT_EQ(key_bios_entry(0xC8), 0x48E0);
}

TEST(Script, ParsesEventsInPassOrder) {
    const char* text = "# a walk\n"
                       "prompt Enter\n"
                       "3 shot three.png   # after the frame\n"
                       "3 down Up\n"
                       "1 down LAlt\r\n"
                       "  5 mouse -40 12 1\n"
                       "5 mouse 3 4\n"
                       "\n"
                       "7 up C8\n"
                       "9 quit\n";
    Script script;
    std::string error;
    ASSERT_TRUE(script_parse(text, "walk.txt", &script, &error)) << error;
    EXPECT_EQ(script.PromptKeys, std::vector<uint8_t>{0x1C});
    ASSERT_EQ(script.Events.size(), 7u);
    // Events come out sorted by pass: this one stands third in the text.
    EXPECT_EQ(script.Events[0].Pass, 1);
    EXPECT_EQ(script.Events[0].Kind, SCRIPT_DOWN);
    EXPECT_EQ(script.Events[0].Key, 0x38);
    EXPECT_EQ(script.Events[1].Kind, SCRIPT_DOWN); // the shot of pass 3 after its input
    EXPECT_EQ(script.Events[2].Kind, SCRIPT_SHOT);
    EXPECT_EQ(script.Events[2].File, "three.png");
    EXPECT_EQ(script.Events[3].DX, -40);
    EXPECT_EQ(script.Events[3].DY, 12);
    EXPECT_EQ(script.Events[3].Buttons, 1);
    // Buttons left out count as none held.
    EXPECT_EQ(script.Events[4].Buttons, 0);
    EXPECT_EQ(script.Events[5].Kind, SCRIPT_UP);
    EXPECT_EQ(script.Events[5].Key, 0xC8);
    EXPECT_EQ(script.Events[6].Kind, SCRIPT_QUIT);

    // What script_format writes reads back as the same script.
    Script again;
    // The formatted texts are compared and not the structs; the parse also shows that the written
    // form is valid input.
    ASSERT_TRUE(script_parse(script_format(script), "again", &again, &error)) << error;
    EXPECT_EQ(script_format(again), script_format(script));
}

TEST(Script, RejectsBadLinesWithTheirNumber) {
    struct Case {
        const char* Text;
        const char* Error;
    };
    // Blank lines count, so the 4 on the third line is reported as s:3. A word too many is refused
    // just as one too few is.
    const Case cases[] = {
        {"prompt\n", "s:1: expected: prompt KEY..."},
        {"prompt F1 Nope\n", "s:1: unknown key 'Nope'"},
        {"prompt Nope\n", "s:1: unknown key 'Nope'"},
        {"prompt A\nprompt B\n", "s:2: a second prompt line"},
        {"0 down A\n", "s:1: expected a pass number from 1 or 'prompt', found '0'"},
        {"-3 quit\n", "s:1: expected a pass number from 1 or 'prompt', found '-3'"},
        {"99999999999 quit\n",
         "s:1: expected a pass number from 1 or 'prompt', found '99999999999'"},
        {"\n\n4\n", "s:3: expected an event after the pass number"},
        {"4 jump\n", "s:1: unknown event 'jump'"},
        {"4 down\n", "s:1: expected: PASS down KEY"},
        {"4 up Up Down\n", "s:1: expected: PASS up KEY"},
        {"4 mouse 1\n", "s:1: expected: PASS mouse DX DY [BUTTONS]"},
        {"4 mouse 1 x\n", "s:1: mouse motion must be whole numbers from -32768 to 32767"},
        {"4 mouse 40000 0\n", "s:1: mouse motion must be whole numbers from -32768 to 32767"},
        {"4 mouse 1 1 8\n", "s:1: mouse buttons must be a number from 0 to 7"},
        {"4 shot\n", "s:1: expected: PASS shot FILE.png"},
        {"4 quit now\n", "s:1: expected: PASS quit"},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(script_parse(c.Text, "s", &script, &error)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
    }
    Script script;
    std::string error;
    // A file that cannot be opened has no line to name, so this error has no number.
    EXPECT_FALSE(script_load("no/such/script.txt", &script, &error));
    EXPECT_EQ(error, "cannot open script no/such/script.txt");
}
