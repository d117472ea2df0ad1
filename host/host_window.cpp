// The window backend: shows the machine's screen in a resizable SDL window (4:3 or square
// pixels, scaled as asked, letterboxed), turns key events into scan codes and pointer events
// into the mouse driver's readings, paces presented frames and waits without spinning.
#include "host_hid.h"
#include "host_internal.h"
#include "host_sdl.h"
#include "host_window_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

static SDL_Window* Window = nullptr;
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* Texture = nullptr;
static int TextureWidth = 0, TextureHeight = 0;
static SDL_Texture* Prescaled = nullptr; // sharp scaling: the screen at whole multiples
static int PrescaledWidth = 0, PrescaledHeight = 0;

static uint8_t Screen[HOST_MAX_PIXELS]; // indices being shown
// Together with the variables below, a snapshot of what the last completed redraw showed, which
// show compares with the machine to skip needless work.
static uint8_t Shown[HOST_MAX_PIXELS];  // the buffer (cells or pixels) last shown
static HostMode ShownMode = HOST_MODE_TEXT;
static uint8_t ShownDac[768];
static uint32_t Argb[HOST_MAX_PIXELS];
static int ShownPointerX = -1, ShownPointerY = -1;
static bool ShownPointer = false;
// Set when the window itself needs repainting though the program's picture may be unchanged, as
// after a resize.
static bool NeedsRedraw = true;

static bool Swallowed[SDL_NUM_SCANCODES]; // keys the host used (Alt+Enter, F12)
static int ButtonMask = 0;
static bool Relative = false;
static bool CursorHidden = false;
static bool FullScreen = false;
static int WindowedWidth = 0, WindowedHeight = 0; // a size to take on leaving full screen
static Uint64 NextFrame = 0;
static int ShotNumber = 0;

// The key table (host_window_keys.cpp) is by HID usage, which SDL's scancodes are.
static constexpr bool same_usage(SDL_Scancode code, HidUsage usage) {
    return static_cast<int>(code) == static_cast<int>(usage);
}
static_assert(same_usage(SDL_SCANCODE_A, HID_A) && same_usage(SDL_SCANCODE_RETURN, HID_RETURN) &&
              same_usage(SDL_SCANCODE_F12, HID_F12) && same_usage(SDL_SCANCODE_LEFT, HID_LEFT) &&
              same_usage(SDL_SCANCODE_KP_8, HID_KP_8) &&
              same_usage(SDL_SCANCODE_NONUSBACKSLASH, HID_NONUSBACKSLASH) &&
              same_usage(SDL_SCANCODE_RALT, HID_RALT));

