// Per-frame advance of the world and of the player.
#pragma once

void animate_world();  // texture frames, effect oscillators, wall and floor heights
void player_control(); // keys and mouse into speeds, movement, view angles and edge rays
