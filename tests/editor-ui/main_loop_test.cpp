// Menu bar, menu commands and the key table, driven through the main loop.
#include "fixture.h"

#include "input.h"
#include "main_loop.h"
#include "model.h"
#include "title_menu.h"

#include <unistd.h>

#include <filesystem>

class MainLoop : public EditorTest {
  protected:
    // Runs main-loop passes until the script is used up.
    void run(const std::string& events) {
        script(events + "\nkey Tab"); // a last key that does nothing ends the run
        for (int i = 0; i < 100 && starved() == 0; i++) {
            main_loop_pass();
            if (QuitRequested) break;
        }
    }
};

TEST_F(MainLoop, MenuBarLevelsAndExtents) {
    EXPECT_TRUE(bevel_at(5, 20, 635, 32, WHITE, BLACK));
    ASSERT_EQ(MenuItemCount, 2);
    EXPECT_EQ(MenuExtents[0].Left, 5); // "File": 32 wide
    EXPECT_EQ(MenuExtents[0].Right, 45);
    EXPECT_EQ(MenuExtents[1].Left, 53);
    EXPECT_EQ(MenuExtents[1].Right, 53 + 56 + 8);
    EXPECT_TRUE(text_at(9, 22, "File", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(57, 22, "Options", BLACK, LIGHT_GREY));

    run("click 20 26");
    EXPECT_EQ(MenuLevel, 1);
    EXPECT_EQ(MenuItemCount, 5);
    EXPECT_TRUE(text_at(9, 22, "<Main>", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(5 + 64 + 4, 22, "Save", BLACK, LIGHT_GREY));
    EXPECT_TRUE(filled(6, 31, 634, 31, LIGHT_GREY)); // the old items are gone

    run("click 20 26"); // <Main>
    EXPECT_EQ(MenuLevel, 0);
    run("click 80 26"); // Options
    EXPECT_EQ(MenuLevel, 2);
    EXPECT_TRUE(text_at(5 + 64 + 4, 22, "Grid", BLACK, LIGHT_GREY));
}

TEST_F(MainLoop, ClicksThatHitNothing) {
    std::vector<uint8_t> before = screen_copy();
    // Right of the last item, on an item's edge, between regions, on the border.
    run("click 300 26\nclick 45 26\nclick 415 200\nclick 412 26\nclick 420 60\nclick 7 40");
    EXPECT_EQ(MenuLevel, 0);
    EXPECT_EQ(Mode, MODE_PREFS);
    EXPECT_TRUE(same_area(before, 0, 0, 639, 449)); // all but the coordinate and prompt boxes
    EXPECT_EQ(starved(), 1);
}

namespace {
bool SunkenWhileHeld = false;
void look_at_options() {
    SunkenWhileHeld = bevel_at(53, 20, 117, 32, BLACK, WHITE);
    host_feed_mouse_buttons(0);
}
} // namespace

TEST_F(MainLoop, MenuFeedbackIsASunkenBevelWhileHeld) {
    host_feed_mouse_move(80, 26);
    host_feed_mouse_buttons(BUTTON_LEFT);
    read_pointer();
    host_set_idle_hook(look_at_options);
    menu_click();
    EXPECT_TRUE(SunkenWhileHeld);
    EXPECT_TRUE(bevel_at(53, 20, 117, 32, WHITE, BLACK));
    EXPECT_EQ(MenuLevel, 2);
}

TEST_F(MainLoop, ExitAndAltX) {
    run("click 20 26\nclick 225 26"); // File, Exit
    EXPECT_TRUE(QuitRequested);
    QuitRequested = false;
    run("key AltX");
    EXPECT_TRUE(QuitRequested);
}

TEST_F(MainLoop, KeysInEitherCase) {
    run("key g");
    EXPECT_TRUE(ShowGrid);
    run("key G");
    EXPECT_FALSE(ShowGrid);
    ViewX = 2000;
    run("key C");
    EXPECT_EQ(ViewX, 4096);
    ViewX = 2000;
    run("key c");
    EXPECT_EQ(ViewX, 4096);
    EXPECT_EQ(ViewY, 4096);
    run("key z");
    EXPECT_EQ(Zoom, 8);
    run("key Z\nkey x");
    EXPECT_EQ(Zoom, 8);
    run("key X");
    EXPECT_EQ(Zoom, 16);
}

TEST_F(MainLoop, DigitKeysSelectModes) {
    run("key 5");
    EXPECT_EQ(Mode, MODE_WALLS);
    EXPECT_TRUE(bevel_at(493, 69, 493 + 56 + 4, 82, BLACK, WHITE)); // "Walls  " sunken
    EXPECT_TRUE(bevel_at(426, 54, 426 + 60, 67, WHITE, BLACK));     // "Prefs  " raised
    run("key 8");
    EXPECT_EQ(Mode, MODE_BLANK7);
    EXPECT_EQ(Current, -1);
    EXPECT_TRUE(filled(421, 106, 624, 414, LIGHT_GREY)); // an empty panel
    EXPECT_TRUE(bevel_at(493, 84, 493 + 60, 97, BLACK, WHITE));
    run("key 9");
    EXPECT_EQ(Mode, MODE_BLANK8);
    run("key 0"); // not a mode key
    EXPECT_EQ(Mode, MODE_BLANK8);
}

TEST_F(MainLoop, ArrowKeysStepThroughRecords) {
    FloorCount = 3;
    for (int i = 0; i < 3; i++) Floors[i] = {0, int16_t(10 * i), -1, -1, 0};
    run("key 4");
    ASSERT_EQ(Mode, MODE_FLOORS);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 3);
    run("key Down\nkey Right\nkey Right");
    EXPECT_EQ(Current, 2);
    run("key Up");
    EXPECT_EQ(Current, 1);
    run("key Left\nkey Left\nkey Up");
    EXPECT_EQ(Current, 0);
    EXPECT_TRUE(text_at(472, 118, " Floor 00/02 ", BLACK, LIGHT_GREY));
}

TEST_F(MainLoop, PrevNextButtons) {
    WallCount = 2;
    PointCount = 2;
    Points[0] = {4096, 4096, 1};
    Points[1] = {4224, 4096, 1};
    Walls[0] = {1, 0, 1, 128, 0, -1, -1, -1, -1, 128.0};
    Walls[1] = {3, 1, 0, 128, 0, -1, -1, -1, -1, 128.0};
    run("key 5\nclick 600 430");
    EXPECT_EQ(Current, 1);
    EXPECT_TRUE(text_at(467, 268, " Type -     3 ", BLACK, LIGHT_GREY));
    EXPECT_TRUE(bevel_at(527, 424, 527 + 88 + 4, 437, WHITE, BLACK)); // raised again
    run("click 600 430");                                             // at the end: stays
    EXPECT_EQ(Current, 1);
    run("click 430 430\nclick 430 430");
    EXPECT_EQ(Current, 0);
}

TEST_F(MainLoop, PendingKeysAreDiscardedAfterACommand) {
    host_feed_key(0x0433); // 3, then 1 and 2 typed before the editor looked again
    host_feed_key(0x0231);
    host_feed_key(0x0332);
    main_loop_pass();
    EXPECT_EQ(Mode, MODE_POINTS);
    EXPECT_FALSE(key_waiting());
}

// Commands that reach the model, the editing operations and load/save, in a scratch
// directory.
class MainLoopFiles : public MainLoop {
  protected:
    void SetUp() override {
        MainLoop::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        Old = cwd;
        Dir = std::string(::testing::TempDir()) + "zonedit_loop_" + std::to_string(getpid());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        ASSERT_EQ(chdir(Dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(Old.c_str()), 0);
        std::filesystem::remove_all(Dir);
        MainLoop::TearDown();
    }
    std::string Old, Dir;
};

TEST_F(MainLoopFiles, SaveByKeyInEitherCaseAndFromTheFileMenu) {
    run("key s\nkey CtrlBackspace\ntype one\nkey Enter");
    EXPECT_EQ(std::filesystem::file_size("ONE.ZON"), 52u);
    EXPECT_STREQ(ZoneName, "ONE.ZON");
    run("key S\nkey CtrlBackspace\ntype two\nkey Enter");
    EXPECT_EQ(std::filesystem::file_size("TWO.ZON"), 52u);
    run("click 20 26\nclick 80 26\nkey CtrlBackspace\ntype three\nkey Enter");
    EXPECT_EQ(std::filesystem::file_size("THREE.ZON"), 52u);
    EXPECT_EQ(MenuLevel, 1); // the File items stay shown
    EXPECT_TRUE(text_at(73, 22, "Save", BLACK, LIGHT_GREY));
    EXPECT_STREQ(ZoneName, "THREE.ZON");
}

TEST_F(MainLoopFiles, NewEmptiesTheZoneAndKeepsTheGrid) {
    run("key g\nkey 3\nclick 210 245\nclick 242 245\nkey z\nkey c");
    ASSERT_EQ(PointCount, 2);
    ASSERT_EQ(Zoom, 8);
    run("click 20 26\nclick 180 26"); // File, New
    EXPECT_EQ(PointCount, 0);
    EXPECT_EQ(Zoom, 16);
    EXPECT_EQ(GridStep, 128);
    EXPECT_EQ(Mode, MODE_PREFS);
    EXPECT_EQ(Current, -1);
    EXPECT_EQ(MenuLevel, 0);
    EXPECT_TRUE(ShowGrid);
    EXPECT_TRUE(text_at(9, 22, "File", BLACK, LIGHT_GREY));
}

TEST_F(MainLoopFiles, PanelButtonsAndRecordKeys) {
    run("key 4\nkey Enter\nkey Insert\nkey Enter");
    EXPECT_EQ(FloorCount, 3);
    EXPECT_EQ(Current, 2);
    run("click 500 300 right"); // a right click in the panel deletes
    EXPECT_EQ(FloorCount, 2);
    run("key Delete\nkey Backspace");
    EXPECT_EQ(FloorCount, 0);
    EXPECT_EQ(Current, -1);
    run("key Enter");
    ASSERT_EQ(FloorCount, 1);
    // Left and right together edit; the right button alone would delete.
    host_feed_mouse_move(500, 290);
    host_feed_mouse_buttons(BUTTON_LEFT | BUTTON_RIGHT);
    script("release left");
    main_loop_pass();
    EXPECT_EQ(read_pointer(), 0);
    EXPECT_EQ(FloorCount, 1);
    EXPECT_EQ(Floors[0].Flags, 1);
    // Space clicks the panel where the pointer is, without a button.
    run("move 500 290\nkey Space");
    EXPECT_EQ(Floors[0].Flags, 0);
    EXPECT_EQ(FloorCount, 1);
}

TEST_F(MainLoopFiles, MapClicksByMode) {
    run("key 3\nclick 210 245\nclick 210 245\nclick 250 245");
    EXPECT_EQ(PointCount, 2); // the second click found the point already there
    run("key 1\nclick 242 277");
    EXPECT_EQ(Player.X, 4608);
    EXPECT_EQ(Player.Y, 3584);
    ViewX = ViewY = 4096;
    run("click 400 60 right"); // re-centre, kept inside the map
    EXPECT_EQ(ViewX, 4992);
    EXPECT_EQ(ViewY, 4992);
}
