// The fixed screen layout: decoration, title bar and menu bar.
#pragma once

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