void host_window_queue_mouse(HostDesktopMouse kind, int x, int y) {
    if (!host_sdl_loaded()) return;
    SDL_Event event{};
    if (kind == HOST_DESKTOP_MOTION) {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.type = kind == HOST_DESKTOP_PRESS ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = kind == HOST_DESKTOP_PRESS ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

HostBackend window_kind() {
    return HOST_WINDOW;
}

int window_open(const HostConfig& config, const char* program) {
    std::string why;
    if (!host_sdl_load(&why)) {
        std::fprintf(stderr, "%s: cannot open a window: %s; try --headless\n", program,
                     why.c_str());
        return -1;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without a display SDL falls back to drivers that show nothing; unless one was
    // asked for by name, that counts as no display.
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && value[0];
    };
    bool wanted = set("SDL_VIDEODRIVER");
    // An X display and no other: X it is. (Otherwise a refused connection would have SDL
    // go on to the console's drivers, and their complaint would be the reason shown.)
    if (!wanted && set("DISPLAY") && !set("WAYLAND_DISPLAY")) SDL_SetHint("SDL_VIDEODRIVER", "x11");
    bool shown = false;
    // A display that is there but busy may refuse the first connections: try five times,
    // waiting a little longer each time (2 seconds in all).
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        if (!(wanted || set("DISPLAY") || set("WAYLAND_DISPLAY"))) break;
        if (attempt > 0) SDL_Delay(200 * attempt);
        shown = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (shown && !wanted) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            shown = false;
        }
    }
    if (!shown) {
        const char* e = SDL_GetError();
        if (set("DISPLAY") || set("WAYLAND_DISPLAY"))
            std::fprintf(
                stderr, "%s: cannot open a window on the display %s (%s); try --headless\n",
                program,
                set("WAYLAND_DISPLAY") ? SDL_getenv("WAYLAND_DISPLAY") : SDL_getenv("DISPLAY"),
                e && e[0] ? e : "no video driver");
        else
            std::fprintf(stderr, "%s: cannot open a window (no display?); try --headless\n",
                         program);
        return -1;
    }
    // The largest multiple of the 256-colour screen's shape at 200 rows (320x200, or
    // wider) that leaves some of the desktop free, unless a size was asked for.
    int base_w = std::max(1, config.GraphicsWidth * 200 / std::max(1, config.GraphicsHeight));
    int base_h = config.Aspect == HOST_ASPECT_SQUARE ? 200 : 240;
    int width = config.WindowWidth, height = config.WindowHeight;
    if (width <= 0 || height <= 0) {
        int scale = 2;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale =
                std::max(1, std::min((usable.w * 9 / 10) / base_w, (usable.h * 9 / 10) / base_h));
        width = base_w * scale;
        height = base_h * scale;
    }
    // Full screen from the start: the window is made as large as the display, so that it
    // covers it even where no window manager acts on the full screen request (X11 leaves
    // that to the window manager); its windowed size, for Alt+Enter, is set afterwards.
    int made_w = width, made_h = height;
    SDL_Rect bounds;
    if (config.FullScreen && SDL_GetDisplayBounds(0, &bounds) == 0)
        made_w = bounds.w, made_h = bounds.h;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (config.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Uint32 vsync = config.Vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // A window or renderer the display fails to make now and then (a busy X server) is
    // made once more before the run gives up.
    for (int attempt = 0; attempt < 2 && !Renderer; ++attempt) {
        if (attempt > 0) {
            if (Window) SDL_DestroyWindow(Window);
            Window = nullptr;
            SDL_Delay(200);
        }
        Window = SDL_CreateWindow(config.Title ? config.Title : "", SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, made_w, made_h, flags);
        if (Window) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | vsync);
        if (Window && !Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!Window || !Renderer) {
        const char* e = SDL_GetError();
        std::fprintf(stderr, "%s: cannot open a window on the display: %s; try --headless\n",
                     program, e && e[0] ? e : "no window");
        window_close();
        return -1;
    }
    if (config.Vsync) SDL_RenderSetVSync(Renderer, 1); // the software renderer too
    SDL_SetWindowMinimumSize(Window, 320, 200);
    WindowedWidth = WindowedHeight = 0;
    if (made_w != width || made_h != height) {
        SDL_SetWindowSize(Window, width, height);
        WindowedWidth = width, WindowedHeight = height;
    }
    SDL_StopTextInput();
    keyboard_reset((SDL_GetModState() & KMOD_NUM) != 0);
    std::memset(Swallowed, 0, sizeof Swallowed);
    ButtonMask = 0;
    Relative = CursorHidden = false;
    FullScreen = config.FullScreen;
    NextFrame = 0;
    NeedsRedraw = true;
    return 0;
}

void window_close() {
    if (!host_sdl_loaded()) return; // no window was ever opened
    if (Prescaled) SDL_DestroyTexture(Prescaled);
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    if (Window || Renderer || SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
    Texture = nullptr;
    Prescaled = nullptr;
    PrescaledWidth = PrescaledHeight = 0;
    Renderer = nullptr;
    Window = nullptr;
    TextureWidth = TextureHeight = 0;
}

// Where the picture sits in a w x h area: the shape of the screen (4:3, or the mode's
// own with square pixels), filling the area or at whole multiples, centred.
static SDL_Rect picture_rect(int w, int h) {
    int sw = host_width(), sh = host_height();
    // A screen pixel's height over its width is num / den.
    int64_t num = 1, den = 1;
    if (Machine.Config.Aspect == HOST_ASPECT_4_3) {
        int n = 1, d = 1;
        host_pixel_shape(&n, &d);
        num = n, den = d;
    }
    SDL_Rect r{0, 0, 0, 0};
    if (Machine.Config.Scale == HOST_SCALE_INTEGER) {
        // The tallest whole vertical multiple whose nearest matching horizontal multiple
        // fits too.
        for (int ky = h / sh; ky >= 1 && r.w == 0; ky--) {
            int kx = int(std::max<int64_t>(1, (2 * ky * den + num) / (2 * num)));
            if (int64_t(kx) * sw <= w) r.w = kx * sw, r.h = ky * sh;
        }
    }
    if (r.w == 0) {
        // Filling the area; for whole multiples, when not even one fits: the whole
        // picture, made smaller.
        // The picture's width over its height is (sw * den) / (sh * num).
        int64_t pw = int64_t(sw) * den, ph = int64_t(sh) * num;
        if (int64_t(w) * ph > int64_t(h) * pw) {
            r.h = h;
            r.w = int(int64_t(h) * pw / ph);
        } else {
            r.w = w;
            r.h = int(int64_t(w) * ph / pw);
        }
    }
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

static void update_capture() {
    if (!Window) return;
    bool focused = (SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Capture needs all three: the program's wish, the 320x200 mode and the focus. Losing any one
    // gives the mouse back to the desktop.
    bool want = Machine.Capture && Machine.Mode == HOST_MODE_VGA256 && focused;
    if (want != Relative) {
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        Relative = want;
    }
    int px, py;
    bool hide = mouse_pointer(&px, &py) && !Relative; // the host draws its own pointer
    if (hide != CursorHidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        CursorHidden = hide;
    }
}

void window_mode_changed() {
    if (!Window) return;
    NeedsRedraw = true;
    update_capture();
}

void window_capture_changed() {
    update_capture();
}

// The arrow pointer: 'X' outline, 'o' fill.
static const char* const Arrow[] = {
    "X",        "XX",       "XoX",       "XooX",       "XoooX",      "XooooX",
    "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXX", "XooXooX",
    "XoX XooX", "XX  XooX", "X    XooX", "     XooX",  "      XX",
};

static void draw_pointer(int px, int py, int width, int height) {
    for (int y = 0; y < int(sizeof Arrow / sizeof Arrow[0]); y++) {
        for (int x = 0; Arrow[y][x]; x++) {
            int sx = px + x, sy = py + y;
            // The arrow's tip is at px, py, so near the right and bottom edges part of it falls
            // outside and is clipped.
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
            if (Arrow[y][x] == 'X') Argb[sy * width + sx] = 0xFF000000u;
            if (Arrow[y][x] == 'o') Argb[sy * width + sx] = 0xFFFFFFFFu;
        }
    }
}

// The prescaled texture for sharp scaling: the screen at the whole multiples that do not
// exceed the picture's size; null when the renderer cannot draw to textures.
static SDL_Texture* prescaled(int w, int h) {
    if (Prescaled && PrescaledWidth == w && PrescaledHeight == h) return Prescaled;
    if (Prescaled) SDL_DestroyTexture(Prescaled);
    PrescaledWidth = PrescaledHeight = 0;
    Prescaled = nullptr;
    if (!SDL_RenderTargetSupported(Renderer)) return nullptr;
    Prescaled =
        SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!Prescaled) return nullptr;
    SDL_SetTextureScaleMode(Prescaled, SDL_ScaleModeLinear);
    PrescaledWidth = w;
    PrescaledHeight = h;
    return Prescaled;
}

// Draws the screen's texture into dst of the cleared output, as the scaling asks.
static void draw_scaled(const SDL_Rect& dst, int width, int height) {
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (Machine.Config.Scale == HOST_SCALE_SHARP) {
        int kx = std::max(1, dst.w / width), ky = std::max(1, dst.h / height);
        if (kx * width != dst.w || ky * height != dst.h) {
            SDL_Texture* big = prescaled(kx * width, ky * height);
            if (big && SDL_SetRenderTarget(Renderer, big) == 0) {
                SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
                SDL_SetRenderTarget(Renderer, nullptr);
                SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
                SDL_RenderClear(Renderer);
                SDL_RenderCopy(Renderer, big, nullptr, &dst);
                return;
            }
        }
    }
    SDL_RenderCopy(Renderer, Texture, nullptr, &dst);
}

// The screen made smaller for a picture narrower or lower than it: each pixel of the
// w x h result is the average of the screen pixels it covers (pixels whose centres fall
// in it), so thin lines and text dim instead of vanishing as sampling would drop them.
static uint32_t Reduced[HOST_MAX_PIXELS];
static int ReducedFrom[std::max(HOST_GRAPHICS_MAX_WIDTH, 640) + 1]; // first screen column of each

static void reduce(const uint32_t* source, int sw, int sh, int w, int h) {
    int* columns = ReducedFrom;
    for (int x = 0; x <= w; x++) columns[x] = int(int64_t(x) * sw / w);
    for (int y = 0; y < h; y++) {
        int y0 = int(int64_t(y) * sh / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / h));
        for (int x = 0; x < w; x++) {
            int x0 = columns[x], x1 = std::max(x0 + 1, columns[x + 1]);
            uint32_t r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; sy++) {
                const uint32_t* row = source + size_t(sy) * sw;
                for (int sx = x0; sx < x1; sx++) {
                    r += row[sx] >> 16 & 0xFF;
                    g += row[sx] >> 8 & 0xFF;
                    b += row[sx] & 0xFF;
                }
            }
            uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            Reduced[size_t(y) * w + x] =
                0xFF000000u | (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
        }
    }
}

static void show(bool only_if_changed) {
    if (!Window) return;
    int width = host_width(), height = host_height();
    size_t count = size_t(width) * height;
    // The program's own buffer is compared, so an unchanged text screen is not redrawn.
    const uint8_t* source = Machine.Mode == HOST_MODE_TEXT ? Machine.Cells : Machine.Pixels;
    size_t source_size = Machine.Mode == HOST_MODE_TEXT ? sizeof Machine.Cells : count;
    int px, py;
    bool pointer = mouse_pointer(&px, &py);
    if (only_if_changed && !NeedsRedraw && Machine.Mode == ShownMode && pointer == ShownPointer &&
        (!pointer || (px == ShownPointerX && py == ShownPointerY)) &&
        std::memcmp(source, Shown, source_size) == 0 &&
        std::memcmp(Machine.Dac, ShownDac, 768) == 0)
        return;
    host_screen_indices(Screen);
    uint32_t colours[256];
    for (int i = 0; i < 256; i++) {
        uint32_t c[3];
        for (int k = 0; k < 3; k++) {
            uint32_t v = Machine.Dac[i * 3 + k] & 63;
            c[k] = v * 4 + v / 16;
        }
        colours[i] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    }
    for (size_t i = 0; i < count; i++) Argb[i] = colours[Screen[i]];
    if (pointer) draw_pointer(px, py, width, height);
    int ow, oh;
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    SDL_Rect dst = picture_rect(ow, oh);
    // The texture holds the screen, or the screen reduced along an axis where the
    // picture is smaller than it.
    int tw = std::min(width, dst.w), th = std::min(height, dst.h);
    const uint32_t* image = Argb;
    if (tw != width || th != height) {
        reduce(Argb, width, height, tw, th);
        image = Reduced;
    }
    if (tw != TextureWidth || th != TextureHeight) {
        if (Texture) SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    tw, th);
        if (!Texture) {
            TextureWidth = TextureHeight = 0; // try again at the next frame
            return;
        }
        TextureWidth = tw;
        TextureHeight = th;
    }
    SDL_UpdateTexture(Texture, nullptr, image, tw * 4);
    draw_scaled(dst, tw, th);
    SDL_RenderPresent(Renderer);
    std::memcpy(Shown, source, source_size);
    ShownMode = Machine.Mode;
    std::memcpy(ShownDac, Machine.Dac, 768);
    ShownPointer = pointer;
    ShownPointerX = px;
    ShownPointerY = py;
    NeedsRedraw = false;
}

// The screen pixel under a window position, clamped to the screen.
static void window_to_screen(int wx, int wy, int* px, int* py) {
    int ww, wh;
    SDL_GetWindowSize(Window, &ww, &wh);
    SDL_Rect r = picture_rect(ww, wh);
    int width = host_width(), height = host_height();
    *px = std::clamp(int(int64_t(wx - r.x) * width / r.w), 0, width - 1);
    *py = std::clamp(int(int64_t(wy - r.y) * height / r.h), 0, height - 1);
}

// Moves the driver's position only: the buttons pressed since the program's last reading
// stay latched (reading them here would lose a click that came in the same pump).
static void pointer_moved(int wx, int wy) {
    int px, py, cx, cy, x, y;
    window_to_screen(wx, wy, &px, &py);
    mouse_pointer(&cx, &cy);
    if (px == cx && py == cy) return; // same pixel: keep the driver's finer position
    mouse_driver_position(px, py, &x, &y);
    host_feed_mouse_move(x, y);
}

void window_mouse_warp() {
    if (!Window || Relative || SDL_GetMouseFocus() != Window) return;
    int px, py, ww, wh;
    mouse_pointer(&px, &py);
    SDL_GetWindowSize(Window, &ww, &wh);
    SDL_Rect r = picture_rect(ww, wh);
    int wx = r.x + int((int64_t(px) * 2 + 1) * r.w / (2 * host_width()));
    int wy = r.y + int((int64_t(py) * 2 + 1) * r.h / (2 * host_height()));
    SDL_WarpMouseInWindow(Window, wx, wy);
}

static bool exists(const std::string& name) {
    struct stat info;
    // Looks names up without regard to case, so an existing shot0001.png also counts as taken.
    return stat(host_find_file(name.c_str()).c_str(), &info) == 0;
}

// The screenshot directory, made with its parents when missing ("a/b/" gives "a/b/").
static std::string shot_directory() {
    std::string directory = Machine.Config.ShotDirectory;
    if (directory.empty() || directory == ".") return "";
    if (directory.back() != '/') directory += '/';
    for (size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1))
        mkdir(directory.substr(0, slash).c_str(), 0777);
    return directory;
}

