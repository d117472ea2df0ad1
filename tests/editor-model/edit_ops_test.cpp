// Placing and deleting records: references, use counts, templates and refusals.
#include <cmath>
#include <cstring>

#include "edit_ops.h"
#include "fixture.h"
#include "input.h"
#include "model.h"
#include "panels.h"

using EditOpsTest = EditorTest;

// Places the world cursor directly, without a pointer event, so a following map_click or add_point
// acts on exactly these coordinates and nothing has to be queued.
static void cursor_at(int16_t x, int16_t y) {
    CursorX = x, CursorY = y;
}

TEST_F(EditOpsTest, PointsArePlacedOnceAndTheListScrollsToThem) {
    Mode = MODE_POINTS;
    cursor_at(4096, 4096);
    map_click(BUTTON_LEFT);
    EXPECT_EQ(PointCount, 1);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 1);
    map_click(BUTTON_LEFT); // the same place again
    EXPECT_EQ(PointCount, 1);

    // Starts at 1 because the point at (4096, 4096) is already there; 19 distinct places on the
    // line Y = 256 bring the count to 20.
    for (int i = 1; i < 20; ++i) {
        cursor_at(int16_t(128 * i), 256);
        add_point();
    }
    ASSERT_EQ(PointCount, 20);
    // Puts the list back at its top, so that the next add has to scroll it to show the new point.
    Current = 0;
    cursor_at(128, 512);
    add_point();
    EXPECT_EQ(PointCount, 21);
    // Current is the top row of the points list here: the new point has index 20, and with 18 rows
    // the top must be 20 - 17 = 3.
    EXPECT_EQ(Current, 3) << "the new point shows in the last of 18 rows";
    EXPECT_EQ(Points[20].X, 128);
    EXPECT_EQ(Points[20].Y, 512);

    while (PointCount < POINT_LIMIT) ASSERT_GE(append_point(int16_t(PointCount), 0), 0);
    // No point lies here, since the filler points are all on Y = 0, so a refusal can only come
    // from the full table and not from the check for duplicates.
    cursor_at(8000, 8000);
    add_point();
    EXPECT_EQ(PointCount, POINT_LIMIT);
}

TEST_F(EditOpsTest, PlayerStartIsPlacedInPrefsMode) {
    cursor_at(1024, 2048);
    map_click(BUTTON_LEFT);
    EXPECT_EQ(Player.X, 1024);
    EXPECT_EQ(Player.Y, 2048);
    EXPECT_EQ(PointCount, 0);
}

TEST_F(EditOpsTest, ObjectsStandOnlyOnFreePoints) {
    // Points 0 and 1 become the ends of a wall and point 2 stays free, which gives the clicks
    // below one place that is allowed and one that is not.
    ASSERT_EQ(append_point(4096, 4096), 0);
    ASSERT_EQ(append_point(4224, 4096), 1);
    ASSERT_EQ(append_point(4352, 4096), 2);
    ASSERT_EQ(append_wall(0, 1), 0);
    ASSERT_EQ(append_texture(), 0);
    // The NONE in the template does not reach the placed object: its point comes from the click,
    // while spare value, angle, height and texture are copied from here.
    ObjectTemplate = {7, NONE, 90, 32, 0};
    Mode = MODE_OBJECTS;

    cursor_at(4352, 4096);
    map_click(BUTTON_LEFT);
    ASSERT_EQ(ObjectCount, 1);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 1);
    const Object& o = Objects[0];
    EXPECT_EQ(o.Point, 2);
    EXPECT_EQ(o.Spare, 7);
    EXPECT_EQ(o.Angle, 90);
    EXPECT_EQ(o.Height, 32);
    EXPECT_EQ(o.Texture, 0);

    map_click(BUTTON_LEFT); // the point carries an object now
    cursor_at(4096, 4096);  // a wall's end
    map_click(BUTTON_LEFT);
    cursor_at(4480, 4096); // no point at all
    map_click(BUTTON_LEFT);
    EXPECT_EQ(ObjectCount, 1);
    expect_uses_match_references();
}

// Starts each test with three points, walls mode and the cursor on point 0, so that a left click
// begins a band there. Points 0 and 2 differ by 256 on both axes.
class RubberBandTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_EQ(append_point(4096, 4096), 0);
        ASSERT_EQ(append_point(4352, 4096), 1);
        ASSERT_EQ(append_point(4352, 3840), 2);
        Mode = MODE_WALLS;
        cursor_at(4096, 4096);
    }
};

