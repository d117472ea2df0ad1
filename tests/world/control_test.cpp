// The player's control, frame by frame: speeds and their run-down, the hop and the jump,
// gravity with floor and ceiling, the view keys, the mouse and the angles and rays.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "world/control.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

// The tests state positions, heights and speeds in whole units through this. The multiplication
// must not overflow 32 bits, so the whole part has to stay between -32768 and 32767.
constexpr Fixed F(int32_t v) {
    return v * FIXED_ONE;
}
// Used where rounded thirds make exact comparison awkward; a double holds any 32-bit Fixed
// exactly.
double real(Fixed v) {
    return v / 65536.0;
}

// These values index KeyState directly. The arrow UP is the keypad's entry plus 0x80, and the
// right Alt is the left one plus 0x80, so the two of a pair are separate entries.
enum : uint8_t {
    ESCAPE = 0x01,
    TAB = 0x0F,
    KEY_W = 0x11,
    KEY_A = 0x1E,
    KEY_S = 0x1F,
    KEY_D = 0x20,
    KEY_X = 0x2D,
    KEY_M = 0x32,
    PAD_STAR = 0x37,
    LEFT_ALT = 0x38,
    PAD_SLASH = 0xB5,
    RIGHT_ALT = 0xB8,
    UP = 0xC8,
    LEFT = 0xCB,
    RIGHT = 0xCD,
    DOWN = 0xD0,
    PAD_UP = 0x48,
};

// What a frame left in the mouse driver: a press not yet taken by a status read, the
// motion not yet taken, and the position.
struct MouseLeft {
    int Latched, MotionX, MotionY, X, Y;
    bool operator==(const MouseLeft&) const = default;
};
MouseLeft mouse_left() {
    MouseLeft left = {};
    int held = 0;
    host_mouse_peek_buttons(&held, &left.Latched);
    host_mouse_motion(&left.MotionX, &left.MotionY);
    host_mouse_read(&left.X, &left.Y);
    return left;
}
std::ostream& operator<<(std::ostream& out, const MouseLeft& m) {
    return out << "latched " << m.Latched << ", motion " << m.MotionX << "," << m.MotionY << ", at "
               << m.X << "," << m.Y;
}

class Control : public ::testing::Test {
  protected:
    // Several tests call this again between cases, so it must restore all state that a case can
    // change, held keys included. The closing frame is needed because movement uses the sine and
    // cosine left by the frame before; without it the first step of a test would have no valid
    // direction.
    void SetUp() override {
        test_world_reset();
        ThePlayer.Height = F(64);
        ThePlayer.HorizonRow = 100;
        ThePlayer.ShadeDistance = F(160);
        // With the floor at 0, an eye height of 64 means standing on it, which hops and jumps
        // require.
        ThePlayer.FloorBelow = &ground;
        player_control(); // standing still, facing angle 0
    }
    // The entry stays set across frames until it is released, so one press acts in each following
    // frame as a held key.
    static void press(uint8_t key) { KeyState[key] = 1; }
    static void release(uint8_t key) { KeyState[key] = 0; }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) player_control();
    }

    Floor ground = floor_at(0);
};

TEST_F(Control, ForwardSpeedRunsDownAfterRelease) {
    // The full speed of 16 applies from the first frame, with no run-up.
    press(UP);
    std::vector<Fixed> steps;
    for (int i = 0; i < 3; ++i) {
        Fixed x = ThePlayer.X;
        player_control();
        steps.push_back(ThePlayer.X - x);
    }
    EXPECT_EQ(steps, (std::vector<Fixed>{F(16), F(16), F(16)}));
    release(UP);
    steps.clear();
    for (int i = 0; i < 14; ++i) {
        Fixed x = ThePlayer.X;
        player_control();
        steps.push_back(ThePlayer.X - x);
    }
    std::vector<Fixed> expected;
    for (int k = 1; k <= 11; ++k) expected.push_back(F(16) - k * 87381); // 14.67 .. 1.33
    // The braking of 87381 is 16 / 12 rounded down, so twelve steps take off 1048572 of 1048576
    // raw units. The remaining 4 are still moved in the twelfth frame, and the next step would go
    // below zero and stops at it.
    expected.insert(expected.end(), {4, 0, 0});
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(ThePlayer.Y, 0);
}

