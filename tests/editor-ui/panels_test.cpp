// Property panels: layouts at their positions, reference fields with use counts and
// template fall-back, flag toggles, edit sequences, templates, the points list.
#include "fixture.h"

#include "edit_ops.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"

#include <cstdio>
#include <cstring>

// Drives the property panels through scripted mouse and keyboard input, then checks the edited
// records, the templates, the use counts and the pixels drawn. SetUp() gives the tests a small
// zone: three textures, six floors, one effect and three points. A typical test picks a kind of
// record with select(), plays keys through click() and then reads the shared global tables and the
// screen. Tests that must look at the screen in the middle of a wait install an idle hook, which
// records what it sees and then feeds the input that ends the wait. In bevel checks BLACK then
// WHITE is a sunken edge and WHITE then BLACK a raised one.
class Panels : public EditorTest {
  protected:
    // The base SetUp() runs first, so the records are appended to the state it prepares. The
    // counts matter to the tests: texture 3 and point 3 are the first indices past their tables,
    // and the last floor is 5. Points 0, 1 and 2 lie at (4096,4096), (4224,4096) and (4224,4224).
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 3; i++) append_texture();
        for (int i = 0; i < 6; i++) append_floor();
        append_effect();
        append_point(4096, 4096);
        append_point(4224, 4096);
        append_point(4224, 4224);
    }
    // Current is set after select_mode(), so the requested record stands whatever select_mode()
    // leaves there, and the panel is drawn last to show that record.
    void select(int16_t mode, int16_t current = 0) {
        Mode = mode;
        select_mode();
        Current = current;
        draw_panel();
    }
    // The pointer position is read before the click is handled, and the keys are queued before
    // panel_click(), because the edit sequence consumes them before that call returns. The script
    // is printed on failure, since one test may click many times.
    void click(int x, int y, const std::string& events) {
        host_feed_mouse_move(x, y);
        read_pointer();
        script(events);
        panel_click();
        EXPECT_EQ(starved(), 0) << events;
    }
};

