// Placeholder for the world (zone loading, animation, player control) until the world
// module replaces it: the arrays stay empty and the player stands still. Delete this
// file when the world lands.
#include "engine.h"
#include "platform/platform.h"
#include "world/control.h"
#include "world/world.h"

Texture* Textures = nullptr;
int16_t TextureCount = 0;
Point* Points = nullptr;
int16_t PointCount = 0;
Effect* Effects = nullptr;
int16_t EffectCount = 0;
Floor* Floors = nullptr;
int16_t FloorCount = 0;
Wall* Walls = nullptr;
int16_t WallCount = 0;
Object* Objects = nullptr;
int16_t ObjectCount = 0;

Player ThePlayer;
uint8_t* PaletteBlock = nullptr;

// Placeholder, replaced by the world's zone loader: checks that the zone opens and
// loads nothing.
int16_t read_zone_file(const char* name) {
    int32_t handle = file_open(name, 0);
    if (handle <= 0) {
        text_print("Cannot open zone file!\n");
        sys_exit(1);
    }
    file_close(handle);
    return 0;
}

// Placeholder, replaced by the world's texture loader.
int16_t load_texture(Texture*, const char*) {
    return 0;
}

// Placeholder, replaced by the world's palette loader.
int16_t load_palette(const char*) {
    return 0;
}

// Placeholder, replaced by the world's animation: nothing moves.
void animate_world() {}

// Placeholder, replaced by the world's player control: only Escape acts. Start-up
// wrote FFh into its entry; any press or release seen by the handler changes it.
void player_control() {
    if (KeyState[1] != 0xFF) QuitFlag = 1;
}
