// The browser backend: the machine's screen on the page's canvas (element id "screen"),
// drawn through the DAC palette; keys by their physical position (KeyboardEvent.code)
// turned into the same scan codes as the window's; mouse buttons and motion, with the
// pointer locked to the canvas while the program wants relative motion; frames paced by
// requestAnimationFrame. The program's loop sleeps in host_present and host_idle
// (Asyncify), which is where the page gets to run.
//
// Events arrive while the program sleeps; they are queued and applied when the machine
// is pumped, as the window does with its event queue.
#include "host_browser_keys.h"
#include "host_hid.h"
#include "host_internal.h"
#include "host_window_keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

// ---- the page's side ------------------------------------------------------------------
// JavaScript in EM_JS blocks; clang-format would take it for C++.
// clang-format off

// Shows width x height RGBA pixels on the canvas, scaled sharply: enlarged by whole
// multiples (each axis on its own) with nearest-neighbour sampling to the largest size
// that fits the canvas's box, which the browser then fills smoothly, so every pixel
// stays crisp and as wide as its neighbours (with ?scale=nearest the page fills it
// with nearest-neighbour sampling instead). The page's frame takes the picture's shape,
// across : down (4:3 for 320x200; wider for a wider screen), as the CSS variable --aspect.
EM_JS(void, page_blit, (const uint8_t* rgba, int width, int height, int across_shape, int down_shape), {
    var canvas = document.getElementById('screen');
    if (!canvas) return;
    var shape = across_shape + ' / ' + down_shape;
    if (Module['korvaneShape'] != shape) {
        Module['korvaneShape'] = shape;
        document.documentElement.style.setProperty('--aspect', shape);
        canvas.dataset.shape = shape;
    }
    var source = Module['korvaneSource'];
    if (!source) source = Module['korvaneSource'] = document.createElement('canvas');
    if (source.width != width || source.height != height) {
        source.width = width;
        source.height = height;
    }
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
    source.getContext('2d').putImageData(image, 0, 0);
    canvas.dataset.screen = width + 'x' + height; // the picture's own size, for the page
    var box = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    Module['korvaneBox'] = box.width + 'x' + box.height + '@' + ratio;
    var across = Math.max(1, Math.floor(box.width * ratio / width));
    var down = Math.max(1, Math.floor(box.height * ratio / height));
    if (canvas.width != width * across || canvas.height != height * down) {
        canvas.width = width * across;
        canvas.height = height * down;
    }
    var context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
});

// Whether the canvas's box has changed since the last picture (full screen, a resized
// window), so that the picture is drawn again at the new size.
EM_JS(int, page_resized, (), {
    var canvas = document.getElementById('screen');
    if (!canvas) return 0;
    var box = canvas.getBoundingClientRect();
    return Module['korvaneBox'] != box.width + 'x' + box.height + '@' + (window.devicePixelRatio || 1);
});

// Sleeps until `until` (performance.now() milliseconds): at an animation frame when
// `frame` is set, else by a timer. A stopped page never wakes the program again.
// The program's exit() ends the run by throwing ExitStatus up through whoever woke it;
// that is the run's normal end, not an error of the page.
EM_JS(void, page_wait, (double until, int frame), {
    Asyncify.handleSleep(function(wakeUp) {
        function wake() {
            if (Module['korvaneStopped']) return;
            try {
                wakeUp();
            } catch (error) {
                if (!(error instanceof ExitStatus)) throw error;
            }
        }
        if (Module['korvaneStopped']) return;
        if (!frame) {
            var delay = until - performance.now();
            if (delay > 0) {
                setTimeout(wake, delay);
                return;
            }
            // At once, but after what the page has queued: a message, which unlike a
            // timer is not held back to 4 ms when it comes again and again.
            var channel = new MessageChannel();
            channel.port1.onmessage = wake;
            channel.port2.postMessage(0);
            return;
        }
        function tick() {
            if (Module['korvaneStopped']) return;
            if (performance.now() >= until) wake();
            else requestAnimationFrame(tick);
        }
        requestAnimationFrame(tick);
    });
});

EM_JS(double, page_now, (), { return performance.now(); });