TEST_F(Control, TurnRunsDownTowardMinusInfinity) {
    const struct {
        uint8_t Key;
        std::vector<int16_t> Changes;
    } cases[] = {{LEFT, {6, 4, 3, 2, 0, 0}}, {RIGHT, {-6, -5, -4, -3, -1, 0}}};
    for (const auto& c : cases) {
        // The cases share one player without a new SetUp, so leftover speed from the left turn
        // would spoil the right one.
        ThePlayer.TurnSpeed = ThePlayer.TurnDecel = 0;
        std::vector<int16_t> changes;
        press(c.Key);
        for (int i = 0; i < 6; ++i) {
            int16_t heading = ThePlayer.Heading;
            player_control();
            // The heading takes whole degrees rounded down, while the speed keeps its fraction.
            // With the 87381 braking, three steps from 6 leave 131073 raw units, just over 2,
            // which turns by 2. From -6 they leave -131073, just below -2, which turns by -3.
            changes.push_back(static_cast<int16_t>(ThePlayer.Heading - heading));
            // The key is down for the first frame only; the later releases change nothing.
            release(c.Key);
        }
        EXPECT_EQ(changes, c.Changes);
    }
}

TEST_F(Control, WalkingBobsTheEye) {
    press(UP);
    std::vector<double> eye;
    std::vector<Fixed> climb;
    for (int i = 0; i < 13; ++i) {
        // The hop starts at 8 after that frame's height is settled, so the first eye height is
        // still 64. Gravity then takes about 2.67 off the climb before each move, giving changes
        // of 5.33, 2.67, 0, -2.67 and -5.33.
        player_control();
        eye.push_back(real(ThePlayer.Height));
        climb.push_back(ThePlayer.ClimbSpeed);
    }
    // The hop of the first frame, up to 72.0, down again, landing on the sixth frame
    // after it with the next hop; then the same again.
    const double expected[] = {64, 69.33, 72, 72, 69.33, 64, 64, 69.33, 72, 72, 69.33, 64, 64};
    // Gravity is a rounded third, so the heights miss these figures by a tiny fraction.
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(eye[i], expected[i], 0.01) << i;
    EXPECT_EQ(climb[0], F(8));
    EXPECT_NE(climb[5], 0); // 64.00015 above the floor: still in the air
    EXPECT_EQ(climb[6], F(8));
    EXPECT_EQ(climb[12], F(8));
}

TEST_F(Control, JumpAndHop) {
    press(TAB);
    player_control();
    EXPECT_EQ(ThePlayer.ClimbSpeed, F(20));
    EXPECT_EQ(ThePlayer.ForwardSpeed, 0);
    player_control(); // in the air: Tab held does nothing until the player stands again
    EXPECT_EQ(ThePlayer.ClimbSpeed, F(20) - Gravity);

    // Walking takes precedence over Tab: with both keys down the climb is the hop's 8, not the
    // jump's 20.
    SetUp();
    press(TAB);
    press(UP);
    player_control();
    EXPECT_EQ(ThePlayer.ClimbSpeed, F(8));
}

TEST_F(Control, AltTabGlidesForwardWithHalfTheBraking) {
    auto moving_frames = [] {
        int n = 0;
        // The frame that brings the speed to zero is counted too. The limit of 40 ends the loop if
        // the speed never runs out.
        for (int i = 0; i < 40 && ThePlayer.ForwardSpeed > 0; ++i, ++n) player_control();
        return n;
    };
    press(LEFT_ALT);
    press(TAB);
    Fixed x = ThePlayer.X;
    player_control();
    EXPECT_EQ(ThePlayer.ClimbSpeed, F(20));
    EXPECT_EQ(ThePlayer.X - x, F(16));
    // Half the braking is 43690, and 24 frames of it leave 16 raw units of the speed, so the 25th
    // frame stops the player.
    EXPECT_EQ(ThePlayer.ForwardDecel, 87381 >> 1);
    release(LEFT_ALT);
    release(TAB);
    EXPECT_EQ(moving_frames(), 25); // 24 frames of run-down, then the stop

    SetUp();
    press(UP);
    player_control();
    release(UP);
    EXPECT_EQ(moving_frames(), 13); // walking: 12 frames
}

TEST_F(Control, RightAltGlidesToo) {
    press(RIGHT_ALT);
    press(TAB);
    player_control();
    EXPECT_EQ(ThePlayer.ForwardSpeed, F(16));
}