TEST_F(RubberBandTest, SecondPointMakesTheWall) {
    ASSERT_EQ(append_texture(), 0);
    ASSERT_EQ(append_effect(), 0);
    FloorTemplate.Texture = 0;
    ASSERT_EQ(append_floor(), 0);
    ASSERT_EQ(append_floor(), 1);
    WallTemplate.Flags = WALL_VISIBLE | WALL_TOPEDGE;
    WallTemplate.Top = 200, WallTemplate.Bot = -8;
    WallTemplate.Texture = 0, WallTemplate.Effect = 0;
    WallTemplate.TopFloor = 1, WallTemplate.BotFloor = 0;

    // All input is queued before map_click because that call does not return until the band ends;
    // it takes these events one at a time through the idle hook while it waits.
    queue_move(screen_x(4200), screen_y(4096));  // beside any point
    queue_click(screen_x(4200), screen_y(4096)); // keeps the band going
    queue_click(screen_x(4096), screen_y(4096)); // the first point again: still going
    queue_click(screen_x(4352), screen_y(3840)); // point 2
    map_click(BUTTON_LEFT);
    // map_click returns on the press that hits point 2, so the release from that queue_click is
    // still waiting. Taking it here keeps TearDown from reporting unused input.
    wait_buttons_released(); // the press that made the wall

    ASSERT_EQ(WallCount, 1);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 1);
    const Wall& w = Walls[0];
    EXPECT_EQ(w.Point1, 0);
    EXPECT_EQ(w.Point2, 2);
    EXPECT_EQ(w.Flags, WALL_VISIBLE | WALL_TOPEDGE);
    EXPECT_EQ(w.Top, 200);
    EXPECT_EQ(w.Bot, -8);
    EXPECT_EQ(w.Texture, 0);
    EXPECT_EQ(w.Effect, 0);
    EXPECT_EQ(w.TopFloor, 1);
    EXPECT_EQ(w.BotFloor, 0);
    // Point 2 is 256 east and 256 south of point 0, so the stored length is the diagonal, about
    // 362.04, and not a sum of the two sides.
    EXPECT_DOUBLE_EQ(w.Length, std::sqrt(256.0 * 256 * 2));
    EXPECT_EQ(Points[0].Uses, 1);
    EXPECT_EQ(Points[2].Uses, 1);
    EXPECT_EQ(Floors[0].Uses, 1);
    EXPECT_EQ(Floors[1].Uses, 1);
    EXPECT_EQ(Textures[0].Uses, 3); // two floors and the wall
    expect_uses_match_references();
}

TEST_F(RubberBandTest, EscapeOrRightButtonEndsWithoutAWall) {
    queue_move(screen_x(4352), screen_y(4096));
    queue_key(KEY_ESCAPE);
    map_click(BUTTON_LEFT);
    EXPECT_EQ(WallCount, 0);

    // The first half sent the pointer to point 1, so the cursor is set on point 0 again to start a
    // second band from the same place.
    cursor_at(4096, 4096);
    queue_move(screen_x(4352), screen_y(4096));
    queue_buttons(BUTTON_RIGHT);
    map_click(BUTTON_LEFT);
    // The right press has ended the band but the button is still down; without this release
    // wait_buttons_released would find the queue empty and the idle hook would record a failure.
    queue_buttons(0);
    wait_buttons_released();
    EXPECT_EQ(WallCount, 0);
    EXPECT_EQ(Current, -1);
    expect_uses_match_references();
}

TEST_F(RubberBandTest, NeedsAPointToStartAndRoomInTheTable) {
    cursor_at(4000, 4000);
    // Nothing is queued on purpose: if the click started a band, the first wait would find an
    // empty queue and fail the test, even with WallCount still 0.
    map_click(BUTTON_LEFT); // no point under the cursor: nothing waits for a second point
    EXPECT_EQ(WallCount, 0);
    while (WallCount < TABLE_LIMIT) ASSERT_GE(append_wall(1, 2), 0);
    // Point 0 is a valid start, so the full wall table is the only thing left that can stop the
    // band.
    cursor_at(4096, 4096);
    map_click(BUTTON_LEFT);
    EXPECT_EQ(WallCount, TABLE_LIMIT);
}

