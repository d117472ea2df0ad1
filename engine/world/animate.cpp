// One frame of the world's own motion: texture frames, effect oscillators, and the
// moving heights copied into the walls and floors that use them.
#include "world/control.h"
#include "world/world.h"

namespace {

// Adds first and tests after: the value may pass a bound by up to one step, and the
// step turns round in the frame in which a bound is reached or passed.
void bounce(Fixed* value, Fixed* delta, Fixed min, Fixed max) {
    *value = fixed_add(*value, *delta);
    if (*value >= max || *value <= min) *delta = fixed_sub(0, *delta);
}

// Texture offsets step forward and wrap modulo 256.0.
Fixed wrap_offset(Fixed offset, Fixed delta) {
    return static_cast<Fixed>((static_cast<uint32_t>(offset) + static_cast<uint32_t>(delta)) &
                              0x00FFFFFFu);
}

void animate_texture(Texture* t) {
    t->FramePixels = t->Pixels + fixed_int(t->FramePos) * t->FrameSize;
    Fixed frames = int_to_fixed(t->Header.Frames);
    t->FramePos = fixed_add(t->FramePos, t->FrameStep);
    // Subtracting once is enough while a step is at most a whole cycle; the modulo
    // keeps faster textures inside their frames as well.
    if (t->FramePos >= frames) t->FramePos = frames > 0 ? t->FramePos % frames : 0;
}

void animate_effect(Effect* e) {
    if (e->Flags & EFFECT_TEXMOVE) {
        e->OffsetU = wrap_offset(e->OffsetU, e->DeltaU);
        e->OffsetV = wrap_offset(e->OffsetV, e->DeltaV);
    }
    if (e->Flags & EFFECT_FADING) bounce(&e->FadeValue, &e->FadeDelta, e->FadeMin, e->FadeMax);
    if (e->Flags & EFFECT_HMOVE) bounce(&e->HValue, &e->HDelta, e->HMin, e->HMax);
    if (e->Flags & EFFECT_TOPMOVE) bounce(&e->TopValue, &e->TopDelta, e->TopMin, e->TopMax);
    if (e->Flags & EFFECT_BOTMOVE) bounce(&e->BotValue, &e->BotDelta, e->BotMin, e->BotMax);
}

} // namespace

void animate_world() {
    for (int32_t i = 0; i < TextureCount; ++i) animate_texture(&Textures[i]);
    for (int32_t i = 0; i < EffectCount; ++i) animate_effect(&Effects[i]);
    for (int32_t i = 0; i < WallCount; ++i) {
        Wall& w = Walls[i];
        if (w.Effect == nullptr) continue;
        if (w.Effect->Flags & EFFECT_BOTMOVE) w.Bot = w.Effect->BotValue;
        if (w.Effect->Flags & EFFECT_TOPMOVE) w.Top = w.Effect->TopValue;
    }
    for (int32_t i = 0; i < FloorCount; ++i) {
        Floor& f = Floors[i];
        if (f.Effect != nullptr && (f.Effect->Flags & EFFECT_HMOVE)) f.Height = f.Effect->HValue;
    }
}