// The page's hooks, each optional: a saved shot with the CRC-32 of its indices, mouse
// capture wanted but the pointer not yet locked (the page asks for a click), full
// screen, a screenshot to download.
EM_JS(void, page_shot, (const char* file, const char* crc), {
    if (Module['onShot']) Module['onShot'](UTF8ToString(file), UTF8ToString(crc));
});
EM_JS(void, page_capture_hint, (int show), {
    if (Module['onCaptureHint']) Module['onCaptureHint'](!!show);
});
EM_JS(void, page_toggle_fullscreen, (), {
    if (Module['toggleFullscreen']) {
        Module['toggleFullscreen']();
        return;
    }
    var canvas = document.getElementById('screen');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (canvas && canvas.requestFullscreen) canvas.requestFullscreen();
});
EM_JS(void, page_download, (const char* name, const uint8_t* bytes, int size), {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
});
EM_JS(void, page_stopped, (), { Module['korvaneStopped'] = true; });

// Whether the pointer is locked to the canvas now: motion can come before the change
// event that says so.
EM_JS(int, page_pointer_locked, (), {
    var canvas = document.getElementById('screen');
    return canvas && document.pointerLockElement == canvas ? 1 : 0;
});

// The display's rate in Hz as the page has measured it from its animation frames, 0
// when it has not.
EM_JS(int, page_display_rate, (), {
    var rate = Module['korvaneDisplayRate'];
    return rate > 0 ? Math.round(rate) : 0;
});

// clang-format on

// ---- state ----------------------------------------------------------------------------