TEST_F(Control, LowRoomHoldsTheEyeUnderTheCeiling) {
    // The eye is kept 48 below the ceiling, here at 52, although standing on the floor would put
    // it at 64. The ceiling wins, and repeated frames show that the two rules don't make the eye
    // jitter.
    Floor ceiling = floor_at(100);
    ThePlayer.CeilingAbove = &ceiling;
    for (int i = 0; i < 5; ++i) {
        player_control();
        EXPECT_EQ(ThePlayer.Height, F(52));
        EXPECT_EQ(ThePlayer.ClimbSpeed, 0);
    }
}

TEST_F(Control, JumpBouncesOffTheCeiling) {
    // The highest eye position is 120 - 48 = 72. The second frame would climb 17.33 from 64 to
    // 81.33, so the height is cut to 72 and the climb changes sign at its full size.
    Floor ceiling = floor_at(120);
    ThePlayer.CeilingAbove = &ceiling;
    press(TAB);
    player_control();
    player_control();
    EXPECT_EQ(ThePlayer.Height, F(72));
    EXPECT_EQ(ThePlayer.ClimbSpeed, -(F(20) - Gravity));
}

TEST_F(Control, FallingWithoutFloorStopsAtTheLowestHeight) {
    ThePlayer.FloorBelow = nullptr;
    frames(400);
    // Without a floor, -16000 serves as the ground, and the eye rests 64 above it. The limit also
    // keeps a long fall from running past the range of a Fixed.
    EXPECT_EQ(ThePlayer.Height, F(-16000 + 64));
}

