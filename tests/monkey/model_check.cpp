/*
 * Recounts the editor model's references from scratch and compares them with the use counts stored
 * in its records. The model's global tables are only read, and the check stops at the first fault,
 * returning it as text. The order matters: the record counts are checked first because the later
 * loops use them as bounds, then floors, walls and objects are walked to tally what they refer to,
 * and only the complete tallies are compared. Name termination comes last.
 */
#include "model_check.h"

#include <cstring>
#include <vector>

#include "model.h"

namespace {

// Builds the message for one field, such as "wall 0 Point2 = 2".
std::string text(const char* what, int index, const char* field, int value) {
    return std::string(what) + " " + std::to_string(index) + " " + field + " = " +
           std::to_string(value);
}

} // namespace

std::string model_check() {
    struct Count {
        const char* Name;
        int Value, Capacity;
    };
    const Count counts[] = {
        {"points", PointCount, POINT_CAPACITY},   {"textures", TextureCount, TABLE_CAPACITY},
        {"floors", FloorCount, TABLE_CAPACITY},   {"walls", WallCount, TABLE_CAPACITY},
        {"effects", EffectCount, TABLE_CAPACITY}, {"objects", ObjectCount, TABLE_CAPACITY}};
    // A count equal to the capacity is a full table and is valid. This has to pass before anything
    // below indexes a table.
    for (const Count& c : counts)
        if (c.Value < 0 || c.Value > c.Capacity)
            return std::string(c.Name) + " count " + std::to_string(c.Value) + " outside 0.." +
                   std::to_string(c.Capacity);

    // Sized by capacity rather than by the current counts; a reference below its count therefore
    // fits.
    std::vector<int> point_uses(POINT_CAPACITY), texture_uses(TABLE_CAPACITY),
        floor_uses(TABLE_CAPACITY), effect_uses(TABLE_CAPACITY);
    // A reference must be none or name a record; it counts as a use of that record.
    auto ref = [](int value, int count, std::vector<int>& uses) {
        // Negative values pass as none and are not tallied. With two points, 1 is counted and 2 is
        // refused.
        if (value >= count) return false;
        if (value >= 0) ++uses[static_cast<size_t>(value)];
        return true;
    };
    for (int i = 0; i < FloorCount; ++i) {
        const Floor& f = Floors[i];
        if (!ref(f.Texture, TextureCount, texture_uses))
            return text("floor", i, "Texture", f.Texture);
        if (!ref(f.Effect, EffectCount, effect_uses)) return text("floor", i, "Effect", f.Effect);
    }
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        // A wall needs both ends, so none, which ref would accept, is refused first.
        if (w.Point1 < 0 || !ref(w.Point1, PointCount, point_uses))
            return text("wall", i, "Point1", w.Point1);
        if (w.Point2 < 0 || !ref(w.Point2, PointCount, point_uses))
            return text("wall", i, "Point2", w.Point2);
        if (!ref(w.Texture, TextureCount, texture_uses))
            return text("wall", i, "Texture", w.Texture);
        if (!ref(w.Effect, EffectCount, effect_uses)) return text("wall", i, "Effect", w.Effect);
        if (!ref(w.TopFloor, FloorCount, floor_uses))
            return text("wall", i, "TopFloor", w.TopFloor);
        if (!ref(w.BotFloor, FloorCount, floor_uses))
            return text("wall", i, "BotFloor", w.BotFloor);
    }
    for (int i = 0; i < ObjectCount; ++i) {
        const Object& o = Objects[i];
        if (o.Point < 0 || !ref(o.Point, PointCount, point_uses))
            return text("object", i, "Point", o.Point);
        if (!ref(o.Texture, TextureCount, texture_uses))
            return text("object", i, "Texture", o.Texture);
    }
    // Two walls that share a corner must give that point Uses = 2. Objects standing on it add to
    // the same tally.
    for (int i = 0; i < PointCount; ++i)
        if (Points[i].Uses != point_uses[static_cast<size_t>(i)])
            return text("point", i, "Uses", Points[i].Uses) + ", references " +
                   std::to_string(point_uses[static_cast<size_t>(i)]);
    // Floors, walls and objects all add to a texture's tally, while effects below are used by
    // floors and walls.
    for (int i = 0; i < TextureCount; ++i)
        if (Textures[i].Uses != texture_uses[static_cast<size_t>(i)])
            return text("texture", i, "Uses", Textures[i].Uses) + ", references " +
                   std::to_string(texture_uses[static_cast<size_t>(i)]);
    for (int i = 0; i < FloorCount; ++i)
        if (Floors[i].Uses != floor_uses[static_cast<size_t>(i)])
            return text("floor", i, "Uses", Floors[i].Uses) + ", references " +
                   std::to_string(floor_uses[static_cast<size_t>(i)]);
    for (int i = 0; i < EffectCount; ++i)
        if (Effects[i].Uses != effect_uses[static_cast<size_t>(i)])
            return text("effect", i, "Uses", Effects[i].Uses) + ", references " +
                   std::to_string(effect_uses[static_cast<size_t>(i)]);
    // Names are zero-terminated within their fields.
    for (int i = 0; i < TextureCount; ++i)
        if (!std::memchr(Textures[i].Name, 0, NAME_SIZE))
            return "texture " + std::to_string(i) + " Name is not terminated";
    // These two names stand outside the tables, so they are checked even when the model has no
    // records.
    if (!std::memchr(PaletteName, 0, NAME_SIZE)) return "PaletteName is not terminated";
    if (!std::memchr(ZoneName, 0, NAME_SIZE)) return "ZoneName is not terminated";
    return "";
}