// Three textures, floors, walls and objects that use them, for the deletion tests.
class DeleteTest : public EditorTest {
  protected:
    // Texture 0, effect 0 and points 3 and 5 are left unused. Texture 1 serves floor 1 and wall 1;
    // texture 2 serves floor 0, wall 0 and the object. Effect 1 serves both walls and effect 2
    // floor 0. Floor 0 is wall 1's top; floor 1 is wall 0's top and wall 1's bottom. The tests
    // below depend on exactly these links.
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 3; ++i) ASSERT_EQ(append_texture(), i);
        // The names, like the fade value 9 in effect 2, let a test recognise a record after it has
        // moved to another slot.
        std::strcpy(Textures[1].Name, "ONE.TEX");
        std::strcpy(Textures[2].Name, "TWO.TEX");
        for (int i = 0; i < 3; ++i) ASSERT_EQ(append_effect(), i);
        Effects[2].Param[PARAM_FADE_VALUE] = 9;
        for (int i = 0; i < 6; ++i) ASSERT_EQ(append_point(int16_t(128 * i), 0), i);
        FloorTemplate.Texture = 2, FloorTemplate.Effect = 2;
        ASSERT_EQ(append_floor(), 0);
        FloorTemplate.Texture = 1, FloorTemplate.Effect = NONE;
        ASSERT_EQ(append_floor(), 1);
        WallTemplate.Texture = 2, WallTemplate.Effect = 1, WallTemplate.TopFloor = 1;
        ASSERT_EQ(append_wall(0, 1), 0);
        WallTemplate.Texture = 1, WallTemplate.TopFloor = 0, WallTemplate.BotFloor = 1;
        ASSERT_EQ(append_wall(1, 2), 1);
        ObjectTemplate.Texture = 2;
        ASSERT_EQ(append_object(4), 0);
        expect_uses_match_references();
    }
    // Sets mode, selection and list length together, since delete_record is called without the
    // mode switch that would otherwise bring them into line.
    void select(int16_t mode, int16_t current) {
        Mode = mode;
        Current = current;
        ListCount = kind_count(mode_kind(mode));
    }
};

TEST_F(DeleteTest, DeletingTextureZeroMovesTextureTwoIntoItsSlot) {
    // Two templates point at the last texture and one at the first, to tell clamping from
    // following: after the delete the highest index is 1, so 2 becomes 1 although texture 2 itself
    // went to slot 0.
    FloorTemplate.Texture = 2, WallTemplate.Texture = 2, ObjectTemplate.Texture = 0;
    select(MODE_TEXS, 0);
    delete_record();
    ASSERT_EQ(TextureCount, 2);
    EXPECT_STREQ(Textures[0].Name, "TWO.TEX");
    EXPECT_STREQ(Textures[1].Name, "ONE.TEX");
    EXPECT_EQ(Floors[0].Texture, 0);
    EXPECT_EQ(Floors[1].Texture, 1);
    EXPECT_EQ(Walls[0].Texture, 0);
    EXPECT_EQ(Walls[1].Texture, 1);
    EXPECT_EQ(Objects[0].Texture, 0);
    // Floor 0, wall 0 and the object still use the moved texture; the count travels with the
    // record.
    EXPECT_EQ(Textures[0].Uses, 3);
    // Templates beyond the new count are pulled back, the others are left alone.
    EXPECT_EQ(FloorTemplate.Texture, 1);
    EXPECT_EQ(WallTemplate.Texture, 1);
    EXPECT_EQ(ObjectTemplate.Texture, 0);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 2);
    expect_uses_match_references();
}

TEST_F(DeleteTest, RecordsInUseAreKept) {
    struct Case {
        int16_t Mode, Current;
    } cases[] = {
        {MODE_TEXS, 1},    // floors and a wall
        {MODE_TEXS, 2},    // an object among them
        {MODE_FLOORS, 0},  // a wall's top floor
        {MODE_EFFECTS, 2}, // a floor
        {MODE_EFFECTS, 1}, // walls
    };
    for (const Case& c : cases) {
        select(c.Mode, c.Current);
        const int16_t before = kind_count(mode_kind(c.Mode));
        delete_record();
        EXPECT_EQ(kind_count(mode_kind(c.Mode)), before) << "mode " << c.Mode << " #" << c.Current;
    }
    // A point in use, picked by its list row under the pointer.
    select(MODE_POINTS, 0);
    // Rows are 15 pixels high from y = 135, so y = 155 is 5 pixels inside row 1. With the list's
    // top at 0 that row is point 1.
    queue_move(500, 135 + 15 * 1 + 5); // row 1: point 1, both walls end on it
    // queue_move only stores the event. The wait applies it and read_pointer fetches the new
    // position, and both must come before delete_record, which picks the point by the pointer.
    wait_for_input();
    read_pointer();
    delete_record();
    EXPECT_EQ(PointCount, 6);
    expect_uses_match_references();
}