namespace {

const char* const CANVAS = "#screen";

enum EventKind : uint8_t { EV_SCAN, EV_MOTION, EV_MOVE, EV_BUTTONS };
struct Event {
    EventKind Kind;
    int A, B;
};
constexpr int QUEUE_SIZE = 4096;
Event Queue[QUEUE_SIZE];
int QueueHead = 0, QueueCount = 0;

bool Open = false;
uint8_t Screen[HOST_MAX_PIXELS];
uint8_t Shown[HOST_MAX_PIXELS];
HostMode ShownMode = HOST_MODE_TEXT;
uint8_t ShownDac[768];
uint32_t Rgba[HOST_MAX_PIXELS];
bool NeedsRedraw = true;

bool Held[HID_USAGE_LIMIT];
bool Swallowed[HID_USAGE_LIMIT];
int ButtonMask = 0;
bool Locked = false; // the pointer is locked to the canvas
bool HintShown = false;
double NextFrame = 0; // performance.now() of the next frame
int ShotNumber = 0;

void push(EventKind kind, int a, int b) {
    if (QueueCount == QUEUE_SIZE) return; // a program that never pumps loses input
    Queue[(QueueHead + QueueCount) % QUEUE_SIZE] = Event{kind, a, b};
    QueueCount++;
}

bool capture_wanted() {
    return Machine.Capture && Machine.Mode == HOST_MODE_VGA256;
}

void update_capture() {
    if (!Open) return;
    bool want = capture_wanted();
    if (!want && Locked) emscripten_exit_pointerlock();
    bool hint = want && !Locked;
    if (hint != HintShown) {
        page_capture_hint(hint);
        HintShown = hint;
    }
}

void show(bool only_if_changed) {
    if (!Open) return;
    int width = host_width(), height = host_height();
    size_t count = size_t(width) * height;
    const uint8_t* source = Machine.Mode == HOST_MODE_TEXT ? Machine.Cells : Machine.Pixels;
    size_t source_size = Machine.Mode == HOST_MODE_TEXT ? sizeof Machine.Cells : count;
    if (only_if_changed && !NeedsRedraw && Machine.Mode == ShownMode &&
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
        colours[i] = 0xFF000000u | c[2] << 16 | c[1] << 8 | c[0]; // bytes R, G, B, A
    }
    for (size_t i = 0; i < count; i++) Rgba[i] = colours[Screen[i]];
    int num = 1, den = 1;
    host_pixel_shape(&num, &den);
    page_blit(reinterpret_cast<const uint8_t*>(Rgba), width, height, width * den, height * num);
    std::memcpy(Shown, source, source_size);
    ShownMode = Machine.Mode;
    std::memcpy(ShownDac, Machine.Dac, 768);
    NeedsRedraw = false;
}

void screenshot() {
    char name[32];
    std::snprintf(name, sizeof name, "SHOT%04d.PNG", ++ShotNumber);
    std::string temporary = std::string("/tmp/") + name;
    std::FILE* file = nullptr;
    if (host_save_png(temporary.c_str()) == 0 && (file = std::fopen(temporary.c_str(), "rb"))) {
        std::string bytes;
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
        page_download(name, reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
        host_message((std::string("screenshot ") + name).c_str());
    } else {
        std::fprintf(stderr, "cannot write %s\n", name);
    }
    std::remove(temporary.c_str());
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* key, void*) {
    int usage = browser_key_usage(key->code);
    if (usage <= 0 || usage >= HID_USAGE_LIMIT) return EM_FALSE;
    bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // The host's own keys act at once: full screen and downloads need the user's event.
    if (down && (usage == HID_F12 || (key->altKey && usage == HID_RETURN))) {
        Swallowed[usage] = true;
        if (key->repeat) return EM_TRUE;
        if (usage == HID_F12)
            screenshot();
        else
            page_toggle_fullscreen();
        NeedsRedraw = true;
        return EM_TRUE;
    }
    if (!down && Swallowed[usage]) {
        Swallowed[usage] = false;
        return EM_TRUE;
    }
    uint8_t bytes[2];
    int n = window_scan_bytes(usage, down, bytes);
    if (n == 0) return EM_FALSE;
    if (!down && !Held[usage]) return EM_TRUE; // released after a focus loss let it go
    Held[usage] = down;
    for (int i = 0; i < n; i++) push(EV_SCAN, bytes[i], 0);
    return EM_TRUE;
}

// The screen pixel under a position on the canvas (CSS pixels), clamped to the screen.
// The picture fills the canvas at its shape (4:3 at 320x200), letterboxed where the
// canvas has another shape.
void canvas_to_screen(double cx, double cy, int* px, int* py) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(CANVAS, &w, &h);
    int num = 1, den = 1;
    host_pixel_shape(&num, &den);
    const double across = double(host_width()) * den, down = double(host_height()) * num;
    double rw = w, rh = h;
    if (w * down > h * across)
        rw = h * across / down;
    else
        rh = w * down / across;
    rw = std::max(rw, 1.0);
    rh = std::max(rh, 1.0);
    double x0 = (w - rw) / 2, y0 = (h - rh) / 2;
    int width = host_width(), height = host_height();
    *px = std::clamp(int((cx - x0) * width / rw), 0, width - 1);
    *py = std::clamp(int((cy - y0) * height / rh), 0, height - 1);
}

int button_bit(unsigned short button) {
    switch (button) {
    case 0:
        return 1;
    case 2:
        return 2;
    case 1:
        return 4;
    default:
        return 0;
    }
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* mouse, void*) {
    Locked = page_pointer_locked() != 0;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (capture_wanted() && !Locked) return EM_FALSE; // steering waits for the click
        if (Locked) {
            if (mouse->movementX || mouse->movementY)
                push(EV_MOTION, int(mouse->movementX), int(mouse->movementY));
        } else {
            int px, py;
            canvas_to_screen(double(mouse->targetX), double(mouse->targetY), &px, &py);
            push(EV_MOVE, px, py);
        }
        return EM_FALSE;
    }
    int bit = button_bit(mouse->button);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (capture_wanted() && !Locked) {
            // This click takes the pointer; it is not the program's.
            emscripten_request_pointerlock(CANVAS, EM_FALSE);
            return EM_TRUE;
        }
        if (!Locked) {
            int px, py;
            canvas_to_screen(double(mouse->targetX), double(mouse->targetY), &px, &py);
            push(EV_MOVE, px, py);
        }
        ButtonMask |= bit;
    } else {
        if (!(ButtonMask & bit)) return EM_FALSE;
        ButtonMask &= ~bit;
    }
    push(EV_BUTTONS, ButtonMask, 0);
    return EM_TRUE;
}

