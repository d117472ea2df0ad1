// Test play: F9 runs the engine on the zone as it is in memory.
#pragma once

#include <string>
#include <vector>

constexpr int TEST_HEADING = 90; // facing north unless the user chose another heading

// Writes the zone to a temporary copy (never the user's file) and runs korvane on it in
// the current directory, where the zone's textures and palette are, with the player at
// the map position under the pointer (the zone's start when the pointer is off the map)
// on the floor there. In a window the engine opens its own and the editor waits for it
// to end, drawing nothing; headless, the engine draws one frame into TESTPLAY.PNG. When
// the engine refuses the zone or cannot be started, the prompt box says why.
void test_play();

// The engine's program: korvane beside this program's own file, else on PATH. Empty
// when there is none.
std::string find_engine();
// The command line test play runs (for tests): the engine, then its arguments.
std::vector<std::string> test_play_arguments(const std::string& engine, const std::string& zone,
                                             int x, int y, int heading, bool headless);