// Rows are 15 pixels high from y 135, so y 140 is row 0, the texture. A click there starts a
// sequence of texture, effect and height, and a bare Enter keeps the value shown.
TEST_F(Panels, FloorReferencesFallBackToTheTemplateAndKeepUseCounts) {
    Floors[0].Texture = 1;
    // The texture was assigned directly, so its use is counted by hand. The edit below must then
    // take this count back to 0 and raise that of texture 2 to 1.
    Textures[1].Uses = 1;
    FloorTemplate.Texture = 2;
    select(MODE_FLOORS);
    // Texture 7 of 3 gives the template's texture; effect and height kept.
    click(500, 140, "key CtrlBackspace\ntype 7\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(Floors[0].Texture, 2);
    EXPECT_EQ(Textures[1].Uses, 0);
    EXPECT_EQ(Textures[2].Uses, 1);
    EXPECT_TRUE(text_at(552, 138, "    2", BLACK, LIGHT_GREY));
    // The previous sequence copied the floor into the template, leaving texture 2 there. Setting 0
    // makes the fall-back distinguishable from simply keeping the floor's old texture.
    FloorTemplate.Texture = 0; // 3 is one past the last texture: the template again
    click(500, 140, "key CtrlBackspace\ntype 3\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(Floors[0].Texture, 0);
    EXPECT_EQ(Textures[0].Uses, 1);
    EXPECT_EQ(Textures[2].Uses, 0);
    click(500, 140, "key CtrlBackspace\ntype 2\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(Floors[0].Texture, 2);
    EXPECT_EQ(Textures[0].Uses, 0);
    // -1 means none and releases the old texture; -5 is taken as none too.
    click(500, 140, "key CtrlBackspace\ntype -1\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(Floors[0].Texture, -1);
    EXPECT_EQ(Textures[2].Uses, 0);
    click(500, 140, "key CtrlBackspace\ntype -5\nkey Enter\nkey Enter\nkey Enter");
    // The typed negative number is stored as it is, not normalised to -1, so code reading a
    // reference must treat negative values in general as none. No use count may change for it.
    EXPECT_EQ(Floors[0].Texture, -5);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Textures[i].Uses, 0);
    // The title row edits the three fields too, then the template follows the floor.
    click(480, 112,
          "key Enter\nkey CtrlBackspace\ntype 0\nkey Enter\nkey CtrlBackspace\n"
          "type 96\nkey Enter");
    EXPECT_EQ(Floors[0].Effect, 0);
    EXPECT_EQ(Effects[0].Uses, 1);
    EXPECT_EQ(Floors[0].Height, 96);
    EXPECT_EQ(FloorTemplate.Height, 96);
    EXPECT_EQ(FloorTemplate.Effect, 0);
    // The first Enter of the title row sequence kept texture -5, and the template takes that value
    // over unchanged.
    EXPECT_EQ(FloorTemplate.Texture, -5);
}

// Both the typed 7 and the template's 5 are past the three textures. The fall-back value therefore
// needs its own range check; without it index 5 would be stored and a use counted for a texture
// outside the table.
TEST_F(Panels, AFallBackPastTheTablesGivesNone) {
    // After loading a smaller zone the template may name a texture that is gone.
    FloorTemplate.Texture = 5;
    select(MODE_FLOORS);
    click(500, 140, "key CtrlBackspace\ntype 7\nkey Enter\nkey Enter\nkey Enter");
    EXPECT_EQ(Floors[0].Texture, -1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Textures[i].Uses, 0);
}

// y 290 is row 10, since (290 - 135) / 15 is 10 in whole numbers, and y 305 is row 11.
TEST_F(Panels, FloorVisibleRowTogglesAndRowsBelowDoNothing) {
    select(MODE_FLOORS, 5);
    // The second number of the title is the last index, not the count: six floors give 05.
    EXPECT_TRUE(text_at(472, 118, " Floor 05/05 ", BLACK, LIGHT_GREY));
    click(500, 290, "");
    EXPECT_EQ(Floors[5].Flags, 1);
    EXPECT_EQ(FloorTemplate.Flags, 1);
    EXPECT_TRUE(bevel_at(580, 285, 594, 299, BLACK, WHITE));
    EXPECT_TRUE(text_at(467, 268, " Type -     1 ", BLACK, LIGHT_GREY));
    // Cleared as a marker: the floor's flags are still 1, so a template update by the next click
    // would bring the 1 back.
    FloorTemplate.Flags = 0;
    click(500, 305, ""); // row 11: nothing, and no template update
    EXPECT_EQ(Floors[5].Flags, 1);
    EXPECT_EQ(FloorTemplate.Flags, 0);
}

// A wall's Top and Bot can come from the floors it refers to. The fields offered therefore depend
// on the references as they stand during the sequence, including changes made a moment earlier in
// it.
TEST_F(Panels, WallSequenceSkipsTopWhileATopFloorGivesIt) {
    append_wall(0, 1);
    Walls[0].TopFloor = 2;
    Floors[2].Uses = 1;
    Walls[0].BotFloor = 2;
    // Two references from one wall to the same floor count as two uses. Moving only the bottom one
    // to floor 4 must leave one use on floor 2.
    Floors[2].Uses = 2;
    select(MODE_WALLS);
    EXPECT_TRUE(text_at(442, 228, "Top", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(550, 225, 594, 238, LIGHT_GREY, LIGHT_GREY)); // Top read-only
    // Texture, effect, top floor, bottom floor 2 -> 4; Top and Bot are not offered.
    click(500, 140, "key Enter\nkey Enter\nkey Enter\nkey CtrlBackspace\ntype 4\nkey Enter");
    EXPECT_EQ(Walls[0].BotFloor, 4);
    EXPECT_EQ(Floors[2].Uses, 1);
    EXPECT_EQ(Floors[4].Uses, 1);
    EXPECT_EQ(WallTemplate.BotFloor, 4);
    // -1 for the top floor offers Top in the same sequence.
    click(500, 140,
          "key Enter\nkey Enter\nkey CtrlBackspace\ntype -1\nkey Enter\nkey Enter\n"
          "key CtrlBackspace\ntype 200\nkey Enter");
    EXPECT_EQ(Walls[0].TopFloor, -1);
    EXPECT_EQ(Floors[2].Uses, 0);
    // The bare Enter after -1 keeps bottom floor 4, so 200 goes to Top. Bot is still supplied by
    // that floor and gets no keys in the script.
    EXPECT_EQ(Walls[0].Top, 200);
    EXPECT_EQ(WallTemplate.Top, 200);
    EXPECT_EQ(WallTemplate.TopFloor, -1);
    EXPECT_TRUE(bevel_at(550, 225, 594, 238, BLACK, WHITE)); // now editable
}

TEST_F(Panels, WallFlagRows) {
    append_wall(0, 1);
    select(MODE_WALLS);
    for (int r = 10; r <= 14; r++) {
        // Rows 10 to 14 add one bit apiece, starting from no flags: (2 << (r - 10)) - 1 gives 1,
        // 3, 7, 15 and 31. The earlier boxes must stay set while the next one is toggled.
        click(500, 135 + 15 * r + 3, "");
        EXPECT_EQ(Walls[0].Flags, (2 << (r - 10)) - 1) << r;
    }
    // y 300 is the very top pixel of row 11, so this also checks that a row's first line belongs
    // to it.
    click(500, 135 + 15 * 11, ""); // Masked again: off
    click(500, 135 + 15 * 11, ""); // and on: as it was
    EXPECT_EQ(Walls[0].Flags, 31);
    click(500, 135 + 15 * 11, "");
    // Masked is the bit worth 2, so 31 becomes 29 and the other four boxes stay on.
    EXPECT_EQ(Walls[0].Flags, 29);
    EXPECT_EQ(WallTemplate.Flags, 29);
    EXPECT_TRUE(text_at(467, 268, " Type -    29 ", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(580, 300, 594, 314, WHITE, BLACK)); // Masked off: raised
    EXPECT_TRUE(bevel_at(580, 285, 594, 299, BLACK, WHITE));
    WallTemplate.Flags = 0;
    click(500, 135 + 15 * 15, ""); // below the boxes: nothing
    EXPECT_EQ(Walls[0].Flags, 29);
    EXPECT_EQ(WallTemplate.Flags, 0);
}

// The column decides what a click does: x 450, left of the values, toggles a group's flag, while x
// 500 edits the numbers.
TEST_F(Panels, EffectRowsToggleFlagsAndValuesEditInScreenOrder) {
    select(MODE_EFFECTS);
    // After the header row a group takes two rows: 1 and 2 are TexMove, 3 and 4 Fading, and so on
    // to 9 and 10 for HMove. y 290 is row 10, the last that toggles; y 300 is row 11 and changes
    // nothing.
    struct Case {
        int Y;
        uint32_t Flag;
    } cases[] = {
        {140, EFFECT_TEXMOVE}, // the Value/Min header row
        {155, EFFECT_TEXMOVE},
        {170, EFFECT_TEXMOVE},
        {185, EFFECT_FADING},
        {200, EFFECT_FADING},
        {215, EFFECT_TOPMOVE},
        {245, EFFECT_BOTMOVE},
        {290, EFFECT_HMOVE},
        {300, 0},
        {112, 0},
    };
    for (const Case& c : cases) {
        Effects[0].Flags = 0;
        click(450, c.Y, "");
        EXPECT_EQ(Effects[0].Flags, c.Flag) << c.Y;
    }
    Effects[0].Flags = 0;
    std::string events;
    for (int i = 1; i <= 20; i++)
        events += "key CtrlBackspace\ntype " + std::to_string(i) + "\nkey Enter\n";
    // Row 11 toggles nothing, yet in the value column a click there still runs the whole sequence
    // of 20 numbers. Typing 1 to 20 gives every parameter a different value, so two swapped fields
    // cannot go unnoticed.
    click(500, 300, events);
    // Screen order: TexMove u, du, v, dv; Fading value, delta, min, max; then the moves.
    const int order[20] = {PARAM_TEX_U,      PARAM_TEX_DU,     PARAM_TEX_V,    PARAM_TEX_DV,
                           PARAM_FADE_VALUE, PARAM_FADE_DELTA, PARAM_FADE_MIN, PARAM_FADE_MAX,
                           PARAM_TOP_VALUE,  PARAM_TOP_DELTA,  PARAM_TOP_MIN,  PARAM_TOP_MAX,
                           PARAM_BOT_VALUE,  PARAM_BOT_DELTA,  PARAM_BOT_MIN,  PARAM_BOT_MAX,
                           PARAM_H_VALUE,    PARAM_H_DELTA,    PARAM_H_MIN,    PARAM_H_MAX};
    for (int i = 0; i < 20; i++) EXPECT_EQ(Effects[0].Param[order[i]], i + 1) << i;
    // Editing the numbers must not switch an effect on; the flags change through the boxes.
    EXPECT_EQ(Effects[0].Flags, 0u);
    EXPECT_TRUE(text_at(497, 183, "    5", BLACK, LIGHT_GREY)); // Fading value
    EXPECT_TRUE(text_at(557, 198, "    8", BLACK, LIGHT_GREY)); // Fading maximum
}

TEST_F(Panels, ObjectAngleIsReducedAndTheTemplateFollows) {
    append_object(2);
    select(MODE_OBJECTS);
    EXPECT_TRUE(text_at(468, 118, " Object 00/00 ", BLACK, LIGHT_GREY));
    // Angles are brought into 0 to 359. The C++ remainder of -90 by 360 is -90, so a negative
    // result needs 360 added, giving 270. The remainder of -720 is 0 and must stay 0 rather than
    // become 360. 725 loses two turns and leaves 5.
    struct Case {
        const char* Typed;
        int16_t Angle;
    } cases[] = {{"-90", 270}, {"725", 5}, {"360", 0}, {"-720", 0}, {"359", 359}};
    for (const Case& c : cases) {
        // The object sequence is height, angle, texture. Height 32 is typed first, and the last
        // Enter keeps the texture.
        click(500, 160,
              std::string("key CtrlBackspace\ntype 32\nkey Enter\nkey CtrlBackspace\n"
                          "type ") +
                  c.Typed + "\nkey Enter\nkey Enter");
        EXPECT_EQ(Objects[0].Angle, c.Angle) << c.Typed;
        EXPECT_EQ(ObjectTemplate.Angle, c.Angle);
    }
    EXPECT_EQ(Objects[0].Height, 32);
    EXPECT_EQ(ObjectTemplate.Height, 32);
    EXPECT_TRUE(text_at(552, 168, "  359", BLACK, LIGHT_GREY));
    // Any row updates the template, even where nothing is edited.
    ObjectTemplate.Height = 0;
    click(500, 400, "");
    EXPECT_EQ(ObjectTemplate.Height, 32);
}

TEST_F(Panels, EmptyKindsShowNothingAndPrevNextDoNothing) {
    select(MODE_WALLS, -1);
    ASSERT_EQ(WallCount, 0);
    Mode = MODE_WALLS;
    select_mode();
    EXPECT_EQ(Current, -1);
    // The area reaches past the panel's frame at 425,110 to 620,410, so the check also proves that
    // no frame or title was drawn.
    EXPECT_TRUE(filled(421, 106, 624, 414, LIGHT_GREY));
    // This lies on the Next button, which spans x 527 to 619 and y 424 to 437. With no records the
    // index must stay -1 instead of stepping to 0.
    host_feed_mouse_move(600, 430);
    read_pointer();
    prev_next_click();
    EXPECT_EQ(Current, -1);
    panel_click();
    EXPECT_TRUE(filled(421, 106, 624, 414, LIGHT_GREY));
}

TEST_F(Panels, PointListScrollsEighteenRowsAndClearsLeftovers) {
    // Three points exist already, so the point made for i gets index i. Row 17 can then be checked
    // by its X: 128 * 17 is 2176.
    for (int i = 3; i < 25; i++) append_point(int16_t(128 * i), 256);
    select(MODE_POINTS);
    ListCount = PointCount;
    draw_panel();
    EXPECT_TRUE(text_at(442, 118, "ID", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(442, 138, " 0", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(442, 138 + 15 * 17, "17", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(492, 138 + 15 * 17, " 2176", BLACK, LIGHT_GREY));
    // Current is the first row of the list here. Points 20 to 24 fill rows 0 to 4, and row 5 still
    // holds the earlier drawing's text until it is cleared.
    Current = 20; // five rows left: the sixth row is cleared
    draw_panel();
    EXPECT_TRUE(text_at(442, 138, "20", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(442, 138 + 15 * 4, "24", BLACK, LIGHT_GREY));
    EXPECT_TRUE(filled(426, 135 + 15 * 5, 619, 149 + 15 * 5, LIGHT_GREY));
}

namespace {
bool MarkedWhileWaiting = false;
// Runs while panel_click() waits. It stores its finding for the test to check afterwards, then
// feeds the key that lets the wait end. The mark and the sunken number box exist only during that
// wait, so they can't be checked after the call.
void look_at_mark() {
    int x = MAP_LEFT + world_to_screen_x(4224), y = MAP_TOP + world_to_screen_y(4096);
    MarkedWhileWaiting =
        pixel(x + 1, y + 1) == YELLOW && bevel_at(440, 150, 460, 163, BLACK, WHITE);
    host_feed_key(0x3920);
}
} // namespace

TEST_F(Panels, PointRowShowsWhereThePointLies) {
    select(MODE_POINTS);
    // select() draws the panel alone; the map has to be on the screen for the point's mark and its
    // later restoration to be seen there.
    draw_map();
    host_feed_mouse_move(450, 155); // row 1: point 1, on its number (X and Y are typed)
    read_pointer();
    host_set_idle_hook(look_at_mark);
    panel_click();
    EXPECT_TRUE(MarkedWhileWaiting);
    int x = MAP_LEFT + world_to_screen_x(4224), y = MAP_TOP + world_to_screen_y(4096);
    // The point is back in its normal colour and its number box is raised again once the wait is
    // over.
    EXPECT_EQ(pixel(x + 1, y + 1), RED);
    EXPECT_TRUE(bevel_at(440, 150, 460, 163, WHITE, BLACK));
    EXPECT_EQ(PointCount, 3); // nothing changed
}

// One click runs both edits, the palette name and then the player's height. The name is typed in
// small letters and must be stored in capitals. Its box is 8 characters of 8 pixels plus 4 wide.
TEST_F(Panels, PrefsEditPaletteThenHeight) {
    select(MODE_PREFS);
    click(500, 120,
          "key CtrlBackspace\ntype dusk.pal\nkey Enter\nkey CtrlBackspace\ntype 80\n"
          "key Enter");
    EXPECT_STREQ(PaletteName, "DUSK.PAL");
    EXPECT_EQ(Player.Height, 80);
    EXPECT_TRUE(text_at(517, 119, "DUSK.PAL", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(515, 116, 515 + 64 + 4, 129, BLACK, WHITE));
    EXPECT_TRUE(text_at(562, 169, "   80", BLACK, LIGHT_GREY));
}

// The wall's points are shown but can't be edited, while texture and effect can. The boxes start
// at row 10, so y 285, and are raised because the new wall has no flags.
TEST_F(Panels, WallLayout) {
    append_wall(1, 2);
    select(MODE_WALLS);
    const char* labels[] = {"Point #1",  "Point #2",  "Texture", "Effect",
                            "Top Floor", "Bot Floor", "Top",     "Bot"};
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(text_at(442, 138 + 15 * i, labels[i], BLACK, LIGHT_GREY)) << labels[i];
    const char* boxes[] = {"Visible", "Masked", "Top Edge", "Bot Edge", "Sky Wall"};
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(text_at(442, 288 + 15 * i, boxes[i], BLACK, LIGHT_GREY)) << boxes[i];
        EXPECT_TRUE(bevel_at(580, 285 + 15 * i, 594, 299 + 15 * i, WHITE, BLACK));
    }
    EXPECT_TRUE(text_at(552, 138, "    1", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(550, 135, 594, 148, LIGHT_GREY, LIGHT_GREY)); // read-only
    EXPECT_TRUE(bevel_at(550, 165, 594, 178, BLACK, WHITE));           // editable
    EXPECT_TRUE(bevel_at(425, 110, 620, 410, WHITE, BLACK));
    EXPECT_TRUE(text_at(472, 118, " Wall 00/00 ", BLACK, LIGHT_GREY));
}

// The template carries the values from one floor to the next: the sequence fills in texture 1,
// effect 0 and height 77, and the click on Visible adds flag 1.
TEST_F(Panels, ANewFloorCopiesTheLastFloorEdited) {
    select(MODE_FLOORS, 5);
    click(500, 140,
          "key CtrlBackspace\ntype 1\nkey Enter\nkey CtrlBackspace\ntype 0\nkey Enter\n"
          "key CtrlBackspace\ntype 77\nkey Enter");
    click(500, 290, "");
    insert_record();
    // An assertion rather than an expectation, as Floors[6] is read next and means nothing if the
    // insertion did not happen.
    ASSERT_EQ(FloorCount, 7);
    const Floor& f = Floors[6];
    EXPECT_EQ(f.Flags, 1);
    EXPECT_EQ(f.Height, 77);
    EXPECT_EQ(f.Texture, 1);
    EXPECT_EQ(f.Effect, 0);
    // One use comes from editing floor 5 and one from the inserted copy. Copying the template
    // without counting its references would leave 1 here, and a later release would drop the count
    // too far.
    EXPECT_EQ(Textures[1].Uses, 2);
    EXPECT_EQ(Effects[0].Uses, 2);
    EXPECT_TRUE(text_at(472, 118, " Floor 06/06 ", BLACK, LIGHT_GREY));
}

// Every item of the floor, effect and object panels at its place, in its style: flat
// labels show only their text, values are sunken, read-only values flat.
TEST_F(Panels, FloorEffectAndObjectLayouts) {
    // Text stands 2 pixels right of and 3 below its item's corner, so the tests can name the
    // item's own position.
    auto label_at = [](int x, int y, const char* text) {
        return text_at(x + 2, y + 3, text, BLACK, LIGHT_GREY);
    };
    // A value box holds five characters of 8 pixels plus 4 for the edges, hence 44.
    auto value_at = [](int x, int y, bool editable) {
        return editable ? bevel_at(x, y, x + 44, y + 13, BLACK, WHITE)
                        : bevel_at(x, y, x + 44, y + 13, LIGHT_GREY, LIGHT_GREY);
    };

    select(MODE_FLOORS);
    const char* floor_labels[] = {"Texture", "Effect", "Height"};
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(label_at(440, 135 + 15 * i, floor_labels[i])) << floor_labels[i];
        EXPECT_TRUE(value_at(550, 135 + 15 * i, true)) << floor_labels[i];
    }
    EXPECT_TRUE(bevel_at(465, 265, 465 + 14 * 8 + 4, 278, WHITE, BLACK)); // " Type - ..."
    EXPECT_TRUE(label_at(440, 285, "Visible"));
    EXPECT_TRUE(bevel_at(580, 285, 594, 299, WHITE, BLACK));

    select(MODE_EFFECTS);
    EXPECT_TRUE(text_at(462, 118, " Effect 00/00 ", BLACK, LIGHT_GREY));
    EXPECT_TRUE(label_at(467, 135, "Value/Min"));
    EXPECT_TRUE(label_at(542, 135, "Delta/Max"));
    const char* groups[] = {"TexMove", "Fading", "TopMove", "BotMove", "HMove"};
    for (int g = 0; g < 5; g++) {
        // A group's label is on its first row and its box one row lower, beside the second pair of
        // values.
        int y = 150 + 30 * g;
        EXPECT_TRUE(label_at(430, y, groups[g])) << groups[g];
        EXPECT_TRUE(bevel_at(440, y + 15, 454, y + 29, WHITE, BLACK)) << groups[g];
        for (int row = 0; row < 2; row++) {
            EXPECT_TRUE(value_at(495, y + 15 * row, true)) << groups[g] << row;
            EXPECT_TRUE(value_at(555, y + 15 * row, true)) << groups[g] << row;
        }
    }

    append_object(2);
    select(MODE_OBJECTS);
    const char* object_labels[] = {"Point", "Height", "Angle", "Texture"};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(label_at(440, 135 + 15 * i, object_labels[i])) << object_labels[i];
        // Only the first row, the object's point, is read-only.
        EXPECT_TRUE(value_at(550, 135 + 15 * i, i > 0)) << object_labels[i];
    }
    EXPECT_TRUE(text_at(552, 138, "    2", BLACK, LIGHT_GREY));
}

// With the names on, a reference's index stands in a short box after the longest label
// and what it refers to follows; the plain values stay at their places, and a click still
// edits the index, the name following it.
TEST_F(Panels, NamesBesideTheNumbers) {
    // Names and templates are set before append_wall(), since the new wall takes its references
    // from WallTemplate and the panel is then drawn with names on.
    ShowNames = true;
    std::snprintf(Textures[0].Name, NAME_SIZE, "BRICK.TEX");
    std::snprintf(Textures[1].Name, NAME_SIZE, "TILES.TEX");
    std::snprintf(Textures[2].Name, NAME_SIZE, "STONEWAL.TEX");
    Floors[1].Height = 128;
    Floors[1].Texture = 0;
    Effects[0].Flags = EFFECT_BOTMOVE;
    WallTemplate.Texture = 2;
    WallTemplate.Effect = 0;
    WallTemplate.TopFloor = 1;
    WallTemplate.BotFloor = NONE;
    append_wall(0, 2);
    select(MODE_WALLS);
    // Index boxes at 505 (after "Top Floor"), names at 529, 11 characters to 617: the
    // 12-character name and the floor's loses its extension.
    struct Row {
        const char *Label, *Index, *Name;
        bool Editable;
    };
    const Row rows[] = {
        {"Point #1", " 0", "(4096,4096)", false}, {"Point #2", " 2", "(4224,4224)", false},
        {"Texture", " 2", "STONEWAL", true},      {"Effect", " 0", "BotMove", true},
        {"Top Floor", " 1", "128 BRICK", true},   {"Bot Floor", "-1", "none", true},
    };
    for (int i = 0; i < 6; i++) {
        const Row& r = rows[i];
        const int y = 135 + 15 * i;
        EXPECT_TRUE(text_at(430, y + 3, r.Label, BLACK, LIGHT_GREY)) << r.Label;
        EXPECT_TRUE(text_at(507, y + 3, r.Index, BLACK, LIGHT_GREY)) << r.Label;
        EXPECT_TRUE(r.Editable ? bevel_at(505, y, 525, y + 13, BLACK, WHITE)
                               : bevel_at(505, y, 525, y + 13, LIGHT_GREY, LIGHT_GREY))
            << r.Label;
        EXPECT_TRUE(text_at(529, y + 3, r.Name, BLACK, LIGHT_GREY)) << r.Label;
        // The rest of the row up to 619 must be plain, so a short name such as "none" leaves no
        // trace of a longer one.
        const int end = 529 + 8 * int(std::strlen(r.Name));
        EXPECT_TRUE(filled(end, y, 619, y + 13, LIGHT_GREY)) << r.Label;
    }
    // Top comes from its floor (flat), Bot is the wall's own: both at the value column.
    EXPECT_TRUE(bevel_at(550, 225, 594, 238, LIGHT_GREY, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(550, 240, 594, 253, BLACK, WHITE));
    EXPECT_TRUE(text_at(430, 288, "Visible", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(580, 285, 594, 299, WHITE, BLACK));

    // While a reference is edited its box is wider than the short box, and nothing of the
    // name beside it shows past the box (the effect's "BotMove" did).
    const std::string shot = std::string(::testing::TempDir()) + "names_edit.png";
    // Escape leaves a field unchanged and goes on to the next. The first one leaves the texture,
    // so the picture is taken while the effect's box is open on row 3, y 180 to 193. Four more end
    // the sequence: effect, two floors and Bot, as Top comes from its floor.
    click(450, 170,
          "key Escape\nshot " + shot + "\nkey Escape\nkey Escape\nkey Escape\nkey Escape");
    std::vector<uint8_t> indices, palette;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png(shot, &indices, &w, &h, &palette));
    std::remove(shot.c_str());
    for (int y = 180; y <= 193; ++y)
        for (int x = 505 + 5 * 8 + 13; x <= 619; ++x)
            ASSERT_EQ(indices[size_t(y * w + x)], LIGHT_GREY) << x << "," << y;

    // The texture row's click edits the index as before; the new name replaces the old.
    click(450, 170,
          "key CtrlBackspace\ntype 1\nkey Enter\nkey Enter\nkey Enter\nkey Enter"
          "\nkey Enter");
    EXPECT_EQ(Walls[0].Texture, 1);
    EXPECT_EQ(Textures[1].Uses, 1);
    EXPECT_TRUE(text_at(529, 168, "TILES.TEX", BLACK, LIGHT_GREY));
    EXPECT_TRUE(filled(529 + 72, 165, 619, 178, LIGHT_GREY));
    // A reference past its table (a damaged state) shows none, as -1 does.
    Walls[0].TopFloor = 9;
    draw_panel();
    EXPECT_TRUE(text_at(507, 198, " 9", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(529, 198, "none", BLACK, LIGHT_GREY));

    // Floors and objects: after "Texture", 13 characters, the whole 8.3 name.
    Floors[0].Texture = 2;
    select(MODE_FLOORS);
    EXPECT_TRUE(text_at(491, 138, " 2", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(513, 138, "STONEWAL.TEX", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(513, 153, "none", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(550, 165, 594, 178, BLACK, WHITE)); // Height
    ObjectTemplate.Texture = 0;
    append_object(1);
    select(MODE_OBJECTS);
    EXPECT_TRUE(text_at(491, 138, " 1", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(513, 138, "(4224,4096)", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(513, 183, "BRICK.TEX", BLACK, LIGHT_GREY));
}

// Room is counted in characters. A name that doesn't fit first loses its extension; if it is still
// too long it is cut and its last place holds ">". For room 5, STONEWAL.TEX becomes STONEWAL and
// then four letters and the mark.
TEST_F(Panels, ReferenceNamesFitTheirRoom) {
    std::snprintf(Textures[2].Name, NAME_SIZE, "STONEWAL.TEX");
    Floors[3].Height = -1024;
    Floors[3].Texture = 2;
    Effects[0].Flags = EFFECT_TEXMOVE | EFFECT_FADING;
    append_effect();
    struct Case {
        RecordKind Kind;
        int16_t Ref;
        int Room;
        const char* Want;
    } cases[] = {
        {KIND_TEXTURE, 2, 12, "STONEWAL.TEX"},
        {KIND_TEXTURE, 2, 11, "STONEWAL"},
        {KIND_TEXTURE, 2, 5, "STON>"},
        {KIND_TEXTURE, 2, 0, ""},
        {KIND_TEXTURE, 3, 12, "none"},
        {KIND_TEXTURE, -1, 12, "none"},
        {KIND_FLOOR, 3, 11, "-1024 STON>"},
        {KIND_FLOOR, 0, 11, "0"},
        {KIND_FLOOR, 3, 20, "-1024 STONEWAL.TEX"},
        {KIND_POINT, 1, 11, "(4224,4096)"},
        {KIND_POINT, 3, 11, "none"},
        {KIND_EFFECT, 0, 14, "TexMove+Fading"},
        {KIND_EFFECT, 0, 11, "TexMove+Fa>"},
        {KIND_EFFECT, 1, 11, "still"},
    };
    for (const Case& c : cases) {
        char out[40];
        reference_name(c.Kind, c.Ref, c.Room, out, sizeof out);
        EXPECT_STREQ(out, c.Want) << int(c.Kind) << " " << c.Ref << " room " << c.Room;
    }
}

namespace {
bool NextSunkenWhileHeld = false, PanelDrawnWhileHeld = false;
// Runs while Next is held down. It records the button and the panel, then releases the mouse
// button so that prev_next_click() can return. The title must already show floor 1, before the
// release.
void look_at_next() {
    NextSunkenWhileHeld = bevel_at(527, 424, 527 + 88 + 4, 437, BLACK, WHITE);
    PanelDrawnWhileHeld = text_at(472, 118, " Floor 01/05 ", BLACK, LIGHT_GREY);
    host_feed_mouse_buttons(0);
}
} // namespace

TEST_F(Panels, NextIsPressedWhileHeldAndThePanelFollowsAtOnce) {
    select(MODE_FLOORS);
    host_feed_mouse_move(600, 430);
    // The press is fed before read_pointer(), so prev_next_click() finds the button held, and the
    // hook that releases it must be installed before that call.
    host_feed_mouse_buttons(BUTTON_LEFT);
    read_pointer();
    host_set_idle_hook(look_at_next);
    prev_next_click();
    EXPECT_TRUE(NextSunkenWhileHeld);
    EXPECT_TRUE(PanelDrawnWhileHeld);
    EXPECT_EQ(Current, 1);
    EXPECT_TRUE(bevel_at(527, 424, 527 + 88 + 4, 437, WHITE, BLACK));
    EXPECT_TRUE(bevel_at(426, 424, 426 + 88 + 4, 437, WHITE, BLACK));
}