// Headings grow counterclockwise, with 0 along +X and 90 along +Y. With Alt, the turn keys move
// the player at right angles to the heading: at 90, left is -X. The keypad's own up entry moves
// nothing.
TEST_F(Control, MovementDirections) {
    const struct {
        int16_t Heading;
        std::vector<uint8_t> Keys;
        int32_t Dx, Dy;
    } cases[] = {
        {0, {UP}, 16, 0},
        {0, {DOWN}, -16, 0},
        {90, {UP}, 0, 16},
        {180, {UP}, -16, 0},
        {0, {LEFT_ALT, LEFT}, 0, 16},
        {0, {RIGHT_ALT, RIGHT}, 0, -16},
        {90, {LEFT_ALT, LEFT}, -16, 0},
        {0, {PAD_UP}, 0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        ThePlayer.Heading = c.Heading;
        player_control(); // the angles of the new heading
        for (uint8_t k : c.Keys) press(k);
        Fixed x = ThePlayer.X, y = ThePlayer.Y;
        player_control();
        EXPECT_EQ(ThePlayer.X - x, F(c.Dx)) << c.Heading << " " << int(c.Keys.back());
        EXPECT_EQ(ThePlayer.Y - y, F(c.Dy)) << c.Heading << " " << int(c.Keys.back());
        EXPECT_EQ(ThePlayer.Heading, c.Heading); // Alt: no turn
    }
}

TEST_F(Control, ATurnMovesAlongTheOldHeadingFirst) {
    press(LEFT);
    press(UP);
    player_control();
    EXPECT_EQ(ThePlayer.X, F(16));
    EXPECT_EQ(ThePlayer.Y, 0);
    EXPECT_EQ(ThePlayer.Heading, 6);
    // The angles are kept for the negated heading, which is why the movement along Y takes a minus
    // sign in the next check. That frame moves about 1.67 along Y, using 6 degrees even though it
    // turns further itself.
    EXPECT_EQ(ThePlayer.MoveSin, sin_deg(-6));
    Fixed y = ThePlayer.Y;
    player_control();
    EXPECT_EQ(ThePlayer.Y - y, -fixed_mul(sin_deg(-6), F(16)));
}

TEST_F(Control, HeadingIsBroughtBackByWholeTurns) {
    // One step of 6 gives 30004, past the limit of 30000. Taking off 83 whole turns leaves 124,
    // and since the direction is the same, the sine and cosine may be compared with those of the
    // unreduced angle.
    ThePlayer.Heading = 29998;
    press(LEFT);
    player_control();
    EXPECT_EQ(ThePlayer.Heading, 30004 % 360);
    EXPECT_EQ(ThePlayer.MoveSin, sin_deg(static_cast<int16_t>(-30004)));
    EXPECT_EQ(ThePlayer.MoveCos, cos_deg(static_cast<int16_t>(-30004)));
    release(LEFT);

    SetUp();
    ThePlayer.Heading = -29998;
    press(RIGHT);
    player_control();
    // The remainder keeps its sign, so a heading that ran out on the negative side comes back as
    // -124, not 236.
    EXPECT_EQ(ThePlayer.Heading, -(30004 % 360));
    release(RIGHT);

    // Turning one way for a long time never leaves the range.
    SetUp();
    press(LEFT);
    // This adds up to 120000 degrees, far beyond the 32767 an int16_t can hold, so the reduction
    // has to work repeatedly.
    for (int i = 0; i < 20000; ++i) {
        player_control();
        ASSERT_LE(ThePlayer.Heading, 30000);
    }
}

TEST_F(Control, ViewKeys) {
    const struct {
        uint8_t Key;
        int16_t Row, Look, ExpectedRow, ExpectedLook;
    } cases[] = {
        {KEY_W, 100, 0, 108, 0},  {KEY_W, 196, 0, 200, 0},       {KEY_X, 100, 0, 92, 0},
        {KEY_X, 4, 0, 0, 0},      {KEY_A, 100, 0, 100, 8},       {KEY_A, 100, 156, 100, 160},
        {KEY_D, 100, 0, 100, -8}, {KEY_D, 100, -156, 100, -160}, {KEY_S, 37, -90, 100, 0},
    };
    for (const auto& c : cases) {
        // Row and look are set directly for each case, and a step of 8 is cut at the limits: 196 +
        // 8 becomes 200 and -156 - 8 becomes -160. KEY_S restores both to the centre in one frame.
        ThePlayer.HorizonRow = c.Row;
        ThePlayer.LookOffset = c.Look;
        press(c.Key);
        player_control();
        release(c.Key);
        EXPECT_EQ(ThePlayer.HorizonRow, c.ExpectedRow) << int(c.Key);
        EXPECT_EQ(ThePlayer.LookOffset, c.ExpectedLook) << int(c.Key);
    }
}

TEST_F(Control, ShadeKeys) {
    const struct {
        uint8_t Key;
        int32_t Start, Expected;
    } cases[] = {
        {PAD_STAR, 160, 176}, {PAD_STAR, 1020, 1024}, {PAD_SLASH, 160, 144}, {PAD_SLASH, 70, 64}};
    for (const auto& c : cases) {
        // A step is 16, held between 64 and 1024: 1020 + 16 is cut to 1024 and 70 - 16 is raised
        // to 64.
        ThePlayer.ShadeDistance = F(c.Start);
        press(c.Key);
        player_control();
        release(c.Key);
        EXPECT_EQ(ThePlayer.ShadeDistance, F(c.Expected)) << int(c.Key) << " " << c.Start;
    }
}

TEST_F(Control, EscapeEndsTheLoopOnAnyChangeOfItsEntry) {
    frames(3);
    EXPECT_EQ(QuitFlag, 0);
    // The order matters, because the entry is compared with its state in the last frame. Setting
    // it to 1 is the first change, and going back to 0 is the second, so a release ends the loop
    // as well.
    for (uint8_t state : {1, 0}) {
        QuitFlag = 0;
        KeyState[ESCAPE] = state;
        player_control();
        EXPECT_EQ(QuitFlag, 1) << int(state);
    }
}

TEST_F(Control, ViewAnglesAndEdgeRays) {
    // The left and right rays combine these two lengths, about 0.83 along the view and 0.55 across
    // it. Turning the view by 90 degrees swaps them between X and Y.
    const Fixed K1 = 0xD504, K2 = 0x8E00;
    // Facing +X: the left ray points ahead and to the left, Y negated.
    EXPECT_EQ(ThePlayer.ViewCos, F(1));
    EXPECT_EQ(ThePlayer.LeftRayX, K1);
    EXPECT_EQ(ThePlayer.LeftRayY, -K2);
    EXPECT_EQ(ThePlayer.RightRayX, K1);
    EXPECT_EQ(ThePlayer.RightRayY, K2);
    // Facing north, by heading or by looking: the left ray leans west.
    for (auto [heading, look] : {std::pair<int16_t, int16_t>{90, 0}, {0, 90}, {45, 45}}) {
        ThePlayer.Heading = heading;
        ThePlayer.LookOffset = look;
        player_control();
        EXPECT_EQ(ThePlayer.ViewSin, F(-1)) << heading;
        EXPECT_EQ(ThePlayer.LeftRayX, -K2) << heading;
        EXPECT_EQ(ThePlayer.LeftRayY, -K1) << heading;
        EXPECT_EQ(ThePlayer.RightRayX, K2) << heading;
        EXPECT_EQ(ThePlayer.RightRayY, -K1) << heading;
        // Movement follows the heading alone. Looking 90 degrees aside turns the rays but leaves
        // the walking direction at 0.
        EXPECT_EQ(ThePlayer.MoveSin, sin_deg(static_cast<int16_t>(-heading)));
    }
}

TEST_F(Control, MouseIsIgnoredWhileSteeringIsOff) {
    MousePresent = 1;
    host_feed_mouse_buttons(1);
    host_feed_mouse_motion(100, -100); // from the middle, (320, 100), to (420, 0)
    Player before = ThePlayer;
    player_control();
    // Neither the status, nor the motion was taken, nor the pointer put anywhere.
    EXPECT_EQ(mouse_left(), (MouseLeft{1, 100, -100, 420, 0}));
    EXPECT_EQ(ThePlayer.Heading, before.Heading);
    EXPECT_EQ(ThePlayer.ClimbSpeed, 0);
    EXPECT_EQ(ThePlayer.X, before.X);
}

TEST_F(Control, MSwitchesSteeringOncePerPress) {
    MousePresent = 1;
    std::vector<int> seen;
    press(KEY_M);
    KeyPressed[KEY_M] = 1; // as the handler marks a key that went down
    for (int i = 0; i < 10; ++i) {
        player_control();
        seen.push_back(MouseSteering);
    }
    EXPECT_EQ(seen, std::vector<int>(10, 1)); // held for 10 frames: switched once
    release(KEY_M);
    frames(2);
    EXPECT_EQ(MouseSteering, 1);
    press(KEY_M); // the next press switches back, even when the handler was not asked
    frames(3);
    EXPECT_EQ(MouseSteering, 0);
    release(KEY_M);
    // Down and up again between two frames: one switch.
    KeyPressed[KEY_M] = 1;
    frames(2);
    EXPECT_EQ(MouseSteering, 1);
    // Released and pressed again between two frames while held before: a second press.
    press(KEY_M);
    frames(1);
    EXPECT_EQ(MouseSteering, 0);
    KeyPressed[KEY_M] = 1;
    frames(1);
    EXPECT_EQ(MouseSteering, 1);
    release(KEY_M);
    frames(1);
    // Without a mouse a press leaves steering off.
    MousePresent = 0;
    KeyPressed[KEY_M] = 1;
    frames(1);
    EXPECT_EQ(MouseSteering, 0);
    KeyPressed[KEY_M] = 1;
    frames(1);
    EXPECT_EQ(MouseSteering, 0);
}

TEST_F(Control, AKeyTappedBetweenTwoFramesActsInOne) {
    const struct {
        uint8_t Key;
        Fixed Player::*Field;
        Fixed Once; // after the frame of the tap
    } cases[] = {
        {UP, &Player::ForwardSpeed, F(16)},
        {DOWN, &Player::ForwardSpeed, F(-16)},
        {LEFT, &Player::TurnSpeed, F(6)},
        {RIGHT, &Player::TurnSpeed, F(-6)},
        {TAB, &Player::ClimbSpeed, F(20)},
        {PAD_STAR, &Player::ShadeDistance, F(176)},
        {PAD_SLASH, &Player::ShadeDistance, F(144)},
    };
    for (const auto& c : cases) {
        SetUp();
        KeyPressed[c.Key] = 1; // went down and up again: KeyState is 0
        player_control();
        EXPECT_EQ(ThePlayer.*c.Field, c.Once) << int(c.Key);
        EXPECT_EQ(KeyPressed[c.Key], 0) << int(c.Key); // seen
        Player after = ThePlayer;
        player_control(); // the next frame: no key
        if (c.Field == &Player::ShadeDistance)
            EXPECT_EQ(ThePlayer.ShadeDistance, after.ShadeDistance) << int(c.Key);
        else
            EXPECT_NE(ThePlayer.*c.Field, c.Once) << int(c.Key);
    }
    // The view keys step once.
    for (auto [key, horizon, look] : {std::tuple<uint8_t, int, int>{KEY_W, 108, 0},
                                      {KEY_X, 92, 0},
                                      {KEY_A, 100, 8},
                                      {KEY_D, 100, -8}}) {
        SetUp();
        KeyPressed[key] = 1;
        frames(3);
        EXPECT_EQ(ThePlayer.HorizonRow, horizon) << int(key);
        EXPECT_EQ(ThePlayer.LookOffset, look) << int(key);
    }
}

TEST_F(Control, MouseMotionSteersBeyondItsThresholds) {
    const struct {
        int32_t Dx, Dy;
        bool Alt;
        Fixed Turn, Forward, Side;
    } cases[] = {
        {31, -31, false, 0, 0, 0},    {32, 0, false, F(-6), 0, 0},  {-32, 0, false, F(6), 0, 0},
        {0, -32, false, 0, F(16), 0}, {0, 40, false, 0, F(-16), 0}, {32, 0, true, 0, 0, F(-16)},
        {-500, 0, true, 0, 0, F(16)},
    };
    for (const auto& c : cases) {
        SetUp();
        MousePresent = MouseSteering = 1;
        host_feed_mouse_motion(c.Dx, c.Dy);
        if (c.Alt) press(LEFT_ALT);
        player_control();
        release(LEFT_ALT);
        EXPECT_EQ(ThePlayer.TurnSpeed, c.Turn) << c.Dx << "," << c.Dy;
        EXPECT_EQ(ThePlayer.ForwardSpeed, c.Forward) << c.Dx << "," << c.Dy;
        EXPECT_EQ(ThePlayer.SideSpeed, c.Side) << c.Dx << "," << c.Dy;
        MouseLeft left = mouse_left();
        EXPECT_EQ(left.MotionX, 0) << c.Dx; // taken
        EXPECT_EQ(left.MotionY, 0) << c.Dy;
    }
}

TEST_F(Control, ProportionalMouseTurnsByItsMotion) {
    MousePresent = MouseSteering = 1;
    MouseTurnProportional = 1;
    const struct {
        int32_t Dx;
        int16_t Turned; // degrees this frame, left positive
    } steps[] = {{-10, 2}, {-2, 1}, {3, 0}, {5, -2}, {-400, 100}, {0, 0}, {1, 0}, {-1, 0}};
    for (const auto& step : steps) {
        int16_t before = ThePlayer.Heading;
        host_feed_mouse_motion(step.Dx, 0);
        player_control();
        EXPECT_EQ(ThePlayer.Heading - before, step.Turned) << step.Dx;
        EXPECT_EQ(ThePlayer.TurnSpeed, 0) << step.Dx; // no run-down after it
    }
    // With Alt the motion steps sideways as with the keys rule; vertical motion walks.
    host_feed_mouse_motion(-40, -40);
    press(LEFT_ALT);
    int16_t before = ThePlayer.Heading;
    player_control();
    EXPECT_EQ(ThePlayer.Heading, before);
    EXPECT_EQ(ThePlayer.SideSpeed, F(16));
    EXPECT_EQ(ThePlayer.ForwardSpeed, F(16));
    release(LEFT_ALT);
    // A heading far from zero comes back by whole turns however far the mouse goes.
    ThePlayer.Heading = 29990;
    host_feed_mouse_motion(-32000, 0);
    player_control();
    EXPECT_EQ(ThePlayer.Heading, (29990 + 8000) % 360);
}

TEST_F(Control, LeftButtonAloneJumps) {
    MousePresent = MouseSteering = 1;
    for (auto [buttons, climb] : {std::pair<int32_t, Fixed>{1, F(20)}, {3, 0}}) {
        SetUp();
        MousePresent = MouseSteering = 1;
        host_feed_mouse_buttons(buttons);
        player_control();
        EXPECT_EQ(ThePlayer.ClimbSpeed, climb) << buttons;
    }
}

TEST_F(Control, RightButtonLooksWhereThePointerIs) {
    const struct {
        int32_t Column, Row;
        int16_t Look;
    } cases[] = {{0, 37, 160}, {638, 150, -159}, {320, 100, 0}};
    for (const auto& c : cases) {
        SetUp();
        MousePresent = MouseSteering = 1;
        host_feed_mouse_buttons(2);
        host_feed_mouse_motion(200, 0); // ignored in a free-look frame
        host_mouse_set_position(c.Column, c.Row);
        player_control();
        EXPECT_EQ(ThePlayer.LookOffset, c.Look) << c.Column;
        EXPECT_EQ(ThePlayer.HorizonRow, c.Row) << c.Column;
        EXPECT_EQ(ThePlayer.TurnSpeed, 0);
        // The motion is left; the pointer is put back where this view would put it.
        MouseLeft left = mouse_left();
        EXPECT_EQ(left.MotionX, 200) << c.Column;
        EXPECT_EQ(left.X, (160 - c.Look) * 2) << c.Column;
        EXPECT_EQ(left.Y, c.Row) << c.Column;
    }
}

} // namespace
