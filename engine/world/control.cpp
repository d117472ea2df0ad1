// The player's control: keys and mouse into speeds, gravity, the floor and ceiling,
// movement, view angles and the rays through the screen edges. Every speed is per frame.
#include "world/control.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "world/world.h"

int16_t QuitFlag = 0;
Fixed ForwardBrake = 0;
Fixed SideBrake = 0;
Fixed TurnBrake = 0;
Fixed Gravity = 0;
uint8_t SteeringKeyWasDown = 0;
uint8_t MouseTurnProportional = 0;
int32_t MouseTurnRest = 0;

namespace {

enum : uint8_t {
    KEY_ESCAPE = 0x01,
    KEY_TAB = 0x0F,
    KEY_W = 0x11,
    KEY_S = 0x1F,
    KEY_A = 0x1E,
    KEY_D = 0x20,
    KEY_X = 0x2D,
    KEY_M = 0x32,
    KEY_PAD_STAR = 0x37,
    KEY_LEFT_ALT = 0x38,
    KEY_PAD_SLASH = 0xB5,
    KEY_RIGHT_ALT = 0xB8,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
};

constexpr Fixed FULL_SPEED = 16 * FIXED_ONE;
constexpr Fixed TURN_SPEED = 6 * FIXED_ONE;
constexpr Fixed HOP_SPEED = 8 * FIXED_ONE;
constexpr Fixed JUMP_SPEED = 20 * FIXED_ONE;
constexpr Fixed EYE_BELOW_CEILING = 48 * FIXED_ONE;
constexpr Fixed NO_FLOOR_HEIGHT = -16000 * FIXED_ONE;
constexpr Fixed NO_CEILING_HEIGHT = 16000 * FIXED_ONE;
constexpr int32_t VIEW_STEP = 8;
constexpr int32_t HORIZON_CENTRE = 100;
constexpr int32_t HORIZON_MAX = 200;
constexpr int32_t LOOK_MAX = 160;
constexpr Fixed SHADE_STEP = 16 * FIXED_ONE;
constexpr Fixed SHADE_MIN = 64 * FIXED_ONE;
constexpr Fixed SHADE_MAX = 1024 * FIXED_ONE;
constexpr int16_t HEADING_LIMIT = 30000;

// Down now, or pressed and released again since the last frame (a tap counts once).
bool key(uint8_t code) {
    return KeyState[code] != 0 || KeyPressed[code] != 0;
}

int64_t magnitude(int32_t v) {
    return v < 0 ? -static_cast<int64_t>(v) : v;
}

void brake(Fixed* speed, Fixed* decel) {
    if (magnitude(*decel) > magnitude(*speed)) {
        *speed = 0;
        *decel = 0;
    }
    *speed = fixed_sub(*speed, *decel);
}

// Each step of a walk starts with a small hop while the player stands.
void hop(Player& p) {
    if (p.ClimbSpeed == 0) p.ClimbSpeed = HOP_SPEED;
}

int16_t clamp16(int32_t v, int32_t lo, int32_t hi) {
    return static_cast<int16_t>(v < lo ? lo : v > hi ? hi : v);
}

void floor_and_ceiling(Player& p) {
    Fixed floor = p.FloorBelow ? p.FloorBelow->Height : NO_FLOOR_HEIGHT;
    Fixed ceiling = p.CeilingAbove ? p.CeilingAbove->Height : NO_CEILING_HEIGHT;
    if (fixed_sub(p.Height, floor) <= EYE_ABOVE_FLOOR) {
        p.Height = fixed_add(floor, EYE_ABOVE_FLOOR);
        p.ClimbSpeed = 0;
    }
    // Second, so it decides in a room lower than the two distances together.
    if (fixed_sub(ceiling, p.Height) <= EYE_BELOW_CEILING) {
        p.Height = fixed_sub(ceiling, EYE_BELOW_CEILING);
        p.ClimbSpeed = fixed_sub(0, p.ClimbSpeed);
    }
}

} // namespace