TEST_F(DeleteTest, PointsAreDeletedByListRow) {
    ASSERT_EQ(append_wall(5, 0), 2); // the last point is in use: it moves with its wall
    // For points the selection is the list's first row, so row 2 below means point 1 + 2 = 3.
    select(MODE_POINTS, 1);
    queue_move(500, 135 + 15 * 2 + 5); // row 2 shows point 3, which nothing uses
    wait_for_input();
    read_pointer();
    delete_record();
    ASSERT_EQ(PointCount, 5);
    // Setup gave point i the X value 128 * i, so 640 in slot 3 identifies the former point 5.
    EXPECT_EQ(Points[3].X, 128 * 5) << "the last point moved into the slot";
    EXPECT_EQ(Points[3].Uses, 1);
    EXPECT_EQ(Walls[2].Point1, 3);
    EXPECT_EQ(Walls[2].Point2, 0);
    EXPECT_EQ(Objects[0].Point, 4);
    // The object's point 4 is in use; point 5 -> 3 keeps object and walls right.
    select(MODE_OBJECTS, 0);
    delete_record();
    EXPECT_EQ(ObjectCount, 0);
    EXPECT_EQ(Current, -1);
    EXPECT_EQ(Points[4].Uses, 0);
    expect_uses_match_references();
}

TEST_F(DeleteTest, DeletingAWallFreesItsFloorAndPoints) {
    select(MODE_WALLS, 1);
    delete_record();
    ASSERT_EQ(WallCount, 1);
    // Wall 1 was the only user of floor 0, and of point 2 as well, so both counts drop to zero.
    EXPECT_EQ(Floors[0].Uses, 0);
    EXPECT_EQ(Floors[1].Uses, 1); // wall 0's top floor
    EXPECT_EQ(Points[2].Uses, 0);
    EXPECT_EQ(Current, 0);
    expect_uses_match_references();

    // Floor 0 is free now; floor 1 moves into its slot and wall 0 follows it.
    WallTemplate.TopFloor = 1, WallTemplate.BotFloor = 0;
    select(MODE_FLOORS, 0);
    delete_record();
    ASSERT_EQ(FloorCount, 1);
    EXPECT_EQ(Walls[0].TopFloor, 0);
    EXPECT_EQ(WallTemplate.TopFloor, 0) << "pulled back";
    EXPECT_EQ(WallTemplate.BotFloor, 0);
    // Wall 0 and the object remain as users of texture 2; floor 0 was the third.
    EXPECT_EQ(Textures[2].Uses, 2) << "the deleted floor released its texture";
    EXPECT_EQ(Effects[2].Uses, 0) << "and its effect";
    expect_uses_match_references();
}

// The order matters: the walls go first to free effect 1, and the floors later to free the effect
// that floor 0 holds. An effect can be deleted only when its users are gone.
TEST_F(DeleteTest, DeletingTheOnlyRecordEmptiesTheKind) {
    FloorTemplate.Effect = 0, WallTemplate.Effect = 0;
    // Two deletes in a row work without a new selection: wall 1 moves into slot 0 and Current
    // stays there.
    select(MODE_WALLS, 0);
    delete_record();
    delete_record();
    select(MODE_EFFECTS, 0);
    delete_record(); // effect 0 is free: effect 2 moves into its slot
    EXPECT_EQ(EffectCount, 2);
    EXPECT_EQ(Effects[0].Param[PARAM_FADE_VALUE], 9);
    EXPECT_EQ(Floors[0].Effect, 0);
    delete_record(); // and is in use by floor 0
    EXPECT_EQ(EffectCount, 2);
    // This slot still holds effect 1, which lost its last users when both walls were deleted, so
    // it can go.
    select(MODE_EFFECTS, 1);
    delete_record();
    EXPECT_EQ(EffectCount, 1);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(FloorTemplate.Effect, 0);
    select(MODE_FLOORS, 0);
    delete_record();
    delete_record();
    select(MODE_EFFECTS, 0);
    delete_record();
    EXPECT_EQ(EffectCount, 0);
    EXPECT_EQ(Current, -1);
    EXPECT_EQ(FloorTemplate.Effect, -1);
    EXPECT_EQ(WallTemplate.Effect, -1);
    delete_record(); // nothing left: nothing happens
    EXPECT_EQ(EffectCount, 0);
    expect_uses_match_references();
}

