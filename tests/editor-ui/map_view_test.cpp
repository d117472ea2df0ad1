// Map view: world<->screen, view limits, snapping, marks, grid, zoom and the grid prompt.
#include "fixture.h"

#include "input.h"
#include "map_view.h"
#include "model.h"

// Checks how world positions become map pixels and mouse positions become world positions, then
// what the map draws from them. Tests write the shared view and model variables directly (centre,
// zoom, grid step, mode, current record) and call the map functions, which read them. A mouse
// position goes through point_to, which leaves the snapped cursor that re-centring and point
// lookup work with. World Y grows upwards while screen rows grow downwards, so a larger Y is a
// smaller row.
class MapView : public EditorTest {
  protected:
    // The order matters: the fed position has to be read before the cursor can be tracked from it.
    void point_to(int x, int y) {
        host_feed_mouse_move(x, y);
        read_pointer();
        track_cursor();
    }
    // Screen pixel of a world position.
    static int sx(int wx) { return MAP_LEFT + world_to_screen_x(wx); }
    static int sy(int wy) { return MAP_TOP + world_to_screen_y(wy); }
};

TEST_F(MapView, StartUpViewSpans896To7296) {
    // At 16 units per pixel, column 11 is 199 pixels left of the centre. The two directions are
    // offset by one: the mouse at column 210 reads as 4096, while a mark at 4096 is drawn in
    // column 211.
    EXPECT_EQ(screen_to_world_x(11), 4096 - 199 * 16);
    EXPECT_EQ(world_to_screen_x(896), 0);
    EXPECT_EQ(world_to_screen_x(7296), 400);
    EXPECT_EQ(world_to_screen_y(7296), 0);
    EXPECT_EQ(world_to_screen_y(896), 400);
    EXPECT_EQ(sx(4096), 211);
    EXPECT_EQ(sy(4096), 246);
    EXPECT_EQ(world_to_screen_x(4096 - 15), 200); // truncation toward zero
    EXPECT_EQ(world_to_screen_x(4096 - 16), 199);
}

