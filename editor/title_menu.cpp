// Fixed decoration, title bar, menu bar and the menu commands.
#include "title_menu.h"

#include "edit_ops.h"
#include "gfx/gfx.h"
#include "history.h"
#include "input.h"
#include "layout.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "widgets.h"
#include "zone_io.h"

#include <cstdio>

// Paints the fixed parts of the screen and turns clicks on the menu bar into commands. Drawing the
// bar records where each item landed and a click is matched against those records, so the bar must
// be drawn before a click is handled. Both steps pick their row from MenuLevel, and a command
// either switches that row or calls the zone, grid and zoom functions.
MenuExtent MenuExtents[5];
int MenuItemCount = 0;

namespace {

const char* const MenuItems[3][5] = {
    {"File", "Options", nullptr, nullptr, nullptr},
    {"<Main>", "Save", "Load", "New", "Exit"},
    {"<Main>", "Grid", "ZoomIn", "ZoomOut", nullptr},
};

// A level outside 0 to 2 counts as the first row, which keeps the index into MenuItems in range.
int menu_level() {
    return MenuLevel >= 0 && MenuLevel <= 2 ? MenuLevel : 0;
}

} // namespace

void editor_init() {
    // The reset and mark_saved come before the drawing because draw_title shows ZoneName and asks
    // zone_changed.
    editor_reset();
    ZoneHasFile = false;
    mark_saved(); // a new zone is what "no file" holds
    draw_screen_frame();
    draw_title();
    draw_map();
    draw_menu_bar();
    select_mode();
}

void draw_screen_frame() {
    gfx_bar(0, 0, 639, 479, LIGHT_GREY);
    draw_bevel(5, 40, 635, 475, STYLE_SUNKEN);
    draw_bevel(PROMPT_BOX.X1, PROMPT_BOX.Y1, PROMPT_BOX.X2, PROMPT_BOX.Y2, STYLE_RAISED);
    draw_bevel(COORDINATE_BOX.X1, COORDINATE_BOX.Y1, COORDINATE_BOX.X2, COORDINATE_BOX.Y2,
               STYLE_RAISED);
}

void draw_title() {
    char text[64];
    // The mark: the zone differs from the file it came from or was last saved to.
    std::snprintf(text, sizeof text, "Zone Editor " ZONEDIT_VERSION " - (%.15s)%s", ZoneName,
                  zone_changed() ? " *" : "");
    gfx_bar(0, 0, 639, 14, DARK_GREY);
    draw_shadow_text(10, 3, text);
    gfx_line(0, 13, 639, 13, BLACK);
    gfx_line(0, 14, 639, 14, WHITE);
}

void draw_menu_bar() {
    gfx_bar(6, 21, 634, 31, LIGHT_GREY);
    draw_bevel(5, 20, 635, 32, STYLE_RAISED);
    int x = 5;
    MenuItemCount = 0;
    for (const char* name : MenuItems[menu_level()]) {
        if (!name) break;
        MenuExtent& e = MenuExtents[MenuItemCount++];
        // With x at 5 and a name 32 pixels wide, the item spans 5 to 45 and the next starts at 53;
        // a click in the gap selects nothing.
        e.Left = x;
        draw_text(x + 4, 22, name);
        int w = gfx_text_width(name);
        e.Right = e.Left + w + 8;
        x += w + 16;
    }
}

void clear_prompt() {
    gfx_bar(PROMPT_BOX.X1 + 1, PROMPT_BOX.Y1 + 1, PROMPT_BOX.X2 - 1, PROMPT_BOX.Y2 - 1, LIGHT_GREY);
}

void menu_click() {
    int item = -1;
    for (int i = 0; i < MenuItemCount; i++)
        if (MenuExtents[i].Left < PointerX && PointerX < MenuExtents[i].Right) item = i;
    if (item < 0) {
        wait_buttons_released();
        return;
    }
    const MenuExtent e = MenuExtents[item];
    draw_bevel(e.Left, 20, e.Right, 32, STYLE_SUNKEN);
    wait_buttons_released();
    draw_bevel(e.Left, 20, e.Right, 32, STYLE_RAISED);

    // Row times ten plus item: Load is item 2 of row 1, so 12. Setting MenuLevel redraws nothing
    // here; draw_menu_bar must run before the next click so that the extents match the new row.
    switch (menu_level() * 10 + item) {
    case 0:
        MenuLevel = 1;
        break;
    case 1:
        MenuLevel = 2;
        break;
    case 10:
    case 20:
        MenuLevel = 0;
        break;
    case 11:
        save_zone();
        // save_zone can change both ZoneName and the saved state, and leaves the title to its
        // caller.
        draw_title();
        break;
    case 12:
        load_zone();
        draw_title();
        break;
    case 13:
        if (confirm_discard()) {
            editor_init();
        } else {
            draw_title();
        }
        break;
    case 14:
        if (confirm_discard())
            QuitRequested = true;
        else
            draw_title();
        break;
    case 21:
        ask_grid_step();
        break;
    case 22:
        zoom_in();
        break;
    case 23:
        zoom_out();
        break;
    default:
        break;
    }
}
