// F8: the zone in memory checked by zonetool's checker, one finding at a time, each with
// its record selected and the map centred on it; scripted sessions through the main loop.
#include "fixture.h"

#include "check_view.h"
#include "layout.h"
#include "main_loop.h"
#include "model.h"
#include "prompt.h"
#include "zone_io.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class CheckView : public EditorTest {
  protected:
    // In a scratch directory holding the demo's textures and palette.
    void SetUp() override {
        EditorTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        Old = cwd;
        Dir = std::string(::testing::TempDir()) + "zonedit_check_" + std::to_string(getpid());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        for (const auto& e : std::filesystem::directory_iterator(DEMO_DIR)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".TEX" || ext == ".PAL")
                std::filesystem::copy_file(e.path(), Dir + "/" + e.path().filename().string());
        }
        ASSERT_EQ(chdir(Dir.c_str()), 0);
        check_leave();
    }
    void TearDown() override {
        EXPECT_EQ(chdir(Old.c_str()), 0);
        if (!HasFailure()) std::filesystem::remove_all(Dir);
        EditorTest::TearDown();
    }
    // One main-loop pass for each event.
    void events(const std::string& text) {
        script(text);
        const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
        for (int i = 0; i < lines; i++) main_loop_pass();
    }
    // Runs a whole script through the main loop, until it is used up.
    void run_script(const std::string& text) {
        script(text);
        for (int i = 0; i < 5000 && starved() == 0 && !QuitRequested; i++) main_loop_pass();
    }
    std::string Old, Dir;
};

void texture(const char* name) {
    set_name(Textures[append_texture()].Name, name);
}

// A room whose walls run counter-clockwise (so they face out of it), a point nothing
// uses, and WOOD.TEX added after the sky's texture and put on two of the walls.
void inside_out_room() {
    texture("BRICK.TEX");
    texture("TILES.TEX");
    texture("SKY.TEX");
    texture("WOOD.TEX");
    const int effect = append_effect();
    Effects[effect].Flags = EFFECT_FADING;
    FloorTemplate.Texture = 1;
    append_floor();
    append_floor();
    Floors[1].Height = 128;
    const int16_t corners[4][2] = {{4000, 4000}, {4400, 4000}, {4400, 4400}, {4000, 4400}};
    for (const auto& c : corners) append_point(c[0], c[1]);
    append_point(6000, 2000);
    WallTemplate.Flags = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;
    WallTemplate.TopFloor = 1;
    WallTemplate.BotFloor = 0;
    for (int i = 0; i < 4; i++) {
        WallTemplate.Texture = i < 2 ? 0 : 3;
        append_wall(int16_t(i), int16_t((i + 1) % 4));
    }
    Player.X = Player.Y = 4200;
}

TEST_F(CheckView, FindingsInOrderEachWithItsRecordAndPlace) {
    inside_out_room();
    events("key z\nkey z"); // zoom 4: the view can be centred anywhere but the edges
    ASSERT_EQ(Zoom, 4);
    struct Step {
        const char* Message;
        int16_t Mode, Current, ViewX, ViewY;
    } steps[] = {
        // wall 2 is the first to use texture 3: the view goes to its middle
        {"texture 3: added after texture 2, it became the sky", MODE_TEXS, 3, 4200, 4400},
        {"point 4: no wall or object uses it", MODE_POINTS, 4, 6000, 2000},
        {"walls 0-3: they face away from their room", MODE_WALLS, 0, 4200, 4000},
    };
    for (const Step& s : steps) {
        events("key F8");
        EXPECT_EQ(shown_message(), s.Message);
        EXPECT_EQ(Mode, s.Mode) << s.Message;
        EXPECT_EQ(Current, s.Current) << s.Message;
        EXPECT_EQ(ViewX, s.ViewX) << s.Message;
        EXPECT_EQ(ViewY, s.ViewY) << s.Message;
    }
    // The panel and the prompt box show it.
    EXPECT_TRUE(text_at(472, 118, " Wall 00/03 ", BLACK, LIGHT_GREY));
    EXPECT_TRUE(text_at(PROMPT_TEXT_X, PROMPT_TEXT_Y, "walls 0-3: they face away from their room",
                        BLACK, LIGHT_GREY));
    events("key F8");
    EXPECT_EQ(shown_message(), "No more problems (3 found)");
    EXPECT_EQ(Mode, MODE_WALLS); // the selection stays
    events("key F8");            // from the first again
    EXPECT_EQ(shown_message(), "texture 3: added after texture 2, it became the sky");
    EXPECT_EQ(Mode, MODE_TEXS);

    // Escape leaves: the next F8 starts from the first.
    events("key F8\nkey Escape");
    EXPECT_EQ(shown_message(), "");
    events("key F8");
    EXPECT_EQ(shown_message(), "texture 3: added after texture 2, it became the sky");
    // Other input in between neither ends the walk nor changes the zone.
    events("key 1\nkey F8");
    EXPECT_EQ(shown_message(), "point 4: no wall or object uses it");
}

