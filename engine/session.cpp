// The session around the frame loop: plays an input script keyed by pass number, records
// the live input as such a script, takes screenshots and times the loop for --bench.
#include "session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/safe_file.h"
#include "core/ending.h"
#include "core/screen.h"
#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "render/render.h"

namespace {

SessionConfig Config;
size_t NextEvent = 0;        // first event not yet applied
bool PromptAnswered = false; // a key was read at the prompt
size_t NextPromptKey = 0;    // the script's prompt keys fed so far
bool EscapeSent = false;     // the end of the script (or a closed window) pressed Escape
bool WindowCloseSeen = false;
bool Captured = false; // the window holds the pointer

// Recording.
Script Recorded;
int32_t RecordPass = 1; // live events now belong to this pass
bool RecordingMouse = false;
bool LastMouseMergeable = false; // the last recorded event is motion that more may join

// A file the run was asked to write (a shot, the recording, the checksums) could not be
// written: the run ends with code 1 whatever it would have ended with.
bool OutputMissing = false;

// Benchmark.
bool LoopStarted = false;
std::chrono::steady_clock::time_point LoopStart;
std::chrono::steady_clock::time_point LoopEnd;
double LoopPacing = 0; // host_pacing_seconds() when the loop started

bool scripted() {
    return Config.Headless || Config.HaveScript;
}

void feed_key(uint8_t code, bool down) {
    if (code >= 0x80) host_feed_scan(0xE0);
    host_feed_scan(static_cast<uint8_t>((code & 0x7F) | (down ? 0 : 0x80)));
}

// A script's `wait`: until the file exists, looking every 10 ms, for at most a minute.
void wait_for_file(const std::string& file) {
    constexpr auto LONGEST = std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    struct stat info {};
    while (::stat(file.c_str(), &info) != 0) {
        if (std::chrono::steady_clock::now() - start > LONGEST) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvane: waited 60 seconds for %s; ending\n", file.c_str());
            exit_report();
            sys_exit(1);
        }
        host_pump();
        ::usleep(10000);
    }
}

void apply_event(const ScriptEvent& event) {
    switch (event.Kind) {
    case SCRIPT_DOWN:
        feed_key(event.Key, true);
        break;
    case SCRIPT_UP:
        feed_key(event.Key, false);
        break;
    case SCRIPT_MOUSE:
        host_feed_mouse_motion(event.DX, event.DY);
        host_feed_mouse_buttons(event.Buttons);
        break;
    case SCRIPT_QUIT:
        feed_key(0x01, true);
        EscapeSent = true;
        break;
    case SCRIPT_WAIT:
        wait_for_file(event.File);
        break;
    case SCRIPT_SHOT:
        break; // after the frame
    }
}

void record_key(uint8_t code, bool down) {
    ScriptEvent event{};
    event.Pass = RecordPass;
    event.Kind = down ? SCRIPT_DOWN : SCRIPT_UP;
    event.Key = code;
    Recorded.Events.push_back(event);
    LastMouseMergeable = false;
}

// The mouse as the driver took it, change by change: played back in the same order from
// the same state, the driver ends each pass as it did here. Motion joins the line before
// when neither met the edge of the range (so that together they end at the same place)
// and no buttons changed in that line; new buttons end a line.
void record_mouse(const HostMouseInput& input) {
    if (!RecordingMouse || !key_handler_installed()) return;
    std::vector<ScriptEvent>& events = Recorded.Events;
    ScriptEvent* last = events.empty() ? nullptr : &events.back();
    bool same_line = last != nullptr && last->Kind == SCRIPT_MOUSE && last->Pass == RecordPass;
    if (input.ButtonsChanged) {
        if (same_line && LastMouseMergeable) {
            last->Buttons = input.Held;
        } else {
            ScriptEvent event{};
            event.Pass = RecordPass;
            event.Kind = SCRIPT_MOUSE;
            event.Buttons = input.Held;
            events.push_back(event);
        }
        LastMouseMergeable = false;
        return;
    }
    long long dx = input.DX, dy = input.DY;
    if (same_line && LastMouseMergeable && !input.Clamped) {
        long long x = last->DX + dx, y = last->DY + dy;
        if (x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767) {
            last->DX = int32_t(x);
            last->DY = int32_t(y);
            return;
        }
    }
    // A script line moves at most 32767 mickeys an axis.
    do {
        ScriptEvent event{};
        event.Pass = RecordPass;
        event.Kind = SCRIPT_MOUSE;
        event.DX = int32_t(dx < -32768 ? -32768 : dx > 32767 ? 32767 : dx);
        event.DY = int32_t(dy < -32768 ? -32768 : dy > 32767 ? 32767 : dy);
        event.Buttons = input.Held;
        dx -= event.DX;
        dy -= event.DY;
        events.push_back(event);
    } while (dx != 0 || dy != 0);
    LastMouseMergeable = !input.Clamped;
}

