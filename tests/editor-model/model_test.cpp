// The model's initial state, File/New and the creation limits of every kind.
#include <cstring>

#include "edit_ops.h"
#include "fixture.h"
#include "model.h"
#include "title_menu.h"

using ModelTest = EditorTest;

// EXPECT rather than ASSERT, so one run lists every field that is off. ShowGrid is left to the
// callers because File/New keeps it.
static void expect_initial_state() {
    EXPECT_EQ(MenuLevel, 0);
    EXPECT_EQ(Mode, MODE_PREFS);
    EXPECT_EQ(Current, -1);
    EXPECT_EQ(ListCount, 0);
    for (RecordKind k : {KIND_POINT, KIND_TEXTURE, KIND_FLOOR, KIND_WALL, KIND_EFFECT, KIND_OBJECT})
        EXPECT_EQ(kind_count(k), 0) << "kind " << int(k);
    // The fixture's screen_x and screen_y assume this centre and zoom; with other defaults, clicks
    // placed through them would land elsewhere.
    EXPECT_EQ(ViewX, 4096);
    EXPECT_EQ(ViewY, 4096);
    EXPECT_EQ(Zoom, 16);
    EXPECT_EQ(GridStep, 128);
    EXPECT_STREQ(ZoneName, "NONAME.ZON");
    EXPECT_STREQ(PaletteName, "PALETTE.PAL");
    EXPECT_EQ(Player.X, 4096);
    EXPECT_EQ(Player.Y, 4096);
    EXPECT_EQ(Player.Height, 64);
    EXPECT_EQ(FloorTemplate.Flags, 0);
    EXPECT_EQ(FloorTemplate.Height, 0);
    EXPECT_EQ(FloorTemplate.Texture, -1);
    EXPECT_EQ(FloorTemplate.Effect, -1);
    EXPECT_EQ(WallTemplate.Flags, 0);
    EXPECT_EQ(WallTemplate.Top, 128);
    EXPECT_EQ(WallTemplate.Bot, 0);
    EXPECT_EQ(WallTemplate.Texture, -1);
    EXPECT_EQ(WallTemplate.Effect, -1);
    EXPECT_EQ(WallTemplate.TopFloor, -1);
    EXPECT_EQ(WallTemplate.BotFloor, -1);
    EXPECT_EQ(ObjectTemplate.Spare, 0);
    EXPECT_EQ(ObjectTemplate.Angle, 0);
    EXPECT_EQ(ObjectTemplate.Height, 0);
    EXPECT_EQ(ObjectTemplate.Texture, -1);
}

TEST_F(ModelTest, StartsEmptyWithDefaults) {
    expect_initial_state();
    EXPECT_FALSE(ShowGrid);
    EXPECT_FALSE(QuitRequested);
}

TEST_F(ModelTest, FileNewResetsEverythingButTheGrid) {
    // Both grid values are tried, since a reset that forced one of them would pass with that value
    // alone.
    for (bool grid : {true, false}) {
        ShowGrid = grid;
        ASSERT_GE(append_texture(), 0);
        ASSERT_GE(append_point(100, 200), 0);
        ASSERT_GE(append_point(300, 200), 0);
        ASSERT_GE(append_wall(0, 1), 0);
        ASSERT_GE(append_effect(), 0);
        // Each value here and below differs from its default, so a field the reset misses shows
        // up.
        Mode = MODE_WALLS, Current = 0, ListCount = 1, MenuLevel = 1;
        ViewX = 1600, ViewY = 6000, Zoom = 4, GridStep = 16;
        set_name(ZoneName, "ROOM.ZON");
        set_name(PaletteName, "OTHER.PAL");
        Player = {10, 20, 30};
        FloorTemplate.Texture = 0;
        WallTemplate.Top = 5;
        ObjectTemplate.Angle = 90;

        editor_init();
        expect_initial_state();
        EXPECT_EQ(ShowGrid, grid);
    }
}

// The 50th record of a table kind and the 100th point cannot be created.
TEST_F(ModelTest, CreationLimits) {
    // Points 0 and 1 come first because the walls below end on them and the objects stand on point
    // 0.
    ASSERT_GE(append_point(0, 0), 0);
    ASSERT_GE(append_point(8, 0), 0);
    struct Case {
        const char* Kind;
        int (*Append)();
        int16_t* Count;
    } cases[] = {
        {"texture", [] { return append_texture(); }, &TextureCount},
        {"floor", [] { return append_floor(); }, &FloorCount},
        {"effect", [] { return append_effect(); }, &EffectCount},
        {"wall", [] { return append_wall(0, 1); }, &WallCount},
        {"object", [] { return append_object(0); }, &ObjectCount},
    };
    for (const Case& c : cases) {
        // Indices run from 0 to 48. The next append must return -1 and leave the count at 49,
        // although a zone file may still bring in a 50th record.
        for (int i = 0; i < TABLE_LIMIT; ++i) ASSERT_EQ(c.Append(), i) << c.Kind;
        EXPECT_EQ(c.Append(), -1) << "the 50th " << c.Kind;
        EXPECT_EQ(*c.Count, 49) << c.Kind;
    }
    // Starts at 2, after the two points made above, and ends with index 98.
    for (int i = 2; i < POINT_LIMIT; ++i) ASSERT_EQ(append_point(int16_t(i * 8), 0), i);
    EXPECT_EQ(append_point(4000, 4000), -1) << "the 100th point";
    EXPECT_EQ(PointCount, 99);
    // Refused appends must not have taken references: point 0 should have 98 uses (49 walls and 49
    // objects) and point 1 only the 49 walls.
    expect_uses_match_references();
}

TEST_F(ModelTest, NegativeReferencesAreNone) {
    ASSERT_EQ(append_texture(), 0);
    // Any negative value means none, not just -1; used as an index, -5 would fall before the
    // table.
    FloorTemplate.Texture = -5;
    FloorTemplate.Effect = -1;
    ASSERT_EQ(append_floor(), 0);
    EXPECT_EQ(Textures[0].Uses, 0);
    EXPECT_EQ(uses_of(KIND_TEXTURE, -5), nullptr);
    // Releasing none must do nothing, so texture 0 still has 0 uses afterwards.
    release_ref(KIND_TEXTURE, -5);
    EXPECT_EQ(Textures[0].Uses, 0);
}
