// The zone's texture list: each texture names a texture file, of which the editor reads
// only the 64-byte header, to show its sizes, frame count and rate in the Texs panel.
#include "textures.h"

#include <cstdio>
#include <cstring>

#include "gfx/gfx.h"
#include "layout.h"
#include "panels.h"
#include "platform.h"
#include "widgets.h"

void clear_texture(Texture* texture) {
    set_name(texture->Name, "NONAME.TEX");
    texture->Uses = 0;
    texture->Found = 0;
    std::memset(texture->FileHeader, 0, TEXTURE_HEADER_SIZE);
    std::memset(texture->FileHeader, ' ', 4);
}

void read_texture_header(Texture* texture) {
    char name[NAME_SIZE];
    std::memcpy(name, texture->Name, NAME_SIZE);
    name[NAME_SIZE - 1] = 0;
    std::FILE* file = name[0] ? std::fopen(platform_find_file(name).c_str(), "rb") : nullptr;
    // What cannot be read at all (a directory, say) was never a file that could be opened.
    uint8_t bytes[TEXTURE_HEADER_SIZE];
    size_t length = 0;
    if (file) {
        length = std::fread(bytes, 1, TEXTURE_HEADER_SIZE, file);
        if (length == 0 && std::ferror(file)) {
            std::fclose(file);
            file = nullptr;
        }
    }
    if (!file) {
        texture->Found = 0;
        std::memcpy(texture->FileHeader, "     ", 6);        // five spaces and the terminator
        texture->FileHeader[4] = texture->FileHeader[5] = 0; // Width
        texture->FileHeader[6] = texture->FileHeader[7] = 0; // Height
        return;
    }
    // A shorter file fills only its length; the bytes after it keep what they held.
    std::memcpy(texture->FileHeader, bytes, length);
    texture->Found = 1;
    std::fclose(file);
}

// Where the name field stands; drawing and editing both use it.
constexpr int NAME_X = 510, NAME_Y = panel_row_y(0);

static int16_t header_word(const uint8_t* header, int offset) {
    return int16_t(uint16_t(header[offset] | header[offset + 1] << 8));
}

void draw_texs_panel() {
    if (Current < 0 || Current >= TextureCount) return;
    const Texture& t = Textures[Current];
    char text[40];

    draw_bevel(425, 110, 620, 410, STYLE_RAISED);
    std::snprintf(text, sizeof text, " Texture %02d/%02d ", Current, TextureCount - 1);
    draw_label(460, PANEL_TITLE_Y, text, STYLE_RAISED);

    draw_label(PANEL_LABEL_X, NAME_Y, "File", STYLE_FLAT);
    gfx_bar(NAME_X, NAME_Y, 610, NAME_Y + 15, LIGHT_GREY);
    char name[NAME_SIZE];
    std::memcpy(name, t.Name, NAME_SIZE);
    name[NAME_SIZE - 1] = 0;
    draw_label(NAME_X, NAME_Y, name, STYLE_SUNKEN);

    draw_label(460, 165, t.Found == 1 ? "  Texture info  " : " File not found ", STYLE_RAISED);

    // The signature text runs up to the first zero byte (at most the whole header).
    char header[TEXTURE_HEADER_SIZE + 1];
    std::memcpy(header, t.FileHeader, TEXTURE_HEADER_SIZE);
    header[TEXTURE_HEADER_SIZE] = 0;
    draw_label(440, 185, "Header", STYLE_FLAT);
    draw_label(566, 185, header, STYLE_FLAT);

    static const char* const labels[6] = {"Width", "Height", "Width2", "Height2", "Frames", "FPS"};
    const int16_t values[6] = {header_word(t.FileHeader, 4),
                               header_word(t.FileHeader, 6),
                               t.FileHeader[8],
                               t.FileHeader[9],
                               t.FileHeader[10],
                               t.FileHeader[11]};
    for (int i = 0; i < 6; ++i) {
        draw_label(440, 200 + 15 * i, labels[i], STYLE_FLAT);
        draw_number(550, 200 + 15 * i, values[i], 5, STYLE_FLAT);
    }
}

void texs_panel_click() {
    if (Current < 0 || Current >= TextureCount) return;
    Texture& t = Textures[Current];
    t.Name[NAME_SIZE - 1] = 0;
    edit_text(NAME_X, NAME_Y, t.Name, FILE_NAME_LENGTH);
    // What is left of a longer name after the terminator goes, so files stay tidy.
    const size_t length = std::strlen(t.Name);
    std::memset(t.Name + length, 0, NAME_SIZE - length);
    draw_label(NAME_X, NAME_Y, t.Name, STYLE_SUNKEN);
    read_texture_header(&t);
    draw_panel();
}
