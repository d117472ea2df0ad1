// Menu bar, menu commands and the key table, driven through the main loop.
#include "fixture.h"

#include "backups.h"
#include "history.h"
#include "input.h"
#include "main_loop.h"
#include "map_view.h"
#include "model.h"
#include "prompt.h"
#include "test_play.h"
#include "title_menu.h"
#include "zone_io.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    run("click 20 26\nclick 180 26\nkey n"); // File, New; the changes go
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

// ---- no lost work -----------------------------------------------------------------------

class NoLostWork : public MainLoop {
  protected:
    // Each test in a directory of its own.
    void SetUp() override {
        MainLoop::SetUp();
        Home = std::filesystem::current_path();
        Dir = std::filesystem::temp_directory_path() /
              ("zonedit-nolostwork-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        std::filesystem::current_path(Dir);
    }
    void TearDown() override {
        std::filesystem::current_path(Home);
        std::filesystem::remove_all(Dir);
        MainLoop::TearDown();
    }
    std::filesystem::path Home, Dir;

    // The title reads exactly this: its white pixels are the text's, and nothing white
    // follows it.
    static bool title_is(const std::string& text) {
        for (size_t i = 0; i < text.size() + 2; i++) {
            const uint8_t* glyph = host_font_glyph(i < text.size() ? uint8_t(text[i]) : ' ');
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    if ((pixel(10 + 8 * int(i) + c, 3 + r) == WHITE) !=
                        ((glyph[r] & (0x80 >> c)) != 0))
                        return false;
        }
        return true;
    }
    static std::string bytes_of(const char* file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The zone as a save would write it now.
    static std::string zone_bytes() {
        EXPECT_TRUE(write_zone_file("NOW.ZON"));
        std::string b = bytes_of("NOW.ZON");
        std::filesystem::remove("NOW.ZON");
        return b;
    }
    static bool title_marked() { return title_is("Zone Editor 2.5 - (NONAME.ZON) *"); }
};

TEST_F(NoLostWork, EveryStepUndoesAndRedoes) {
    // A room built step by step: two points, then a wall between them, then a texture
    // typed into its field; each state as a save writes it.
    std::vector<std::string> states{zone_bytes()};
    const char* edits[] = {
        "key 3\nclick 210 245", // a point
        "click 242 245",        // another
        "key 4\nkey Insert",    // Walls: a wall
        "key 2\nkey Insert\nkey Space\nkey CtrlBackspace\ntype STONEWAL.TEX\nkey Enter",
    };
    for (const char* step : edits) {
        run(step);
        states.push_back(zone_bytes());
        ASSERT_NE(states.back(), states[states.size() - 2]) << step;
    }
    EXPECT_STREQ(Textures[0].Name, "STONEWAL.TEX"); // twelve characters fit
    const int steps = history_undo_count();
    EXPECT_GE(steps, 4);
    // Undo to the start: every state on the way is one of those above, in order back.
    size_t at = states.size() - 1;
    for (int i = 0; i < steps; ++i) {
        run("key CtrlZ");
        const std::string now = zone_bytes();
        if (at > 0 && now == states[at - 1]) --at;
        EXPECT_TRUE(now == states[at]) << "undo " << i + 1;
    }
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(zone_bytes(), states[0]);
    run("key CtrlZ"); // nothing more
    EXPECT_EQ(zone_bytes(), states[0]);
    // Redo to the end.
    for (int i = 0; i < steps; ++i) run("key CtrlY");
    EXPECT_EQ(zone_bytes(), states.back());
    EXPECT_EQ(history_redo_count(), 0);
    // Ctrl+CHAR names any control key: Ctrl+z is Ctrl+Z.
    run("key Ctrl+z");
    EXPECT_EQ(history_redo_count(), 1);
    run("key Ctrl+Y");
    EXPECT_EQ(zone_bytes(), states.back());
    // A change after an undo drops what could have been redone.
    run("key CtrlZ\nkey 3\nclick 274 245");
    EXPECT_EQ(history_redo_count(), 0);
}

TEST_F(NoLostWork, TheTitleMarksUnsavedChanges) {
    EXPECT_TRUE(title_is("Zone Editor 2.5 - (NONAME.ZON)"));
    run("key 3\nclick 210 245");
    EXPECT_TRUE(title_marked());
    run("key CtrlZ");
    EXPECT_TRUE(title_is("Zone Editor 2.5 - (NONAME.ZON)")) << "back as the file is";
    run("key CtrlY\nkey s\nkey CtrlBackspace\ntype room\nkey Enter");
    EXPECT_TRUE(title_is("Zone Editor 2.5 - (ROOM.ZON)"));
}

TEST_F(NoLostWork, EscapeAtTheFilePromptsWritesAndLoadsNothing) {
    run("key 3\nclick 210 245\nkey s\nkey CtrlBackspace\ntype room\nkey Escape");
    EXPECT_FALSE(std::filesystem::exists("ROOM.ZON"));
    EXPECT_STREQ(ZoneName, "NONAME.ZON");
    // Load, with the changes: N lets the load go on, then Escape at the name.
    const std::string before = zone_bytes();
    run("key l\nkey n\nkey Escape");
    EXPECT_EQ(zone_bytes(), before);
    EXPECT_EQ(PointCount, 1);
}

TEST_F(NoLostWork, ExitAndNewAskFirst) {
    struct Case {
        const char* Events;
        bool Quits;     // Alt+X went through
        bool SavedRoom; // ROOM.ZON written
    } cases[] = {
        {"key AltX\nkey Escape", false, false},
        {"key AltX\nkey n", true, false},
        {"key AltX\nkey y\nkey CtrlBackspace\ntype room\nkey Enter", true, true},
        {"key AltX\nkey y\nkey Escape", false, false}, // the save is cancelled: stay
    };
    for (const Case& c : cases) {
        std::filesystem::remove("ROOM.ZON");
        editor_init();
        history_reset();
        QuitRequested = false;
        run("key 3\nclick 210 245");
        run(c.Events);
        EXPECT_EQ(QuitRequested, c.Quits) << c.Events;
        EXPECT_EQ(std::filesystem::exists("ROOM.ZON"), c.SavedRoom) << c.Events;
    }
    // New: Escape keeps the zone, N empties it.
    editor_init();
    history_reset();
    QuitRequested = false;
    run("key 3\nclick 210 245\nclick 20 26\nclick 180 26\nkey Escape");
    EXPECT_EQ(PointCount, 1);
    run("click 180 26\nkey n");
    EXPECT_EQ(PointCount, 0);
    run("key CtrlZ"); // and New is a step like any other
    EXPECT_EQ(PointCount, 1);
}

TEST_F(NoLostWork, SavingOverAnotherFileAsksAndKeepsABackup) {
    run("key 3\nclick 210 245\nkey s\nkey CtrlBackspace\ntype room\nkey Enter");
    const std::string first = bytes_of("ROOM.ZON");
    run("click 242 245\nkey s\nkey Enter"); // its own file: no question, a backup
    EXPECT_EQ(bytes_of("ROOM.BAK"), first);
    EXPECT_NE(bytes_of("ROOM.ZON"), first);
    std::ofstream("OTHER.ZON") << "someone else's";
    run("key s\nkey CtrlBackspace\ntype other\nkey Enter\nkey n");
    EXPECT_EQ(bytes_of("OTHER.ZON"), "someone else's");
    EXPECT_STREQ(ZoneName, "ROOM.ZON");
    run("key s\nkey CtrlBackspace\ntype other\nkey Enter\nkey y");
    EXPECT_EQ(bytes_of("OTHER.BAK"), "someone else's");
    EXPECT_EQ(bytes_of("OTHER.ZON"), bytes_of("ROOM.ZON"));
    EXPECT_STREQ(ZoneName, "OTHER.ZON");
}

TEST_F(NoLostWork, TheRecoveryCopyFollowsTheChangesAndIsOfferedAtTheNextStart) {
    EXPECT_FALSE(recovery_offer()); // none here; the first copy is due in 30 seconds
    // Points added one a change, in rows 16 pixels apart.
    int added = 0;
    auto add_points = [&](int n) {
        std::string clicks = "key 3";
        for (int i = 0; i < n; i++, added++)
            clicks += "\nclick " + std::to_string(50 + 16 * (added % 20)) + " " +
                      std::to_string(100 + 16 * (added / 20));
        run(clicks);
    };
    add_points(RECOVERY_CHANGES - 1);
    EXPECT_FALSE(std::filesystem::exists("NONAME.REC"));
    add_points(1);
    EXPECT_EQ(PointCount, RECOVERY_CHANGES);
    ASSERT_TRUE(std::filesystem::exists("NONAME.REC"));
    EXPECT_EQ(bytes_of("NONAME.REC"), zone_bytes());
    // A save: the zone is its file again, and the copy goes.
    run("key s\nkey CtrlBackspace\ntype room\nkey Enter");
    EXPECT_FALSE(std::filesystem::exists("NONAME.REC"));
    EXPECT_FALSE(std::filesystem::exists("ROOM.REC"));
    const std::string saved = bytes_of("ROOM.ZON");
    add_points(RECOVERY_CHANGES);
    ASSERT_TRUE(std::filesystem::exists("ROOM.REC"));
    const std::string unsaved = zone_bytes();
    EXPECT_EQ(bytes_of("ROOM.REC"), unsaved);

    // The editor stopped without ending normally (a crash, a killed window); it starts
    // again. Escape keeps the copy for later, N throws it away, Y takes it.
    struct Case {
        const char* Answer;
        bool Restored, Kept;
    } cases[] = {{"key Escape", false, true}, {"key y", true, true}, {"key n", false, false}};
    for (const Case& c : cases) {
        editor_init();
        history_reset();
        script(c.Answer);
        EXPECT_EQ(recovery_offer(), c.Restored) << c.Answer;
        EXPECT_EQ(std::filesystem::exists("ROOM.REC"), c.Kept) << c.Answer;
        if (c.Restored) {
            EXPECT_STREQ(ZoneName, "ROOM.ZON");
            EXPECT_EQ(zone_bytes(), unsaved);
            EXPECT_TRUE(zone_changed()) << "compared with ROOM.ZON as saved";
            draw_title(); // as the start-up does after the offer
            EXPECT_TRUE(title_is("Zone Editor 2.5 - (ROOM.ZON) *"));
        } else {
            EXPECT_EQ(PointCount, 0) << c.Answer;
        }
    }
    EXPECT_EQ(bytes_of("ROOM.ZON"), saved); // the user's file was never touched
}

// A .REC name is the recovery copy's: a zone is not saved under it, and one loaded from
// such a file keeps it, however many changes follow and however the editor ends.
TEST_F(NoLostWork, NoZoneLivesUnderARecoveryCopysName) {
    run("key 3\nclick 210 245\nkey s\nkey CtrlBackspace\ntype room.rec\nkey Enter");
    EXPECT_FALSE(std::filesystem::exists("ROOM.REC"));
    EXPECT_STREQ(ZoneName, "NONAME.ZON");

    ASSERT_TRUE(write_zone_file("OLD.REC"));
    const std::string old = bytes_of("OLD.REC");
    run("key l\nkey n\nkey CtrlBackspace\ntype old.rec\nkey Enter");
    EXPECT_STREQ(ZoneName, "OLD.REC");
    std::string clicks = "key 3";
    for (int i = 0; i < RECOVERY_CHANGES + 1; i++)
        clicks += "\nclick " + std::to_string(50 + 16 * i) + " 100";
    run(clicks);
    EXPECT_TRUE(zone_changed());
    recovery_write_now();
    recovery_remove(); // a normal end
    EXPECT_EQ(bytes_of("OLD.REC"), old);
}

// Files that end in .REC but are no copy of the editor's (not a zone file, or a name
// longer than a zone's) are not offered: N would remove them.
TEST_F(NoLostWork, OnlyTheEditorsOwnCopiesAreOffered) {
    std::ofstream("VOICE.REC") << "someone else's";
    ASSERT_TRUE(write_zone_file("A-LONGER-NAME.REC")); // 17 characters
    script("key n");
    EXPECT_FALSE(recovery_offer());
    EXPECT_EQ(bytes_of("VOICE.REC"), "someone else's");
    EXPECT_TRUE(std::filesystem::exists("A-LONGER-NAME.REC"));
    // A copy of the editor's among them is offered, and N removes it alone.
    ASSERT_TRUE(write_zone_file("ROOM.REC"));
    script("key n");
    EXPECT_FALSE(recovery_offer());
    EXPECT_FALSE(std::filesystem::exists("ROOM.REC"));
    EXPECT_EQ(bytes_of("VOICE.REC"), "someone else's");
}

// ---- work on the map ----------------------------------------------------------------------
// At the start the map shows (4096, 4096) at the pointer position (210, 245), 16 units a
// pixel; the grid step is 128.

using MapWork = NoLostWork;

TEST_F(MapWork, DraggingAPointMovesItsWallsInOneStep) {
    run("key 3\nclick 210 245\nclick 242 245\nkey 5\nclick 210 245\nclick 242 245");
    ASSERT_EQ(WallCount, 1);
    EXPECT_DOUBLE_EQ(Walls[0].Length, 512);
    const int before = history_undo_count();
    run("key 3\nmove 242 245\npress left\nmove 242 261\nmove 242 277\nrelease left");
    EXPECT_EQ(Points[1].X, 4608);
    EXPECT_EQ(Points[1].Y, 3584);
    EXPECT_DOUBLE_EQ(Walls[0].Length, std::sqrt(2.0) * 512);
    EXPECT_EQ(PointCount, 2) << "a drag adds no point";
    EXPECT_EQ(history_undo_count(), before + 1) << "one drag, one step";
    run("key CtrlZ");
    EXPECT_EQ(Points[1].Y, 4096);
    EXPECT_DOUBLE_EQ(Walls[0].Length, 512);
    // Dropped on another point, the point goes back (the prompt box says why).
    run("key CtrlY\nmove 242 277\npress left\nmove 210 245\nrelease left");
    EXPECT_EQ(Points[1].X, 4608);
    EXPECT_EQ(Points[1].Y, 3584);
}

TEST_F(MapWork, TheStartDragsInPrefsMode) {
    run("key 1\nmove 210 245\npress left\nmove 226 229\nmove 258 213\nrelease left");
    EXPECT_EQ(Player.X, 4096 + 48 * 16);
    EXPECT_EQ(Player.Y, 4096 + 32 * 16);
    run("key CtrlZ");
    EXPECT_EQ(Player.X, 4096);
    EXPECT_EQ(Player.Y, 4096);
}

TEST_F(MapWork, PointsOffTheGridArePickedAtAnyGridStep) {
    // Two points off the grid (as a typed or loaded zone has them), a fine grid.
    ASSERT_GE(append_point(4100, 4414), 0);
    ASSERT_GE(append_point(4615, 4414), 0);
    history_reset();
    run("key e\nkey CtrlBackspace\ntype 64\nkey Enter");
    // The snapped cursor lands beside them, within a pixel or two.
    run("key 5\nclick 210 225\nclick 242 225");
    ASSERT_EQ(WallCount, 1);
    EXPECT_EQ(Walls[0].Point1, 0);
    EXPECT_EQ(Walls[0].Point2, 1);
}

TEST_F(MapWork, CtrlClickOrTheMiddleButtonSelects) {
    run("key 3\nclick 210 245\nclick 242 245\nclick 242 277\nkey 5\nclick 210 245\n"
        "click 242 245\nclick 242 245\nclick 242 277");
    ASSERT_EQ(WallCount, 2);
    run("key 1\nmove 242 261\npress middle\nrelease middle"); // on the second wall's line
    EXPECT_EQ(Mode, MODE_WALLS);
    EXPECT_EQ(Current, 1);
    run("move 226 245\npress middle\nrelease middle");
    EXPECT_EQ(Current, 0);
    // In Points mode the list goes to the point.
    run("key 3\nmove 242 277\npress middle\nrelease middle");
    EXPECT_EQ(Mode, MODE_POINTS);
    EXPECT_EQ(Current, 2);
}

TEST_F(MapWork, TheWheelZoomsAroundThePointer) {
    run("move 300 300");
    const int wx = screen_to_world_x(300), wy = screen_to_world_y(300);
    run("wheel up");
    EXPECT_EQ(Zoom, 8);
    EXPECT_EQ(screen_to_world_x(300), wx);
    EXPECT_EQ(screen_to_world_y(300), wy);
    run("wheel down\nwheel down");
    EXPECT_EQ(Zoom, 16) << "16 is as far out as the map goes";
}

TEST_F(MapWork, TheRubberBandShowsAndAClickOutsideTheMapGivesTheWallUp) {
    run("key 3\nclick 210 245\nclick 274 245\nkey 5\nclick 210 245\nmove 274 245\nshot band.png\n"
        "click 500 300");
    EXPECT_EQ(WallCount, 0) << "the click outside the map gave the wall up";
    std::vector<uint8_t> indices, palette;
    int width = 0, height = 0;
    ASSERT_TRUE(read_png("band.png", &indices, &width, &height, &palette));
    int yellow = 0;
    for (int x = 225; x < 270; ++x) yellow += indices[size_t(246 * width + x)] == YELLOW;
    EXPECT_GT(yellow, 40) << "the band from the first point to the pointer is on the screen";
    EXPECT_TRUE(filled(230, 246, 260, 246, BLACK)) << "and gone with the wall";
}

TEST_F(MapWork, ACoordinateIsTypedInThePointsList) {
    run("key 3\nclick 210 245\nclick 242 245");
    const int row = panel_row_y(0) + 4;
    run("click 510 " + std::to_string(row) + "\nkey CtrlBackspace\ntype 4100\nkey Enter");
    run("click 580 " + std::to_string(row) + "\nkey CtrlBackspace\ntype 4414\nkey Enter");
    EXPECT_EQ(Points[0].X, 4100);
    EXPECT_EQ(Points[0].Y, 4414);
    // Escape keeps the value; another point's place is refused.
    run("click 510 " + std::to_string(row) + "\nkey CtrlBackspace\ntype 1\nkey Escape");
    EXPECT_EQ(Points[0].X, 4100);
    run("click 510 " + std::to_string(row + 15) + "\nkey CtrlBackspace\ntype 4100\nkey Enter");
    run("click 580 " + std::to_string(row + 15) + "\nkey CtrlBackspace\ntype 4414\nkey Enter");
    EXPECT_EQ(Points[1].X, 4100);
    EXPECT_EQ(Points[1].Y, 4096) << "point 0 is already at (4100, 4414)";
}

TEST_F(NoLostWork, TestPlaySaysWhyTheEngineRefusedTheZone) {
    test_play(); // here is no palette: the engine stops at it and says so
    EXPECT_EQ(shown_message(), "Test play: Cannot open PAL file!");
    EXPECT_FALSE(std::filesystem::exists("TESTPLAY.PNG"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              0)
        << "the zone's temporary copy is not left here";
}
