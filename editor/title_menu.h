// The screen around the map and the panels: the fixed decoration, the title bar, the menu
// bar with its commands and the prompt box; and drawing the whole screen afresh.
#pragma once

// editor_reset, then draws the whole screen. Start-up and File/New.
void editor_init();

void draw_screen_frame();
void draw_title();
void draw_menu_bar();
void menu_click();
void clear_prompt(); // fills the prompt box grey again

// Horizontal extents of the shown menu items, recorded by draw_menu_bar.
struct MenuExtent {
    int Left, Right;
};
extern MenuExtent MenuExtents[5];
extern int MenuItemCount;