// The driver's buttons when the loop begins: a press since the last reading is still to
// be seen (nothing reads the mouse before the first pass), so a press then gives it.
void record_mouse_start() {
    int held = 0, latched = 0;
    host_mouse_peek_buttons(&held, &latched);
    RecordingMouse = true;
    if ((held | latched) == 0) return;
    HostMouseInput input{};
    input.ButtonsChanged = true;
    input.Held = held | latched;
    record_mouse(input);
    if (latched != (held | latched)) {
        input.Held = held;
        record_mouse(input);
    }
}

void write_recording() {
    std::string path = Config.RecordFile;
    std::string text = "# korvane input recording\n" + script_format(Recorded);
    if (safe_write_file(path, text.data(), text.size(), nullptr)) return;
    std::fprintf(stderr, "korvane: cannot write %s\n", path.c_str());
    OutputMissing = true;
}

// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320).
uint32_t crc32(const uint8_t* bytes, size_t count) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            table[i] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}

// The picture's name: its pass, or for picture k between two steps, the earlier step's
// pass and k ("PASS.K").
void write_frame_crc(int32_t pass, int32_t picture) {
    const uint8_t* pixels = host_pixels();
    size_t count = static_cast<size_t>(host_width()) * static_cast<size_t>(host_height());
    uint32_t crc = crc32(pixels, count);
    if (picture == 0) {
        std::fprintf(Config.FrameCrcFile, "%d %08x\n", pass, crc);
    } else {
        std::fprintf(Config.FrameCrcFile, "%d.%d %08x\n", pass - 1, picture, crc);
    }
}

// The screenshots asked for after this picture of the pass (0: the pass's own frame).
void take_shots(int32_t pass, int32_t picture) {
    while (NextEvent < Config.Input.Events.size() && Config.Input.Events[NextEvent].Pass == pass &&
           Config.Input.Events[NextEvent].Kind == SCRIPT_SHOT &&
           Config.Input.Events[NextEvent].Picture == picture) {
        const std::string& file = Config.Input.Events[NextEvent].File;
        if (host_save_png(file.c_str()) != 0) {
            std::fprintf(stderr, "korvane: cannot write %s\n", file.c_str());
            OutputMissing = true;
        }
        ++NextEvent;
    }
}

void print_bench() {
    if (!LoopStarted) return;
    // In the window the frames' own time: the sleep that keeps the frame rate is not
    // theirs.
    double paced = host_pacing_seconds() - LoopPacing;
    double seconds = std::chrono::duration<double>(LoopEnd - LoopStart).count() - paced;
    if (seconds < 0) seconds = 0;
    double frames = FrameCount;
    double fps = seconds > 0 ? frames / seconds : 0;
    double ns_per_pixel = frames > 0 ? seconds * 1e9 / (frames * double(Screen.pixels())) : 0;
    double drawn = static_cast<double>(render_drawn_pixels());
    double ns_per_drawn = drawn > 0 ? seconds * 1e9 / drawn : 0;
    std::fflush(stdout);
    std::printf("Bench: %d frames in %.3f s, %.1f frames/s, %.3f ns per pixel, %.3f ns per drawn "
                "pixel",
                FrameCount, seconds, fps, ns_per_pixel, ns_per_drawn);
    if (paced > 0) std::printf(" (%.3f s of sleep for the frame rate left out)", paced);
    std::printf("\n");
    std::fflush(stdout);
}

