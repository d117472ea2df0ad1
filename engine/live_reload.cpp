// Live reload: the watch, the reading into the heap above the world, the move down to
// the world's place, the player put back, and the refusal shown over the picture.
//
// The heap holds, in this order, the math table, the renderer's buffers and then the
// world (with what smooth motion keeps of it), so the world is the last thing in it. A
// reload reads the new zone above the old world, which stays whole until the new one is
// complete; then the new one moves down to where the old one began and every address in
// it moves by the same distance. The heap's use after a reload is that of a start with
// the new zone. Refused, the new part is given back and the old world goes on as it was.
#include "live_reload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/screen.h"
#include "engine.h"
#include "host/host.h"
#include "platform/file_watch.h"
#include "platform/platform.h"
#include "render/render.h"
#include "smooth.h"
#include "world/collision.h"
#include "world/control.h"
#include "world/world_swap.h"
#include "world/zone_reader.h"

namespace {

HeapMark WorldMark{};
bool Started = false;
int32_t Reloads = 0;
int32_t Refusals = 0;

// The refusal on the screen: its lines and the steps it has left. The box stands 4
// pixels (of 320 x 200) in from the top left corner with 4 pixels around the text, and
// keeps 4 pixels from the right edge: the lines hold as many 8-pixel characters as the
// screen's columns at 1x leave room for (38 at 320, 68 at 560), broken between words.
// Eighteen lines of 10 pixels would fit in the 200 rows; 16 are kept, more than a refusal
// needs (a zone name of 255 characters and the 128 bytes of the reader's message take 15 at
// most at 320).
constexpr int32_t MESSAGE_LEFT = 4, MESSAGE_TOP = 4, MESSAGE_PADDING = 4;
constexpr int32_t MESSAGE_LINES = 16;
constexpr int32_t MESSAGE_COLUMNS_MAX = (560 - 2 * MESSAGE_LEFT - 2 * MESSAGE_PADDING) / 8;
char MessageLines[MESSAGE_LINES][MESSAGE_COLUMNS_MAX + 1];
int32_t MessageLineCount = 0;
char MessageText[ZONE_REFUSAL_BYTES + 64] = "";
int32_t MessageSteps = 0;
uint8_t TextColour = 15, BoxColour = 0;

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The colours of the message in the world's palette: its brightest and darkest entries.
void choose_colours() {
    TextColour = 15;
    BoxColour = 0;
    if (PaletteBlock == nullptr) return;
    int brightest = -1, darkest = 1000;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* rgb = PaletteBlock + 3 * i;
        int sum = (rgb[0] & 63) + (rgb[1] & 63) + (rgb[2] & 63);
        if (sum > brightest) brightest = sum, TextColour = static_cast<uint8_t>(i);
        if (sum < darkest) darkest = sum, BoxColour = static_cast<uint8_t>(i);
    }
}

// The characters a line of the box holds on this screen.
size_t message_columns() {
    const int32_t columns = (Screen.BaseWidth - 2 * MESSAGE_LEFT - 2 * MESSAGE_PADDING) / 8;
    return static_cast<size_t>(std::clamp(columns, 1, MESSAGE_COLUMNS_MAX));
}

void add_line(const std::string& line) {
    if (MessageLineCount >= MESSAGE_LINES) return;
    std::snprintf(MessageLines[MessageLineCount++], MESSAGE_COLUMNS_MAX + 1, "%s", line.c_str());
}

// One line of the reader's message as lines of the box: broken at the spaces, and a
// word longer than a line (a long file name) begun on the line it follows and broken
// wherever a line ends.
void add_wrapped(const std::string& text) {
    const size_t columns = message_columns();
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end;
        if (!line.empty() && line.size() + 1 + word.size() <= columns) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty() && word.size() > columns && line.size() + 1 < columns) {
            const size_t room = columns - line.size() - 1; // the long word begins here
            line += ' ' + word.substr(0, room);
            word.erase(0, room);
        }
        if (!line.empty()) add_line(line);
        while (word.size() > columns) {
            add_line(word.substr(0, columns));
            word.erase(0, columns);
        }
        line = word;
    }
    if (!line.empty()) add_line(line);
}

// The reader's message ("\nCannot open TEX file\nNAME", "Bad zone file format!\n") as
// lines on the screen and as one line for standard error.
void show_refusal(const char* refusal) {
    MessageLineCount = 0;
    add_wrapped(std::string("Not reloaded: ") + base_name(Setup.ZoneFile));
    std::string one_line;
    std::string line;
    for (const char* c = refusal;; ++c) {
        if (*c == '\n' || *c == 0) {
            if (!line.empty()) {
                add_wrapped(line);
                one_line += (one_line.empty() ? "" : " ") + line;
            }
            line.clear();
            if (*c == 0) break;
        } else if (static_cast<unsigned char>(*c) >= ' ') {
            line += *c;
        }
    }
    std::snprintf(MessageText, sizeof MessageText, "%s", one_line.c_str());
    MessageSteps = RELOAD_MESSAGE_STEPS;
    std::fflush(stdout);
    std::fprintf(stderr, "korvane: %s not reloaded: %s\n", Setup.ZoneFile, one_line.c_str());
    std::fflush(stderr);
}

