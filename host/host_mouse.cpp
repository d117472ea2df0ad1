// The mouse driver: position in the driver's coordinates of the current mode, motion
// counters in mickeys (one per driver unit), buttons and the pointer's visibility.
#include "host_internal.h"

#include <algorithm>
#include <cmath>

static bool Present = true;
static int X = 0, Y = 0; // driver position
static int MickeyX = 0, MickeyY = 0;
static int Buttons = 0;
static int Latched = 0; // pressed since the last read: a short click is seen once
static bool Visible = false;
static void (*InputHook)(const HostMouseInput&) = nullptr;
static double Sensitivity = 1.0; // the user's mouse: a factor on its relative motion
static bool InvertY = false;
static double RestX = 0, RestY = 0; // the fractions of a mickey not yet delivered

void mouse_range(int* width, int* height) {
    *width = 640;
    *height = Machine.Mode == HOST_MODE_VGA16 ? 480 : 200;
}

static int Wheel = 0; // notches since the last reading, away from the user positive

// As a driver reset on a mode set: pointer hidden, in the middle, counters cleared.

void mouse_reset() {
    int width, height;
    mouse_range(&width, &height);
    X = width / 2;
    Y = height / 2;
    MickeyX = MickeyY = 0;
    Wheel = 0;
    Visible = false;
}

bool mouse_pointer(int* px, int* py) {
    switch (Machine.Mode) {
    case HOST_MODE_VGA256: // the driver's 640x200 over the whole screen
        *px = int(int64_t(X) * host_width() / 640), *py = int(int64_t(Y) * host_height() / 200);
        break;
    case HOST_MODE_TEXT:
        *px = X, *py = Y * 2;
        break;
    default:
        *px = X, *py = Y;
        break;
    }
    return Visible && Present;
}

void mouse_driver_position(int px, int py, int* x, int* y) {
    switch (Machine.Mode) {
    case HOST_MODE_VGA256: // the screen's pixels over the driver's 640x200
        *x = int(int64_t(px) * 640 / host_width()), *y = int(int64_t(py) * 200 / host_height());
        break;
    case HOST_MODE_TEXT:
        *x = px, *y = py / 2;
        break;
    default:
        *x = px, *y = py;
        break;
    }
}

bool host_mouse_present() {
    return Present;
}

void host_mouse_set_present(bool present) {
    Present = present;
    if (!present) Buttons = Latched = MickeyX = MickeyY = 0;
}

static int read_buttons() {
    int buttons = Buttons | Latched;
    Latched = 0;
    return Present ? buttons : 0;
}

int host_mouse_read(int* x, int* y) {
    *x = X;
    *y = Y;
    return read_buttons();
}

int host_mouse_wheel() {
    const int notches = Wheel;
    Wheel = 0;
    return notches;
}

void host_feed_mouse_wheel(int notches) {
    if (Present) Wheel += notches;
}

int host_mouse_motion(int* dx, int* dy) {
    *dx = MickeyX;
    *dy = MickeyY;
    MickeyX = MickeyY = 0;
    return read_buttons();
}

static void move_to(int x, int y) {
    int width, height;
    mouse_range(&width, &height);
    X = std::clamp(x, 0, width - 1);
    Y = std::clamp(y, 0, height - 1);
}

void host_mouse_set_position(int x, int y) {
    int old_x, old_y, new_x, new_y;
    mouse_pointer(&old_x, &old_y);
    move_to(x, y);
    mouse_pointer(&new_x, &new_y);
    if (new_x != old_x || new_y != old_y) window_mouse_warp(); // the window's pointer follows
}

void host_mouse_show(bool visible) {
    Visible = visible;
}

// Counters are 16-bit in a real driver; ours saturate far beyond any real reading.
static int add_mickeys(int counter, int delta) {
    long long sum = (long long)counter + delta;
    return int(std::clamp(sum, -1000000000LL, 1000000000LL));
}

static void report_motion(int dx, int dy, bool clamped) {
    if (!InputHook || (dx == 0 && dy == 0)) return;
    HostMouseInput input{};
    input.DX = dx;
    input.DY = dy;
    input.Clamped = clamped;
    input.Held = Buttons;
    InputHook(input);
}

void host_feed_mouse_motion(int dx, int dy) {
    if (!Present) return;
    MickeyX = add_mickeys(MickeyX, dx);
    MickeyY = add_mickeys(MickeyY, dy);
    long long want_x = (long long)X + dx, want_y = (long long)Y + dy;
    move_to(int(std::clamp(want_x, -1LL << 20, 1LL << 20)),
            int(std::clamp(want_y, -1LL << 20, 1LL << 20)));
    report_motion(dx, dy, X != want_x || Y != want_y);
}

void host_feed_mouse_move(int x, int y) {
    if (!Present) return;
    int width, height;
    mouse_range(&width, &height);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    int dx = x - X, dy = y - Y;
    MickeyX = add_mickeys(MickeyX, dx);
    MickeyY = add_mickeys(MickeyY, dy);
    X = x;
    Y = y;
    report_motion(dx, dy, false); // the same motion from the old position lands here
}

void host_feed_mouse_buttons(int buttons) {
    if (!Present) return;
    buttons &= 7;
    bool changed = buttons != Buttons;
    Latched |= buttons & ~Buttons;
    Buttons = buttons;
    if (!changed || !InputHook) return;
    HostMouseInput input{};
    input.ButtonsChanged = true;
    input.Held = Buttons;
    InputHook(input);
}

void host_set_mouse_input_hook(void (*hook)(const HostMouseInput& input)) {
    InputHook = hook;
}

void host_mouse_peek_buttons(int* held, int* latched) {
    *held = Present ? Buttons : 0;
    *latched = Present ? Latched : 0;
}

void host_set_mouse_device(double sensitivity, bool invert_y) {
    Sensitivity = sensitivity > 0 ? sensitivity : 1.0;
    InvertY = invert_y;
    RestX = RestY = 0;
}

// Relative motion of the user's mouse: scaled, the vertical perhaps turned round, and
// what is left of a mickey kept for the next motion.
void mouse_device_motion(int dx, int dy) {
    if (Sensitivity == 1.0 && !InvertY) {
        host_feed_mouse_motion(dx, dy);
        return;
    }
    RestX += dx * Sensitivity;
    RestY += (InvertY ? -dy : dy) * Sensitivity;
    double whole_x = std::trunc(RestX), whole_y = std::trunc(RestY);
    RestX -= whole_x;
    RestY -= whole_y;
    auto mickeys = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
    if (whole_x != 0 || whole_y != 0) host_feed_mouse_motion(mickeys(whole_x), mickeys(whole_y));
}