void at_exit() {
    if (Config.RecordFile != nullptr) write_recording();
    if (Config.Bench) print_bench();
    if (Config.FrameCrcFile != nullptr) {
        bool ok = std::ferror(Config.FrameCrcFile) == 0;
        if (std::fclose(Config.FrameCrcFile) != 0) ok = false;
        Config.FrameCrcFile = nullptr;
        if (!ok) {
            // A file without all of its lines would pass for a shorter run's (a device such
            // as /dev/full is left alone).
            struct stat about;
            if (Config.FrameCrcPath != nullptr && stat(Config.FrameCrcPath, &about) == 0 &&
                S_ISREG(about.st_mode))
                std::remove(Config.FrameCrcPath);
            std::fprintf(stderr, "korvane: cannot write the frame checksums to %s\n",
                         Config.FrameCrcPath != nullptr ? Config.FrameCrcPath : "their file");
            OutputMissing = true;
        }
    }
    if (OutputMissing) {
        // What the run was asked for is missing: the run failed.
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

} // namespace

void session_idle() {
    if (!key_handler_installed()) {
        // The start prompt waits on the BIOS queue: the script's next prompt key. When
        // they are used up headless, Escape (which leaves the keys screen, then ends).
        const std::vector<uint8_t>& keys = Config.Input.PromptKeys;
        if (NextPromptKey < keys.size()) {
            if (PromptAnswered && NextPromptKey == 0) return; // the user was first
            host_feed_key(key_bios_entry(keys[NextPromptKey++]));
        } else if (Config.Headless) {
            host_feed_key(key_bios_entry(0x01));
        }
        return;
    }
    // A wait inside the loop (a fatal renderer message): the key events of the coming
    // pass happened during it; with none left, Escape is pressed and released.
    if (!scripted()) return;
    if (NextEvent < Config.Input.Events.size()) {
        int32_t pass = Config.Input.Events[NextEvent].Pass;
        while (NextEvent < Config.Input.Events.size() &&
               Config.Input.Events[NextEvent].Pass == pass)
            apply_event(Config.Input.Events[NextEvent++]);
        return;
    }
    feed_key(0x01, true);
    feed_key(0x01, false);
}

void session_start(const SessionConfig& config) {
    Config = config;
    NextEvent = 0;
    PromptAnswered = false;
    EscapeSent = false;
    WindowCloseSeen = false;
    Recorded = Script();
    RecordPass = 1;
    RecordingMouse = false;
    LastMouseMergeable = false;
    LoopStarted = false;
    OutputMissing = false;
    NextPromptKey = 0;
    if (Config.Headless && Config.Input.PromptKeys.empty()) {
        // Headless, the prompt is answered by the script's prompt line; else a run with
        // frames to draw (--frames, --shot, pass events) starts them with Space, and
        // one without ends at the prompt with Escape.
        Config.Input.PromptKeys.push_back(Config.Input.Events.empty() ? 0x01 : 0x39);
    }
    host_set_idle_hook(session_idle);
    KeyEventHook = Config.RecordFile != nullptr ? record_key : nullptr;
    host_set_mouse_input_hook(Config.RecordFile != nullptr ? record_mouse : nullptr);
    static bool exit_registered = false;
    if (!exit_registered) std::atexit(at_exit);
    exit_registered = true;
}

void session_prompt_answered(int32_t key) {
    Recorded.PromptKeys.push_back(static_cast<uint8_t>(key));
    PromptAnswered = true;
}

void session_before_pass(int32_t pass) {
    if (!LoopStarted) {
        LoopStarted = true;
        LoopStart = std::chrono::steady_clock::now();
        LoopEnd = LoopStart;
        LoopPacing = host_pacing_seconds();
    }
    RecordPass = pass;
    if (!RecordingMouse && Config.RecordFile != nullptr) record_mouse_start();
    host_pump();
    if (host_quit_requested() && !WindowCloseSeen) {
        WindowCloseSeen = true; // a closed window ends the loop as Escape does
        feed_key(0x01, true);
    }
    if (scripted()) {
        if (NextEvent >= Config.Input.Events.size() && !EscapeSent) {
            feed_key(0x01, true);
            EscapeSent = true;
        }
        while (NextEvent < Config.Input.Events.size() &&
               Config.Input.Events[NextEvent].Pass <= pass) {
            const ScriptEvent& event = Config.Input.Events[NextEvent];
            if (event.Kind == SCRIPT_SHOT && event.Pass == pass) break; // after the frame
            if (event.Kind != SCRIPT_SHOT) apply_event(event);
            ++NextEvent;
        }
    }
    RecordPass = pass + 1;
    // Mouse steering takes the pointer into the window.
    if (pass == 1 || (MouseSteering != 0) != Captured) {
        Captured = MouseSteering != 0;
        host_set_capture_mouse(Captured);
    }
}

void session_after_frame(int32_t pass) {
    LoopEnd = std::chrono::steady_clock::now();
    if (Config.FrameCrcFile != nullptr) write_frame_crc(pass, 0);
    take_shots(pass, 0);
}

void session_after_picture(int32_t pass, int32_t picture) {
    if (Config.FrameCrcFile != nullptr) write_frame_crc(pass, picture);
    take_shots(pass, picture);
}
