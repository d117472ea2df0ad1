/*
 * Runs the editor on a headless host, feeds it scripted input and checks what it drew by reading
 * single pixels back. SetUp() brings up the host, screen, mouse and an empty script before the
 * editor itself, and script() then supplies the events a test needs. When a wait outruns the
 * script, on_starved() counts it in Starved and feeds input that ends the wait, so a test can
 * finish and look at starved() afterwards. The screen checks stop at the first wrong pixel, and
 * those returning an AssertionResult describe it in the failure text.
 */
#include "fixture.h"

#include "history.h"

#include "input.h"
#include "map_view.h"
#include "model.h"
#include "script.h"
#include "title_menu.h"

#include <png.h>

#include <csetjmp>

#include <cstdio>
#include <cstdlib>

namespace {
int Starved = 0;
// Installed by SetUp() as the script's end action. The count restarts with each script(), so the
// 201st starved wait after that aborts the whole test program instead of letting it hang.
void on_starved() {
    // A wait found no scripted event left: end whatever waits, as Escape and a release.
    if (++Starved > 200) {
        std::fprintf(stderr, "editor test: the code under test keeps waiting for input\n");
        std::abort();
    }
    host_feed_mouse_buttons(0);
    // Scan code 01 in the high byte and ASCII 1B in the low byte: the Escape key.
    host_feed_key(0x011B);
}
} // namespace

void EditorTest::SetUp() {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "zonedit";
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA16);
    gfx_attach(host_pixels());
    host_mouse_set_present(true);
    int buttons = 0;
    ASSERT_TRUE(reset_mouse(&buttons));
    host_feed_mouse_move(600, 470); // away from the map and the panels
    read_pointer();
    set_script_end_action(on_starved);
    std::string error;
    load_script_text("", &error);
    install_script();
    // Globals outlive a test when several run in one process, so what the previous one left is
    // cleared before editor_init().
    Starved = 0;
    ShowGrid = false;
    ShowNames = false;
    QuitRequested = false;
    editor_init();
    history_reset();
    reset_cursor_box();
}

// A test may leave its own idle hook installed; both callbacks are detached before the host
// closes.
void EditorTest::TearDown() {
    host_set_idle_hook(nullptr);
    set_script_end_action(nullptr);
    host_close();
}

// A script that does not parse fails the test with the parser's message and returns before the
// install, leaving the count as it was.
void EditorTest::script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(load_script_text(text, &error)) << error;
    install_script();
    Starved = 0;
}

int EditorTest::starved() {
    return Starved;
}

uint8_t pixel(int x, int y) {
    return gfx_get_pixel(x, y);
}

std::vector<uint8_t> screen_copy() {
    return std::vector<uint8_t>(gfx_pixels(), gfx_pixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
}

bool same_area(const std::vector<uint8_t>& before, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (before[y * SCREEN_WIDTH + x] != pixel(x, y)) return false;
    return true;
}

::testing::AssertionResult text_at(int x, int y, const std::string& text, uint8_t fg, uint8_t bg) {
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t* glyph = host_font_glyph(uint8_t(text[i]));
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) {
                int px = x + 8 * int(i) + c, py = y + r;
                // Bit 7 of a glyph row is its leftmost pixel: a row of 0xC0 wants fg at c = 0 and
                // 1, and bg in the other six columns.
                uint8_t want = (glyph[r] & (0x80 >> c)) ? fg : bg;
                if (pixel(px, py) != want)
                    return ::testing::AssertionFailure()
                           << "'" << text << "' at (" << x << "," << y << "): pixel (" << px << ","
                           << py << ") is " << int(pixel(px, py)) << ", want " << int(want);
            }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult filled(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (pixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << int(pixel(x, y)) << ", want "
                       << int(colour);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult bevel_at(int x1, int y1, int x2, int y2, uint8_t light, uint8_t dark) {
    // The corners (x2, y1) and (x1, y2) belong to the dark edges, drawn last.
    for (int x = x1; x < x2; x++)
        if (pixel(x, y1) != light) return ::testing::AssertionFailure() << "top edge at x " << x;
    for (int y = y1; y < y2; y++)
        if (pixel(x1, y) != light) return ::testing::AssertionFailure() << "left edge at y " << y;
    for (int y = y1; y <= y2; y++)
        if (pixel(x2, y) != dark) return ::testing::AssertionFailure() << "right edge at y " << y;
    for (int x = x1; x <= x2; x++)
        if (pixel(x, y2) != dark) return ::testing::AssertionFailure() << "bottom edge at x " << x;
    return ::testing::AssertionSuccess();
}

// Returns false for a file that cannot be opened, a libpng error or any format but 8-bit palette;
// the outputs are meaningful only on true.
bool read_png(const std::string& file, std::vector<uint8_t>* indices, int* width, int* height,
              std::vector<uint8_t>* palette) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back here with a nonzero value, so this must be set
    // before the first read call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
              png_get_bit_depth(png, info) == 8;
    if (ok) {
        *width = int(png_get_image_width(png, info));
        *height = int(png_get_image_height(png, info));
        indices->assign(size_t(*width) * size_t(*height), 0);
        std::vector<png_bytep> rows(static_cast<size_t>(*height));
        // Each row pointer aims into the one indices buffer, so libpng fills it as width * height
        // bytes without gaps.
        for (int y = 0; y < *height; y++) rows[size_t(y)] = indices->data() + size_t(y) * *width;
        png_read_image(png, rows.data());
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        palette->clear();
        for (int i = 0; i < count; i++) {
            // Dropping the low two bits undoes v*4 + v/16, since v/16 is at most 3: 63 was stored
            // as 255 and comes back as 63, 32 as 130 and comes back as 32.
            palette->push_back(uint8_t(colours[i].red >> 2));
            palette->push_back(uint8_t(colours[i].green >> 2));
            palette->push_back(uint8_t(colours[i].blue >> 2));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}