void draw_message(uint8_t* screen) {
    if (MessageSteps <= 0 || MessageLineCount == 0) return;
    size_t widest = 0;
    for (int32_t i = 0; i < MessageLineCount; ++i)
        widest = std::max(widest, std::strlen(MessageLines[i]));
    // In pixels of 320 x 200: at N each is N x N of the screen's.
    const int n = Screen.Scale, stride = Screen.Width;
    const int left = MESSAGE_LEFT, top = MESSAGE_TOP;
    const int right = left + 2 * MESSAGE_PADDING + 8 * static_cast<int>(widest),
              bottom = top + MESSAGE_PADDING + 2 + 10 * MessageLineCount;
    for (int y = top * n; y < bottom * n; ++y)
        std::memset(screen + y * stride + left * n, BoxColour,
                    static_cast<size_t>((right - left) * n));
    for (int32_t i = 0; i < MessageLineCount; ++i) {
        const int y0 = top + MESSAGE_PADDING + 10 * i;
        for (size_t k = 0; MessageLines[i][k] != 0; ++k) {
            const uint8_t* glyph = host_font_glyph(static_cast<uint8_t>(MessageLines[i][k]));
            const int x0 = left + MESSAGE_PADDING + 8 * static_cast<int>(k);
            for (int r = 0; r < 8 * n; ++r)
                for (int c = 0; c < 8 * n; ++c)
                    if (glyph[r / n] & (0x80 >> (c / n)))
                        screen[(y0 * n + r) * stride + x0 * n + c] = TextColour;
        }
    }
}

// The paths a zone's file name is opened from: beside the zone first, then here.
void watch_data_name(const char* name) {
    const char* directory = zone_directory();
    if (directory[0] != 0 && name[0] != '/') {
        std::string path = directory;
        if (path.back() != '/') path += '/';
        watch_file((path + name).c_str());
    }
    watch_file(name);
}

// The files of the read that just ended, with those already watched when `keep`.
void watch_read_files(bool keep) {
    std::vector<std::string> kept;
    if (keep)
        for (int32_t i = 0; i < watch_file_count(); ++i) kept.push_back(watch_file_path(i));
    watch_set_begin();
    watch_file(Setup.ZoneFile);
    for (const std::string& path : kept) watch_file(path.c_str());
    for (int32_t i = 0; i < zone_data_name_count(); ++i) watch_data_name(zone_data_name(i));
    watch_set_end();
}

} // namespace

void seat_player(const Player& before, Fixed eye_above_floor) {
    Player& p = ThePlayer;
    p = before;
    p.FloorBelow = nullptr;
    p.CeilingAbove = nullptr;
    transform_points();
    CollisionPass pass;
    collision_begin(&pass, false);
    for (int32_t i = 0; i < WallCount; ++i) collide_wall(&pass, &Walls[i], 0, 0);
    collision_end(&pass);
    if (p.FloorBelow != nullptr) p.Height = fixed_add(p.FloorBelow->Height, eye_above_floor);
}

void live_reload_begin() {
    WorldMark = heap_mark();
    Started = true;
    Reloads = 0;
    Refusals = 0;
    MessageSteps = 0;
    watch_open(false);
    watch_directory_of(Setup.ZoneFile);
    watch_directory_of("KORVANE.ZON"); // the current directory, where data is looked for too
}

void live_reload_loaded() {
    watch_read_files(false);
    choose_colours();
    PresentOverlay = draw_message;
}

bool live_reload_now() {
    if (!Started) return false;
    const WorldArrays old = world_arrays();
    const Player before = ThePlayer;
    const Fixed eye = before.FloorBelow != nullptr
                          ? fixed_sub(before.Height, before.FloorBelow->Height)
                          : EYE_ABOVE_FLOOR;
    const HeapMark above = heap_mark();

    watch_read_begins();
    world_set_arrays({});
    ZoneRefuses = true;
    bool refused = read_zone_file(Setup.ZoneFile) != 0;
    // What smooth motion keeps of the world comes after it; it must fit once the new
    // world has moved down.
    if (!refused && Setup.Smooth > 1 &&
        smooth_bytes() > HeapFree + static_cast<int32_t>(above.Next - WorldMark.Next))
        refused = !zone_fail("Cannot allocate memory for smooth motion!\n");
    ZoneRefuses = false;

    if (refused) {
        heap_reset(above);
        world_set_arrays(old);
        ThePlayer = before;
        watch_read_files(true);
        ++Refusals;
        show_refusal(zone_refusal());
        return false;
    }

    heap_move_down(above, WorldMark);
    world_move_addresses(WorldMark.Next - above.Next);
    seat_player(before, eye);
    render_setup_records();
    if (Setup.Smooth > 1) smooth_allocate();
    if (VideoMode == 0x13 && PaletteBlock != nullptr) palette_upload(PaletteBlock);
    watch_read_files(false);
    choose_colours();
    MessageSteps = 0;
    ++Reloads;
    return true;
}

void live_reload_between_steps() {
    if (!Started) return;
    if (MessageSteps > 0) --MessageSteps;
    if (watch_changed()) live_reload_now();
}

const char* live_reload_message() {
    return MessageText;
}

int32_t live_reload_message_steps() {
    return MessageSteps;
}

int32_t live_reload_count() {
    return Reloads;
}

int32_t live_reload_refusals() {
    return Refusals;
}