// Every F8 checks the zone as it is: what was mended meanwhile is not shown.
TEST_F(CheckView, EachF8ChecksTheZoneAsItIsNow) {
    inside_out_room();
    events("key F8");
    ASSERT_EQ(shown_message(), "texture 3: added after texture 2, it became the sky");
    // Mend the walls: each one turned round.
    for (int i = 0; i < WallCount; i++) std::swap(Walls[i].Point1, Walls[i].Point2);
    events("key F8");
    EXPECT_EQ(shown_message(), "point 4: no wall or object uses it");
    events("key F8");
    EXPECT_EQ(shown_message(), "No more problems (2 found)");
    // The point gone and the sky put back in its place: nothing left.
    PointCount = 4;
    set_name(Textures[2].Name, "WOOD.TEX");
    set_name(Textures[3].Name, "SKY.TEX");
    for (int i = 0; i < WallCount; i++)
        if (Walls[i].Texture == 3) Walls[i].Texture = 2;
    events("key 3");
    events("key F8");
    EXPECT_EQ(shown_message(), "No problems found.");
    EXPECT_EQ(Mode, MODE_POINTS); // nothing to select: the mode stays
}

// The checker looks at the files too, in the editor's directory; a finding about the
// player goes to Prefs and centres the map on the start, one about the zone keeps the mode.
TEST_F(CheckView, FilesThePlayerAndTheZone) {
    inside_out_room();
    for (int i = 0; i < WallCount; i++) std::swap(Walls[i].Point1, Walls[i].Point2);
    Walls[2].Texture = Walls[3].Texture = 0;
    set_name(Textures[3].Name, "NOWHERE.TEX");
    set_name(PaletteName, "NONE.PAL");
    Player.X = 4100;
    Player.Y = 4300;
    events("key 5\nkey F8");
    EXPECT_EQ(shown_message(), "point 4: no wall or object uses it");
    events("key F8");
    EXPECT_EQ(shown_message(), "player: the palette file \"NONE.PAL\" is not in directory \".\"");
    EXPECT_EQ(Mode, MODE_PREFS);
    EXPECT_EQ(ViewX, 4100);
    EXPECT_EQ(ViewY, 4300);
    events("key F8");
    EXPECT_EQ(shown_message(), "texture 3: the file is not in directory \".\"");
    EXPECT_EQ(Mode, MODE_TEXS);
    EXPECT_EQ(Current, 3);

    editor_reset();
    events("key 4\nkey F8");
    EXPECT_EQ(shown_message(), "zone: it has no textures");
    EXPECT_EQ(Mode, MODE_FLOORS);
}

// The rooms of the guide's script (docs/editor/room.txt), built through the main loop:
// nothing to report.
TEST_F(CheckView, TheGuidesRoomsHaveNoProblems) {
    std::ifstream in(ROOM_SCRIPT);
    ASSERT_TRUE(in.good());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run_script(text);
    ASSERT_EQ(WallCount, 12);
    events("key F8");
    EXPECT_EQ(shown_message(), "No problems found.");
}

TEST(CheckLine, SubjectWithoutFileNameAndTheFindingUpToItsReason) {
    EXPECT_EQ(check_line("texture 2 \"STONE.TEX\"", "the file is not in directory \".\"; the "
                                                    "engine stops"),
              "texture 2: the file is not in directory \".\"");
    EXPECT_EQ(check_line("wall 3", "its Length is 0; the engine rejects: why"),
              "wall 3: its Length is 0");
    EXPECT_EQ(check_line("wall 3", "Masked has no effect without Visible: the engine"),
              "wall 3: Masked has no effect without Visible");
    EXPECT_EQ(check_line("point 1", "no wall or object uses it"),
              "point 1: no wall or object uses it");
}

} // namespace
