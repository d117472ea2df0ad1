// Start-up and the main loop: wait for a click or a key, then hand it on.
#include "main_loop.h"

#include "backups.h"
#include "check_view.h"
#include "edit_ops.h"
#include "gfx/gfx.h"
#include "history.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "picking.h"
#include "platform.h"
#include "prompt.h"
#include "script.h"
#include "test_play.h"
#include "title_menu.h"
#include "zone_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void step_back() {
    if (Current > 0) Current--;
    draw_panel();
    // The map is redrawn only in these two modes because they are the ones where draw_map
    // highlights the Current record.
    if (Mode == MODE_WALLS || Mode == MODE_OBJECTS) draw_map();
}

void step_forward() {
    // Current is -1 when nothing is selected, and stepping forward does not start a selection.
    if (Current != -1 && Current < ListCount - 1) Current++;
    draw_panel();
    if (Mode == MODE_WALLS || Mode == MODE_OBJECTS) draw_map();
}

const char* const Usage =
    "usage: zonedit [--headless] [--script FILE] [--help] [--version] [--field-names on|off] "
    "[FILE.ZON]";

// The zone as a step of the history put it back: its mode, its current record, the map.
void show_restored() {
    const int16_t current = Current;
    select_mode();
    if (Current != -1) {
        Current = current;
        draw_panel();
    }
    draw_map();
    draw_title();
}

void undo() {
    if (history_undo())
        show_restored();
    else
        show_message("Nothing to undo");
}

void redo() {
    if (history_redo())
        show_restored();
    else
        show_message("Nothing to redo");
}

// Exit, Alt+X and closing the window: with unsaved changes the user is asked first.
void request_quit() {
    if (confirm_discard())
        QuitRequested = true;
    else
        draw_title();
}

} // namespace

void dispatch_key(int key, int scan) {
    if (key == 0) {
        switch (scan) {
        case SCAN_ALT_X:
            request_quit();
            break;
        case SCAN_UP:
        case SCAN_LEFT:
            step_back();
            break;
        case SCAN_DOWN:
        case SCAN_RIGHT:
            step_forward();
            break;
        case SCAN_INSERT:
            insert_record();
            break;
        case SCAN_F8:
            check_next();
            break;
        case SCAN_F9:
            test_play();
            break;
        case SCAN_DELETE:
            delete_record();
            break;
        default:
            break;
        }
        return;
    }
    int c = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    switch (c) {
    case CTRL_Z: // Ctrl+Shift+Z redoes, as Ctrl+Y does
        if (platform_shift_held())
            redo();
        else
            undo();
        break;
    case CTRL_Y:
        redo();
        break;
    case 8:
        delete_record();
        break;
    case 27: // leaves the findings of F8
        check_leave();
        break;
    case 13:
        insert_record();
        break;
    case ' ':
        panel_click();
        break;
    case 'C':
        ViewX = ViewY = 4096;
        draw_map();
        break;
    case 'E':
        ask_grid_step();
        break;
    case 'G':
        ShowGrid = !ShowGrid;
        draw_map();
        break;
    case 'L':
        load_zone();
        draw_title();
        break;
    case 'S':
        save_zone();
        draw_title();
        break;
    case 'X':
        zoom_out();
        break;
    case 'Z':
        zoom_in();
        break;
    default:
        if (c >= '1' && c <= '9') {
            Mode = int16_t(c - '1');
            select_mode();
            draw_map();
        }
        break;
    }
}

void dispatch_click() {
    // The mask is copied before any handler runs because each read_pointer call overwrites
    // PointerButtons.
    int buttons = PointerButtons;
    switch (region_at(PointerX, PointerY)) {
    case REGION_MENU_BAR:
        menu_click();
        draw_menu_bar();
        break;
    case REGION_MAP_VIEW:
        map_click(buttons);
        break;
    case REGION_MODE_BOX:
        mode_click();
        break;
    case REGION_PANEL:
        // A press that includes the left button acts on the panel; right or middle alone deletes
        // the record.
        if (buttons & BUTTON_LEFT)
            panel_click();
        else
            delete_record();
        break;
    case REGION_PREV_NEXT_BAR:
        prev_next_click();
        draw_map();
        break;
    default:
        break;
    }
    // Waiting for release makes one press count once. Otherwise the next pass would find the
    // button still down and dispatch it again.
    wait_buttons_released();
}

// After every input: a change of the zone is a step of the history, the title shows
// whether the zone differs from its file, and the recovery copy follows.
static void after_input() {
    if (history_record()) recovery_update();
    static bool shown_changed = false;
    if (zone_changed() != shown_changed) {
        shown_changed = zone_changed();
        draw_title();
    }
}

void main_loop_pass() {
    show_pointer();
    for (;;) {
        int buttons = read_pointer();
        const bool on_map = strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY);
        if (on_map) track_cursor();
        if (const int notches = platform_mouse_wheel(); notches != 0 && on_map) {
            hide_pointer();
            zoom_at_pointer(notches);
            track_cursor();
            show_pointer();
            continue;
        }
        if (buttons != 0 || key_waiting()) break;
        test_play_open(); // an engine that has ended says why, when it failed
        if (window_closed()) {
            hide_pointer();
            // The close is taken: the question it asks waits for its answer (a question
            // that sees the window closed gives up at once, as Escape does).
            platform_clear_quit();
            request_quit();
            if (!QuitRequested) platform_clear_quit();
            return;
        }
        wait_for_input();
    }
    hide_pointer();
    clear_message();
    if (PointerButtons != 0) {
        dispatch_click();
        after_input();
        return;
    }
    int key = read_key();
    int scan = key == 0 ? read_key() : 0;
    dispatch_key(key, scan);
    discard_keys();
    after_input();
}