EM_BOOL on_pointer_lock(int, const EmscriptenPointerlockChangeEvent* change, void*) {
    Locked = change->isActive && std::strcmp(change->id, "screen") == 0;
    update_capture();
    return EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // Nothing comes up once the page has lost the keyboard and the mouse: let go of all.
    for (int usage = 1; usage < HID_USAGE_LIMIT; usage++) {
        if (!Held[usage]) continue;
        uint8_t bytes[2];
        int n = window_scan_bytes(usage, false, bytes);
        for (int i = 0; i < n; i++) push(EV_SCAN, bytes[i], 0);
        Held[usage] = false;
    }
    if (ButtonMask) {
        ButtonMask = 0;
        push(EV_BUTTONS, 0, 0);
    }
    return EM_FALSE;
}

void apply(const Event& event) {
    switch (event.Kind) {
    case EV_SCAN:
        keyboard_device_scan(uint8_t(event.A));
        break;
    case EV_MOTION:
        mouse_device_motion(event.A, event.B);
        break;
    case EV_MOVE: {
        int cx, cy, x, y;
        mouse_pointer(&cx, &cy);
        if (event.A == cx && event.B == cy) break; // same pixel: keep the finer position
        mouse_driver_position(event.A, event.B, &x, &y);
        host_feed_mouse_move(x, y);
        break;
    }
    case EV_BUTTONS:
        host_feed_mouse_buttons(event.A);
        break;
    }
}

void remove_listeners() {
    emscripten_html5_remove_all_event_listeners();
    if (Locked) emscripten_exit_pointerlock();
    Locked = false;
}

} // namespace

// Stops this run from the page (a new one is about to start): no more events, no more
// waking.
extern "C" EMSCRIPTEN_KEEPALIVE void korvane_page_stop() {
    remove_listeners();
    page_stopped();
    Open = false;
}

HostBackend window_kind() {
    return HOST_BROWSER;
}

int window_open(const HostConfig&, const char*) {
    // The page's file system starts with every permission masked, which would leave the
    // files a run writes (shots, recordings) unreadable even to itself.
    umask(022);
    std::memset(Held, 0, sizeof Held);
    std::memset(Swallowed, 0, sizeof Swallowed);
    QueueHead = QueueCount = 0;
    ButtonMask = 0;
    Locked = HintShown = false;
    NextFrame = 0;
    NeedsRedraw = true;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on_key);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(window, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_TRUE, on_mouse);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                              on_pointer_lock);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, on_blur);
    Open = true;
    return 0;
}

void window_close() {
    if (!Open) return;
    show(false); // the last screen stays on the page (the report, or a message)
    remove_listeners();
    page_capture_hint(0);
    Open = false;
}

void window_mode_changed() {
    NeedsRedraw = true;
    update_capture();
}

void window_capture_changed() {
    update_capture();
}

void window_mouse_warp() {} // a page cannot move the pointer

void window_pump() {
    if (!Open) return;
    if (page_resized()) NeedsRedraw = true;
    while (QueueCount > 0) {
        Event event = Queue[QueueHead];
        QueueHead = (QueueHead + 1) % QUEUE_SIZE;
        QueueCount--;
        apply(event);
    }
    update_capture();
    if (NeedsRedraw) show(false);
}

void window_present() {
    if (!Open) return;
    show(false);
    double now = page_now();
    if (Machine.Fps > 0) {
        double period = 1000.0 / Machine.Fps;
        // A late frame starts a new schedule instead of hurrying to catch up.
        if (NextFrame == 0 || now > NextFrame + period) NextFrame = now;
        NextFrame += period;
        // The frame is shown at the animation frame nearest its time.
        page_wait(NextFrame - 8.0, 1);
        Machine.PacingSeconds += (page_now() - now) / 1000.0;
    } else {
        page_wait(now, 0); // as fast as it goes, but the page still runs
    }
    window_pump();
}

int window_display_rate() {
    return page_display_rate();
}

void window_idle() {
    if (!Open) return;
    window_pump();
    show(true);
    page_wait(page_now() + 10.0, 0);
    window_pump();
}

void window_screen_saved(const char* file, const uint8_t* indices, size_t size) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", host_crc32(0, indices, size));
    page_shot(file, crc);
}