static void screenshot() {
    std::string directory = shot_directory();
    for (int n = ShotNumber + 1; n <= 9999; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "SHOT%04d.PNG", n);
        std::string path = directory + name;
        if (exists(path)) continue;
        ShotNumber = n;
        if (host_save_png(path.c_str()) == 0)
            host_message(("screenshot " + path).c_str());
        else
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(stderr, "no free screenshot name (SHOT0001.PNG to SHOT9999.PNG in %s)\n",
                 directory.empty() ? "." : directory.c_str());
}

static void key_event(const SDL_KeyboardEvent& key) {
    SDL_Scancode code = key.keysym.scancode;
    if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
    bool down = key.state == SDL_PRESSED;
    if (down && (code == SDL_SCANCODE_F12 ||
                 ((key.keysym.mod & KMOD_ALT) && code == SDL_SCANCODE_RETURN))) {
        Swallowed[code] = true;
        if (key.repeat) return;
        if (code == SDL_SCANCODE_F12) {
            screenshot();
        } else {
            FullScreen = !FullScreen;
            SDL_SetWindowFullscreen(Window, FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            // A window made full screen is restored by the window manager to the size it
            // was made at, the display's: the first time, it is given its own.
            if (!FullScreen && WindowedWidth > 0) {
                SDL_SetWindowSize(Window, WindowedWidth, WindowedHeight);
                WindowedWidth = WindowedHeight = 0;
            }
            NeedsRedraw = true;
        }
        return;
    }
    if (!down && Swallowed[code]) {
        Swallowed[code] = false;
        return;
    }
    uint8_t bytes[2];
    int n = window_scan_bytes(code, down, bytes);
    for (int i = 0; i < n; i++) keyboard_device_scan(bytes[i]);
}

static int sdl_button_bit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

static void handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Machine.Quit = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key_event(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (Relative)
            mouse_device_motion(event.motion.xrel, event.motion.yrel);
        else
            pointer_moved(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = sdl_button_bit(event.button.button);
        if (!Relative && event.type == SDL_MOUSEBUTTONDOWN)
            pointer_moved(event.button.x, event.button.y);
        ButtonMask = event.type == SDL_MOUSEBUTTONDOWN ? ButtonMask | bit : ButtonMask & ~bit;
        host_feed_mouse_buttons(ButtonMask);
        break;
    }
    case SDL_MOUSEWHEEL:
        host_feed_mouse_wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                              : event.wheel.y);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ButtonMask = 0;
                host_feed_mouse_buttons(0);
            }
            update_capture();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            NeedsRedraw = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void window_pump() {
    if (!Window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Repeated at each pump because a program can show or hide the driver's pointer without
    // notifying the window.
    update_capture();
    // Repaints only when the window asks for it; the program's own drawing normally waits for a
    // present or idle call.
    if (NeedsRedraw) show(false);
}

void window_present() {
    if (!Window) return;
    show(false);
    if (Machine.Fps > 0) {
        Uint64 frequency = SDL_GetPerformanceFrequency();
        Uint64 period = frequency / Uint64(Machine.Fps);
        Uint64 now = SDL_GetPerformanceCounter();
        // A late frame starts a new schedule instead of hurrying to catch up.
        if (NextFrame == 0 || now > NextFrame + period) NextFrame = now;
        NextFrame += period;
        if (NextFrame > now) {
            SDL_Delay(Uint32((NextFrame - now) * 1000 / frequency));
            Machine.PacingSeconds += double(SDL_GetPerformanceCounter() - now) / frequency;
        }
    }
    window_pump();
}

int window_display_rate() {
    if (!Window) return 0;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(Window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void window_idle() {
    if (!Window) return;
    window_pump();
    show(true);
    // Waits up to 10 ms. With a null event SDL leaves what arrives in its queue, and the pump
    // below handles it.
    SDL_WaitEventTimeout(nullptr, 10);
    window_pump();
}
