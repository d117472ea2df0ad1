// The engine's top level: start-up, the frame loop and the exit report.
#include "engine.h"

#include <string>

#include "bindings.h"
#include "core/ending.h"
#include "core/fixed_math.h"
#include "core/screen.h"
#include "live_reload.h"
#include "platform/platform.h"
#include "render/render.h"
#include "session.h"
#include "smooth.h"
#include "world/collision.h"
#include "world/control.h"
#include "world/world.h"

EngineSetup Setup;

namespace {
constexpr int32_t KEY_F1 = 0x3B;
} // namespace

namespace {

// MATH.TBL from the current directory, else from the data directory when there is one.
std::string math_table_file() {
    const char* name = "MATH.TBL";
    if (Setup.DataDirectory == nullptr) return name;
    int32_t handle = file_open(name, 0);
    if (handle > 0) {
        file_close(handle);
        return name;
    }
    return std::string(Setup.DataDirectory) + "/" + name;
}

// The start of the setup instead of the zone's. The floor is the one the wall pass would
// find there at heading 0; the player is then as loaded from a zone with that start
// (no floor known yet, every speed 0), but for the heading.
bool place_player_at_start() {
    Player& p = ThePlayer;
    const Player loaded = p;
    p.X = int_to_fixed(Setup.StartX);
    p.Y = int_to_fixed(Setup.StartY);
    p.MoveSin = 0;
    p.MoveCos = FIXED_ONE;
    transform_points();
    Floor* floor = floor_under_player();
    p = loaded;
    if (floor == nullptr) return false;
    p.X = int_to_fixed(Setup.StartX);
    p.Y = int_to_fixed(Setup.StartY);
    p.Height = fixed_add(floor->Height, loaded.Height);
    p.Heading = Setup.StartAngle;
    return true;
}

} // namespace

void engine_main() {
    engine_startup();
    FrameCount = 0;
    uint32_t pass = 0;
    while (QuitFlag == 0) {
        pass = pass == INT32_MAX ? 1 : pass + 1;
        session_before_pass(static_cast<int32_t>(pass));
        if (Setup.Watch) live_reload_between_steps();
        player_control();
        render_step();
        if (Setup.Smooth > 1) {
            // The pictures between the last step and this one come before this one's frame.
            if (pass > 1) {
                for (int32_t k = 1; k < Setup.Smooth; ++k) {
                    smooth_draw(k, Setup.Smooth);
                    session_after_picture(static_cast<int32_t>(pass), k);
                }
            }
            smooth_keep_step();
        }
        present_frame(Pix);
        session_after_frame(static_cast<int32_t>(pass));
    }
    exit_report();
}

void engine_startup() {
    text_clear();
    text_set_colour(14, 1);
    text_print(" Korvane ");
    text_set_colour(8, 1);
    text_print("version ");
    text_print(KORVANE_VERSION);
    if (Setup.InstalledDemo) text_print(", the installed demo");
    text_print("                ");

    text_set_cursor(0, 2);
    text_set_colour(7, 0);
    text_print("Extended memory total: ");
    text_print_number(HeapFree >> 10);
    text_print("K");
    text_print("\n\nLoading zone ");
    text_print(Setup.ZoneFile);
    text_print(" and allocating memory... ");

    if (Setup.NoZoneIn != nullptr) {
        text_print("There is no KORVANE.ZON in ");
        text_print(Setup.NoZoneIn);
        text_print(": run korvane where a zone is, or name one with --zone FILE (make demo "
                   "builds the demo and runs it)\n");
        sys_exit(1);
    }
    if (load_math_table(math_table_file().c_str()) != 0) sys_exit(1);
    // With live reload the world comes last in the heap, so that a reload can give its
    // part back.
    if (Setup.Watch) {
        render_allocate_buffers();
        live_reload_begin();
    }
    if (read_zone_file(Setup.ZoneFile) != 0) sys_exit(1);
    if (Setup.StartGiven && !place_player_at_start()) {
        text_print("No floor under the start point!\n");
        sys_exit(1);
    }
    if (!Setup.Watch) render_allocate_buffers();
    render_setup_records();

    ForwardBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    SideBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    TurnBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    Gravity = fixed_div(int_to_fixed(32), int_to_fixed(12));

    text_print("OK");
    text_print("\nLoaded:");
    text_print("\n       Textures: ");
    text_print_number(TextureCount);
    text_print("\n       Effects:  ");
    text_print_number(EffectCount);
    text_print("\n       Points:   ");
    text_print_number(PointCount);
    text_print("\n       Floors:   ");
    text_print_number(FloorCount);
    text_print("\n       Walls:    ");
    text_print_number(WallCount);
    text_print("\n       Objects:  ");
    text_print_number(ObjectCount);
    text_print("\n\nExtended memory available: ");
    text_print_number(HeapFree >> 10);
    text_print("K");
    if (Setup.Smooth > 1) smooth_allocate();
    if (Setup.Watch) live_reload_loaded();

    setup_mouse();
    if (!Setup.MouseSteering) MouseSteering = 0;
    MouseTurnProportional = Setup.MouseTurnProportional ? 1 : 0;
    MouseTurnRest = 0;

    text_set_cursor(0, 22);
    text_set_colour(7, 0);
    text_print("\n\nPress a key to run demo (ESC to exit) ...");
    int32_t key = key_wait();
    session_prompt_answered(key);
    while (key == KEY_F1) { // the keys screen, then the prompt again
        session_prompt_answered(show_key_help());
        text_set_cursor(0, 22);
        text_print("\n\nPress a key to run demo (ESC to exit) ...");
        key = key_wait();
        session_prompt_answered(key);
    }
    if (key == 1) {
        text_clear();
        sys_exit(0);
    }
    QuitFlag = 0;
    set_graphics_mode();
    // The zone's palette file fills the palette block; without one the mode's standard
    // palette stays.
    if (PaletteBlock != nullptr) palette_upload(PaletteBlock);
    install_key_handler();
    KeyState[1] = 0xFF; // player_control ends the loop once Escape's entry changes
}

void render_frame() {
    render_step();
    present_frame(Pix);
}

void render_step() {
    animate_world();
    for (int16_t pass = 1;; ++pass) {
        transform_points();
        if (wall_pass(pass) == 0 || pass >= WALL_PASSES) break;
    }
    object_pass();
    FrameCount = static_cast<int32_t>(static_cast<uint32_t>(FrameCount) + 1u);
    const int16_t columns = static_cast<int16_t>(Screen.Width);
    for (int16_t column = 0; column < columns; ++column) first_column_pass(column);
    hand_over();
    for (int16_t column = 0; column < columns; ++column) second_column_pass(column);
}