// zonedit FILE.ZON: the editor moves into the zone's directory (its textures and palette
// are looked up there, as for a zone loaded from the current one) and loads it.
static bool open_at_start(const char* path) {
    std::string file = path, dir;
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) {
        dir = file.substr(0, slash + 1);
        file = file.substr(slash + 1);
    }
    if (file.empty() || file.size() >= NAME_SIZE) {
        std::fprintf(stderr, "zonedit: %s: a zone's file name has at most %d characters\n", path,
                     NAME_SIZE - 1);
        return false;
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "zonedit: %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    std::string why;
    if (!read_zone_file(file.c_str(), &why)) {
        std::fprintf(stderr, "zonedit: %s\n", why.c_str());
        return false;
    }
    set_name(ZoneName, file.c_str());
    ZoneHasFile = true;
    mark_saved();
    select_mode();
    draw_map();
    draw_title();
    return true;
}

void run_main_loop() {
    while (!QuitRequested) main_loop_pass();
    test_play_end();
    recovery_remove();
}

int run_editor(int argc, char** argv) {
    bool headless = false;
    const char* script = nullptr;
    const char* zone_file = nullptr;
    bool write_config = false, force = false, no_config = false;
    int field_names = -1; // -1: as the setting says in the window, off headless and scripted
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        std::string window_error;
        int window_option = platform_window_option(argc, argv, &i, &window_error);
        if (window_option < 0) {
            std::fprintf(stderr, "zonedit: %s; %s\n", window_error.c_str(), Usage);
            return 1;
        }
        if (window_option > 0) continue;
        if (!std::strcmp(a, "--headless")) {
            headless = true;
        } else if (!std::strcmp(a, "--script")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zonedit: --script needs a file name; %s\n", Usage);
                return 1;
            }
            script = argv[++i];
        } else if (!std::strcmp(a, "--field-names")) {
            field_names = i + 1 < argc ? platform_switch_value(argv[i + 1]) : -1;
            if (field_names < 0) {
                std::fprintf(stderr, "zonedit: --field-names needs on or off; %s\n", Usage);
                return 1;
            }
            i++;
        } else if (!std::strcmp(a, "--help")) {
            std::printf("%s\n"
                        "The zone editor: places points, walls, objects and the player start,\n"
                        "edits textures, floors and effects, and saves and loads zone files.\n"
                        "  --headless     run without a window (for scripts and tests)\n"
                        "  --script FILE  take mouse and keyboard input from FILE\n"
                        "  --field-names on|off\n"
                        "                 show beside a reference's number what it refers to\n"
                        "                 (the window's default; headless and scripted: off)\n"
                        "  --help         show this text\n"
                        "  --version      show the version\n"
                        "  --no-config    read no zonedit.cfg\n"
                        "  --write-config write ~/.config/korvane/zonedit.cfg with every\n"
                        "                 setting at its default (--force: over one there)\n"
                        "  FILE.ZON       open that zone at start, as Load does (the editor\n"
                        "                 works in the zone's directory)\n"
                        "The window:\n%s",
                        Usage, platform_window_help().c_str());
            return 0;
        } else if (!std::strcmp(a, "--write-config")) {
            write_config = true;
        } else if (!std::strcmp(a, "--force")) {
            force = true;
        } else if (!std::strcmp(a, "--no-config")) {
            no_config = true;
        } else if (!std::strcmp(a, "--version")) {
            std::printf("zonedit " ZONEDIT_VERSION "\n");
            return 0;
        } else if (a[0] != '-' && !zone_file) {
            zone_file = a;
        } else {
            std::fprintf(stderr, "zonedit: unknown argument '%s'; %s\n", a, Usage);
            return 1;
        }
    }

    if (force && !write_config) {
        std::fprintf(stderr, "zonedit: --force goes with --write-config; %s\n", Usage);
        return 1;
    }
    if (write_config) {
        std::string path, error;
        if (!platform_write_settings(force, &path, &error)) {
            std::fprintf(stderr, "zonedit: %s\n", error.c_str());
            return 1;
        }
        std::printf("Wrote %s\n", path.c_str());
        return 0;
    }
    if (std::string error; !platform_load_settings(!no_config, &error)) {
        std::fprintf(stderr, "zonedit: %s\n", error.c_str());
        return 1;
    }

    if (script) {
        std::string error;
        if (!load_script(script, &error)) {
            std::fprintf(stderr, "zonedit: %s: %s\n", script, error.c_str());
            return 1;
        }
    }

    // The names beside the numbers: the window's look; results compared (headless runs and
    // scripts) keep the panels as they always were unless asked.
    ShowNames =
        field_names >= 0 ? field_names == 1 : !headless && !script && platform_field_names();

    if (!platform_open(headless)) return 1; // the machine has said why, in one line
    gfx_attach(platform_pixels());
    // Headless without a script nothing can ever happen: an empty script ends the run.
    if (script || headless) {
        if (script_declares_no_mouse()) platform_mouse_set_present(false);
        install_script();
    }

    int buttons = 0;
    if (!reset_mouse(&buttons)) {
        platform_close();
        return 1;
    }
    editor_init();
    if (zone_file && !open_at_start(zone_file)) {
        platform_close();
        return 1;
    }
    history_reset();
    if (recovery_offer()) {
        // The restored zone is shown at once, as after a load.
        select_mode();
        draw_map();
    }
    if (zone_changed()) draw_title();
    run_main_loop();
    platform_close();
    return script_exit_code();
}