void player_control() {
    Player& p = ThePlayer;

    brake(&p.ForwardSpeed, &p.ForwardDecel);
    brake(&p.SideSpeed, &p.SideDecel);
    brake(&p.TurnSpeed, &p.TurnDecel);

    p.ClimbSpeed = fixed_sub(p.ClimbSpeed, Gravity);
    p.Height = fixed_add(p.Height, p.ClimbSpeed);
    floor_and_ceiling(p);

    // M switches once per press: when it went down since the last frame, or is down and
    // was not then. Held, it changes nothing more.
    bool steering_key = key(KEY_M);
    if (KeyPressed[KEY_M] || (steering_key && !SteeringKeyWasDown))
        MouseSteering = (!MouseSteering && MousePresent) ? 1 : 0;
    SteeringKeyWasDown = steering_key ? 1 : 0;

    bool alt = key(KEY_LEFT_ALT) || key(KEY_RIGHT_ALT);
    int32_t buttons = 0;
    int32_t dx = 0, dy = 0;
    int32_t turn_mickeys = 0; // turned by the motion itself
    if (MouseSteering) {
        int32_t column = 0, row = 0;
        buttons = read_mouse_position(&column, &row);
        if (buttons == 2) {
            // Free look: the pointer stands for the view; motion is ignored this frame.
            p.HorizonRow = static_cast<int16_t>(row);
            p.LookOffset = static_cast<int16_t>(LOOK_MAX - (column >> 1));
        } else {
            read_mouse_motion(&dx, &dy);
            if (MouseTurnProportional && !alt) {
                turn_mickeys = dx;
                dx = 0;
            }
            if (magnitude(dx) < MouseThresholdX) dx = 0;
            if (magnitude(dy) < MouseThresholdY) dy = 0;
        }
    }

    if (key(KEY_W)) p.HorizonRow = clamp16(p.HorizonRow + VIEW_STEP, INT16_MIN, HORIZON_MAX);
    if (key(KEY_X)) p.HorizonRow = clamp16(p.HorizonRow - VIEW_STEP, 0, INT16_MAX);
    if (key(KEY_A)) p.LookOffset = clamp16(p.LookOffset + VIEW_STEP, INT16_MIN, LOOK_MAX);
    if (key(KEY_D)) p.LookOffset = clamp16(p.LookOffset - VIEW_STEP, -LOOK_MAX, INT16_MAX);
    if (key(KEY_S)) {
        p.HorizonRow = HORIZON_CENTRE;
        p.LookOffset = 0;
    }

    // The pointer mirrors the view, ready for the next free look.
    if (MouseSteering) set_mouse_position((LOOK_MAX - p.LookOffset) * 2, p.HorizonRow);

    if (key(KEY_LEFT) || dx < 0) {
        if (!alt) {
            p.TurnSpeed = TURN_SPEED;
            p.TurnDecel = TurnBrake;
        } else {
            hop(p);
            p.SideSpeed = FULL_SPEED;
            p.SideDecel = SideBrake;
        }
    }
    if (key(KEY_RIGHT) || dx > 0) {
        if (!alt) {
            p.TurnSpeed = -TURN_SPEED;
            p.TurnDecel = fixed_sub(0, TurnBrake);
        } else {
            hop(p);
            p.SideSpeed = -FULL_SPEED;
            p.SideDecel = fixed_sub(0, SideBrake);
        }
    }
    if (key(KEY_UP) || dy < 0) {
        hop(p);
        p.ForwardSpeed = FULL_SPEED;
        p.ForwardDecel = ForwardBrake;
    }
    if (key(KEY_DOWN) || dy > 0) {
        hop(p);
        p.ForwardSpeed = -FULL_SPEED;
        p.ForwardDecel = fixed_sub(0, ForwardBrake);
    }
    // A hop set above makes the climb speed non-zero: walking and jumping together hops.
    if ((key(KEY_TAB) || buttons == 1) && p.ClimbSpeed == 0) {
        p.ClimbSpeed = JUMP_SPEED;
        if (alt) {
            p.ForwardSpeed = FULL_SPEED;
            p.ForwardDecel = ForwardBrake >> 1; // the long glide
        }
    }

    if (key(KEY_PAD_SLASH)) {
        p.ShadeDistance = fixed_sub(p.ShadeDistance, SHADE_STEP);
        if (p.ShadeDistance < SHADE_MIN) p.ShadeDistance = SHADE_MIN;
    }
    if (key(KEY_PAD_STAR)) {
        p.ShadeDistance = fixed_add(p.ShadeDistance, SHADE_STEP);
        if (p.ShadeDistance > SHADE_MAX) p.ShadeDistance = SHADE_MAX;
    }

    // Start-up leaves FFh in Escape's entry; any press or release changes it.
    if (KeyState[KEY_ESCAPE] != 0xFF) QuitFlag = 1;
    for (volatile uint8_t& pressed : KeyPressed) pressed = 0; // seen

    // The whole part of the turn speed, toward minus infinity. Far from zero the heading
    // is brought back by whole turns, so it never leaves the 16-bit range.
    int32_t mouse_turn = 0;
    if (turn_mickeys != 0) {
        // Motion to the left turns left, which is a larger heading.
        int32_t total = MouseTurnRest - turn_mickeys;
        mouse_turn = total / MOUSE_MICKEYS_PER_DEGREE;
        MouseTurnRest = total - mouse_turn * MOUSE_MICKEYS_PER_DEGREE;
    }
    int32_t heading = p.Heading + fixed_int(p.TurnSpeed) + mouse_turn;
    if (heading > HEADING_LIMIT || heading < -HEADING_LIMIT) heading = heading % 360;
    p.Heading = static_cast<int16_t>(heading);

    // Moved along the previous frame's heading.
    p.X = fixed_add(p.X, fixed_mul(p.MoveCos, p.ForwardSpeed));
    p.Y = fixed_sub(p.Y, fixed_mul(p.MoveSin, p.ForwardSpeed));
    p.X = fixed_add(p.X, fixed_mul(p.MoveSin, p.SideSpeed));
    p.Y = fixed_add(p.Y, fixed_mul(p.MoveCos, p.SideSpeed));

    int16_t move_angle = static_cast<int16_t>(-p.Heading);
    int16_t view_angle = static_cast<int16_t>(-p.Heading - p.LookOffset);
    p.MoveSin = sin_deg(move_angle);
    p.MoveCos = cos_deg(move_angle);
    p.ViewSin = sin_deg(view_angle);
    p.ViewCos = cos_deg(view_angle);

    // The rays through the left and right screen edges, Y negated for the floor frame: at
    // 4:3 the unit vector 33.69 degrees off the view (the half width 160 over 240), on a
    // wider screen as far ahead and farther to the side (core/screen.h).
    const Fixed k1 = Screen.RayAhead, k2 = Screen.RaySide;
    Fixed cos_k1 = fixed_mul(p.ViewCos, k1), sin_k2 = fixed_mul(p.ViewSin, k2);
    Fixed sin_k1 = fixed_mul(p.ViewSin, k1), cos_k2 = fixed_mul(p.ViewCos, k2);
    p.LeftRayX = fixed_add(cos_k1, sin_k2);
    p.RightRayX = fixed_sub(cos_k1, sin_k2);
    p.LeftRayY = fixed_sub(sin_k1, cos_k2);
    p.RightRayY = fixed_add(sin_k1, cos_k2);
}
