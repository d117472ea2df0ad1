// Texture files (64-byte header, then every frame's pixels column by column) and the
// palette file (palette, then 16 shade tables).
#include <cstring>

#include "platform/platform.h"
#include "world/world.h"
#include "world/zone_reader.h"

int16_t load_texture(Texture* texture, const char* name) {
    int32_t handle = open_zone_data(name);
    if (handle <= 0) {
        zone_fail("\nCannot open TEX file\n", name);
        return 1;
    }
    // A file shorter than a header leaves the rest of it zero, which is refused below.
    std::memset(&texture->Header, 0, sizeof texture->Header);
    file_read(handle, &texture->Header, sizeof texture->Header);
    const TextureHeader& header = texture->Header;
    if (std::memcmp(header.Header, "TX3", 4) != 0 || header.Width <= 0 || header.Height <= 0) {
        file_close(handle);
        zone_fail(name, " is not a TEX file!\n");
        return 1;
    }
    // A list of no frames still holds the one the header describes.
    if (texture->Header.Frames == 0) texture->Header.Frames = 1;

    texture->FrameSize = header.Width * header.Height;
    int64_t bytes = static_cast<int64_t>(texture->FrameSize) * header.Frames;
    texture->Pixels = bytes <= INT32_MAX
                          ? static_cast<uint8_t*>(heap_alloc(static_cast<int32_t>(bytes)))
                          : nullptr;
    if (texture->Pixels == nullptr) {
        file_close(handle);
        zone_fail("Cannot allocate memory!\n");
        return 1;
    }
    // A short file leaves the rest of the pixels as the heap held them.
    int32_t got = file_read(handle, texture->Pixels, static_cast<int32_t>(bytes));
    file_close(handle);
    if (ZoneRefuses && got < bytes) {
        zone_fail(name, " is shorter than its header says!\n");
        return 1;
    }
    texture->FramePixels = texture->Pixels;
    texture->FramePos = 0;
    texture->FrameStep = fixed_div(int_to_fixed(header.FPS), int_to_fixed(12));
    return 0;
}

int16_t load_palette(const char* name) {
    PaletteBlock = static_cast<uint8_t*>(heap_alloc(PALETTE_BLOCK_BYTES));
    if (PaletteBlock == nullptr) {
        zone_fail("Cannot allocate memory!\n");
        return 1;
    }
    int32_t handle = open_zone_data(name);
    if (handle <= 0) {
        zone_fail("Cannot open PAL file!\n");
        return 1;
    }
    int32_t got = file_read(handle, PaletteBlock, PALETTE_BLOCK_BYTES);
    file_close(handle);
    if (ZoneRefuses && got < PALETTE_BLOCK_BYTES) {
        zone_fail(name, " is shorter than a palette!\n");
        return 1;
    }
    return 0;
}
