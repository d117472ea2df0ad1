// The world's arrays, the player and the palette block.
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

Player ThePlayer = {};
uint8_t* PaletteBlock = nullptr;