TEST_F(MapView, CursorBoxAndSnapping) {
    point_to(210, 245);
    EXPECT_EQ(CursorX, 4096);
    EXPECT_EQ(CursorY, 4096);
    EXPECT_TRUE(text_at(18, 457, "X: 04096 - Y: 04096", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(14, 454, 174, 466, BLACK, WHITE));
    EXPECT_EQ(screen_to_world_y(244), 4096 + 16); // one pixel up: Zoom more
    // Four pixels at zoom 16 are 64 units: 4160 / 128 = 32.5 goes up to 33 * 128 = 4224. Three
    // pixels give 4144, which is nearer to 4096.
    point_to(214, 241);                           // 64 off: rounds half up
    EXPECT_EQ(CursorX, 4224);
    EXPECT_EQ(CursorY, 4224);
    point_to(213, 242);
    EXPECT_EQ(CursorX, 4096);
    EXPECT_EQ(CursorY, 4096);

    // A finer grid that misses 4096 makes a point there unpickable.
    GridStep = 100;
    point_to(210, 245);
    EXPECT_EQ(CursorX, 4100);
    PointCount = 1;
    Points[0] = {4096, 4096, 0};
    // A miss is reported as PointCount, here 1, and a hit as the point's index. The lookup needs
    // the exact position, so 4100 does not find 4096.
    EXPECT_EQ(find_point(CursorX, CursorY), 1);
    GridStep = 128;
    point_to(210, 245);
    EXPECT_EQ(find_point(CursorX, CursorY), 0);
}

TEST_F(MapView, TheBoxIsDrawnOnlyWhenThePairChanges) {
    point_to(210, 245);
    // Red inside the box would be painted over by a redraw. Pixel (211, 246) is (4112, 4080) in
    // the world, which snaps to the same 4096 pair.
    gfx_bar(15, 456, 173, 464, RED);
    point_to(211, 246); // the same snapped pair
    EXPECT_TRUE(filled(15, 456, 17, 464, RED));
    point_to(230, 245);
    EXPECT_TRUE(text_at(18, 457, "X: 04480 - Y: 04096", BLACK, LIGHT_GREY));
}

TEST_F(MapView, ViewLimits) {
    struct Case {
        int Zoom, X, Y, WantX, WantY;
    } cases[] = {
        {16, 0, 8192, 3200, 4992},   {16, 4096, 4096, 4096, 4096}, {1, 0, 8192, 200, 7992},
        {8, 1000, 7000, 1600, 6592}, {16, 5000, 3100, 4992, 3200},
    };
    // The centre stays 200 pixels' worth of units away from the map's ends, 0 and 8192: at zoom 8
    // that is 1600 to 8192 - 1600 = 6592.
    for (const Case& c : cases) {
        Zoom = int16_t(c.Zoom);
        ViewX = int16_t(c.X);
        ViewY = int16_t(c.Y);
        keep_view_inside();
        EXPECT_EQ(ViewX, c.WantX);
        EXPECT_EQ(ViewY, c.WantY);
    }
    // A right click anywhere on the map at zoom 16 keeps the centre in 3200..4992.
    Zoom = 16;
    for (auto [x, y] : {std::pair{11, 46}, {409, 444}, {11, 444}, {409, 46}, {300, 100}}) {
        // Re-centring moves the view, and the same pixel would then mean another world position,
        // so the centre is put back before each click.
        ViewX = ViewY = 4096;
        point_to(x, y);
        recentre_view();
        EXPECT_GE(ViewX, 3200);
        EXPECT_LE(ViewX, 4992);
        EXPECT_GE(ViewY, 3200);
        EXPECT_LE(ViewY, 4992);
    }
    ViewX = ViewY = 4096;
    point_to(230, 225);
    recentre_view();
    EXPECT_EQ(ViewX, 4480); // the snapped cursor: 4416 rounds to 4480
    EXPECT_EQ(ViewY, 4480);
}

TEST_F(MapView, ZoomAndGridStep) {
    Zoom = 1;
    GridStep = 4;
    // The step may not be less than four times the zoom: going from 1 to 2 raises 4 to 8. Zooming
    // in keeps a step that is already large enough.
    zoom_out();
    EXPECT_EQ(Zoom, 2);
    EXPECT_EQ(GridStep, 8);
    zoom_in();
    EXPECT_EQ(Zoom, 1);
    EXPECT_EQ(GridStep, 8); // never lowered
    zoom_in();
    EXPECT_EQ(Zoom, 1);
    Zoom = 16;
    zoom_out();
    EXPECT_EQ(Zoom, 16);
    // The minimum is applied even when the zoom is at its limit and does not change: 8 becomes 4 *
    // 16 = 64.
    EXPECT_EQ(GridStep, 64);
}

TEST_F(MapView, AskGridStep) {
    struct Case {
        int Zoom;
        const char* Keys;
        int Step;
    } cases[] = {
        {16, "key CtrlBackspace\ntype 0\nkey Enter", 64},
        {16, "key CtrlBackspace\ntype abc\nkey Enter", 64},
        {16, "key CtrlBackspace\ntype -5\nkey Enter", 64},
        {2, "key CtrlBackspace\ntype 5\nkey Enter", 8},
        {16, "key CtrlBackspace\ntype 99999\nkey Enter", 64},   // low 16 bits are negative
        {16, "key CtrlBackspace\ntype 70000\nkey Enter", 4096}, // 4464, then clamped
        {16, "key CtrlBackspace\ntype 200\nkey Enter", 200},
        {16, "key CtrlBackspace\ntype 9\nkey Escape", 128}, // the old step
        {16, "type 0\nkey Enter", 1280},
    };
    // An accepted value is clamped to 4 * Zoom..4096, so 5 at zoom 2 becomes 8. The last case does
    // not clear the field first: the 0 is appended to 128 and gives 1280.
    for (const Case& c : cases) {
        Zoom = int16_t(c.Zoom);
        GridStep = 128;
        gfx_bar(185, 451, 629, 469, RED);
        script(c.Keys);
        ask_grid_step();
        EXPECT_EQ(GridStep, c.Step) << c.Keys;
        EXPECT_TRUE(filled(185, 451, 629, 469, LIGHT_GREY)); // the prompt is cleared
    }
}

namespace {
bool PromptLabel, PromptBox, PromptValue;
// Runs while the prompt waits for a key, the one moment its box is on the screen. The results go
// into variables because the hook returns nothing, and the key fed at the end lets the wait
// finish.
void look_at_prompt() {
    PromptLabel = text_at(188, 456, "Grid: ", BLACK, LIGHT_GREY);
    PromptBox = bevel_at(238, 454, 290, 467, BLACK, WHITE);
    PromptValue = text_at(240, 457, "128", BLACK, LIGHT_GREY);
    host_feed_key(0x011B);
}
} // namespace

TEST_F(MapView, PromptShowsGridAndItsEditBox) {
    host_set_idle_hook(look_at_prompt);
    ask_grid_step();
    EXPECT_TRUE(PromptLabel);
    EXPECT_TRUE(PromptBox);
    EXPECT_TRUE(PromptValue);
}

TEST_F(MapView, MarksColoursAndOrder) {
    // Point 1 lies 640 units, or 40 pixels, east of point 0, and point 2 as far south. The wall's
    // middle, where its tick starts, is therefore at x0 + 20, and the object's circle is centred
    // at y0 + 40.
    PointCount = 3;
    Points[0] = {4096, 4096, 1};
    Points[1] = {4096 + 640, 4096, 1};
    Points[2] = {4096, 4096 - 640, 1};
    WallCount = 1;
    Walls[0] = {1, 0, 1, 128, 0, -1, -1, -1, -1, 640.0};
    ObjectCount = 1;
    Objects[0] = {0, 2, 0, 0, -1};
    Player = {4096 - 640, 4096 + 640, 64};

    struct Case {
        int16_t Mode;
        uint8_t Point, Wall, Object, Player;
    } cases[] = {
        {MODE_PREFS, LIGHT_GREY, LIGHT_GREY, LIGHT_GREY, YELLOW},
        {MODE_POINTS, RED, LIGHT_GREY, LIGHT_GREY, LIGHT_BLUE},
        {MODE_WALLS, LIGHT_GREY, RED, LIGHT_GREY, LIGHT_BLUE},
        {MODE_OBJECTS, LIGHT_GREY, LIGHT_GREY, RED, LIGHT_BLUE},
    };
    for (const Case& c : cases) {
        Mode = c.Mode;
        Current = -1;
        draw_map();
        int x0 = sx(4096), y0 = sy(4096);
        EXPECT_EQ(pixel(x0 + 1, y0 + 1), c.Point) << c.Mode; // point corner
        EXPECT_EQ(pixel(x0, y0 + 3), BLACK);                 // below the point
        EXPECT_EQ(pixel(x0 + 20, y0), c.Wall);               // wall line, west to east
        EXPECT_EQ(pixel(x0 + 20, y0 + 6), c.Wall);           // its tick points south
        EXPECT_EQ(pixel(x0 + 20, y0 - 3), BLACK);
        EXPECT_EQ(pixel(x0 + 4, y0 + 40), c.Object); // circle around point 2
        EXPECT_EQ(pixel(sx(4096 - 640) + 4, sy(4096 + 640)), c.Player);
        EXPECT_EQ(pixel(sx(4096 - 640) + 1, sy(4096 + 640) - 1), c.Player);
    }
    Mode = MODE_WALLS;
    Current = 0;
    draw_map();
    EXPECT_EQ(pixel(sx(4096) + 20, sy(4096)), YELLOW);    // the current wall
    EXPECT_EQ(pixel(sx(4096) + 1, sy(4096)), LIGHT_GREY); // points are drawn after walls
    Mode = MODE_OBJECTS;
    Current = 0;
    draw_map();
    EXPECT_EQ(pixel(sx(4096) + 4, sy(4096 - 640)), YELLOW);
}

TEST_F(MapView, SegmentTickAndClipping) {
    draw_map();
    // East to west: the tick points north; a wall 1 pixel long gets no tick.
    draw_segment(4096 + 320, 4096, 4096, 4096, WHITE);
    // 320 units are 20 pixels, so the tick starts 10 pixels from either end. Its side depends on
    // the order of the ends: it lies to the right when walking from the first to the second.
    int mx = sx(4096) + 10, my = sy(4096);
    EXPECT_EQ(pixel(mx, my - 6), WHITE);
    EXPECT_EQ(pixel(mx, my + 6), BLACK);
    draw_map();
    draw_segment(4096, 4096, 4096 + 16, 4096, WHITE);
    int white = 0;
    for (int y = 40; y < 450; y++)
        for (int x = 0; x < 415; x++) white += pixel(x, y) == WHITE;
    EXPECT_EQ(white, 2);
    // Nothing is drawn outside the drawing area, however far the ends lie.
    draw_map();
    std::vector<uint8_t> before = screen_copy();
    draw_segment(0, 0, 8192, 8192, WHITE);
    draw_segment(-30000, 4096, 30000, 4096, WHITE);
    EXPECT_TRUE(same_area(before, 0, 0, 639, 45));
    EXPECT_TRUE(same_area(before, 0, 445, 639, 479));
    EXPECT_TRUE(same_area(before, 0, 0, 10, 479));
    EXPECT_TRUE(same_area(before, 410, 0, 639, 479));
    // Both edge columns of the drawing area must be reached: clipping shortens the line to the
    // area and does not drop it because its ends lie outside.
    EXPECT_EQ(pixel(11, sy(4096)), WHITE);
    EXPECT_EQ(pixel(409, sy(4096)), WHITE);
}

TEST_F(MapView, GridDots) {
    ShowGrid = true;
    draw_map();
    EXPECT_EQ(pixel(sx(4096), sy(4096 + 128)), LIGHT_GREEN); // on the X = 4096 axis
    EXPECT_EQ(pixel(sx(4096 + 128), sy(4096)), LIGHT_GREEN);
    EXPECT_EQ(pixel(sx(4096 + 128), sy(4096 + 128)), GREEN);
    EXPECT_EQ(pixel(sx(4096 + 64), sy(4096 + 128)), BLACK);
    // Dots on the two axes are light green and are not counted here. One axis holds 50 dots and
    // the other 49 more, since they share the crossing, which leaves 49 * 49 = 2401.
    int dots = 0;
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++) dots += pixel(x, y) == GREEN;
    // 50 grid lines show each way (X 896..7168, Y 1024..7296), less the two axes.
    EXPECT_EQ(dots, 50 * 50 - 50 - 49);
    ShowGrid = false;
    draw_map();
    EXPECT_EQ(pixel(sx(4096 + 128), sy(4096 + 128)), BLACK);
}