TEST_F(EditOpsTest, InsertAppendsFloorsAndEffectsFromTheirTemplates) {
    ASSERT_EQ(append_texture(), 0);
    ASSERT_EQ(append_effect(), 0);
    FloorTemplate = {FLOOR_VISIBLE, 96, 0, 0, 0};
    Mode = MODE_FLOORS;
    insert_record();
    insert_record();
    EXPECT_EQ(FloorCount, 2);
    EXPECT_EQ(Current, 1);
    EXPECT_EQ(ListCount, 2);
    EXPECT_EQ(Floors[1].Flags, FLOOR_VISIBLE);
    EXPECT_EQ(Floors[1].Height, 96);
    EXPECT_EQ(Textures[0].Uses, 2);
    EXPECT_EQ(Effects[0].Uses, 2);

    Mode = MODE_EFFECTS;
    // EffectCount is 1, so slot 1 lies beyond the table's end; inserting must clear it and not
    // bring back old parameters.
    Effects[1].Param[3] = 77; // left from an earlier, unreachable record
    insert_record();
    EXPECT_EQ(EffectCount, 2);
    EXPECT_EQ(Current, 1);
    EXPECT_EQ(Effects[1].Flags, 0u);
    EXPECT_EQ(Effects[1].Param[3], 0);

    Mode = MODE_OBJECTS; // nothing to insert here
    insert_record();
    EXPECT_EQ(ObjectCount, 0);

    Mode = MODE_FLOORS;
    while (FloorCount < TABLE_LIMIT) insert_record();
    // A successful insert selects the new last record, so Current staying at 0 shows that the
    // refused one left the selection alone.
    Current = 0;
    insert_record();
    EXPECT_EQ(FloorCount, TABLE_LIMIT);
    EXPECT_EQ(Current, 0);
    expect_uses_match_references();
}

TEST_F(EditOpsTest, ANewTextureIsNamedAtOnce) {
    // The file name is lower case while the record stores upper case, so Found also depends on the
    // lookup matching across case.
    write_file("brick.tex", texture_header(64, 128, 1, 0));
    Mode = MODE_TEXS;
    // insert_record asks for the name before it returns, so the answer must be queued first;
    // KEY_CLEAR removes the offered name, or the text would not stand alone.
    queue_key(KEY_CLEAR);
    queue_text("brick.tex");
    queue_key(KEY_ENTER);
    insert_record();
    ASSERT_EQ(TextureCount, 1);
    EXPECT_STREQ(Textures[0].Name, "BRICK.TEX");
    EXPECT_EQ(Textures[0].Found, 1);
    EXPECT_EQ(Textures[0].FileHeader[6], 128);

    queue_key(KEY_ESCAPE); // keeps NONAME.TEX, which is looked for like any name
    insert_record();
    ASSERT_EQ(TextureCount, 2);
    EXPECT_STREQ(Textures[1].Name, "NONAME.TEX");
    EXPECT_EQ(Textures[1].Found, 0);
    EXPECT_EQ(Current, 1);
}

// Reference fields typed in the panel keep use counts right and fall back to the template.
TEST_F(EditOpsTest, ReferenceEditsKeepUseCounts) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(append_texture(), i);
    FloorTemplate.Texture = 1;
    ASSERT_EQ(append_floor(), 0);
    // Differs from the floor's own texture 1, so the first case shows that a bad number falls back
    // to the template and not to the old value.
    FloorTemplate.Texture = 2;
    Mode = MODE_FLOORS, Current = 0, ListCount = 1;
    queue_move(500, 140);
    wait_for_input();
    read_pointer();

    struct Case {
        const char* Typed;
        int16_t Texture;
    } cases[] = {{"7", 2}, {"0", 0}, {"-1", -1}, {"3", -1}, {"2", 2}};
    // Each case starts from the template left by the one before. With textures 0 to 2, "7" is out
    // of range and gives the template's 2; after "-1" the template is -1, so the equally invalid
    // "3" gives -1.
    for (const Case& c : cases) {
        // One panel_click asks for three fields in turn, so each needs an answer; Escape leaves
        // effect and height as they were.
        queue_key(KEY_CLEAR), queue_text(c.Typed), queue_key(KEY_ENTER); // Texture
        queue_key(KEY_ESCAPE);                                           // Effect
        queue_key(KEY_ESCAPE);                                           // Height
        panel_click();
        EXPECT_EQ(Floors[0].Texture, c.Texture) << "typed " << c.Typed;
        EXPECT_EQ(FloorTemplate.Texture, c.Texture) << "the template follows";
        expect_uses_match_references();
    }
}
