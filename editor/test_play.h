// Test play: F9 runs the engine on the zone as it is in memory.
#pragma once

#include <string>
#include <vector>

// Writes the zone to a temporary copy (never the user's file) and runs korvane on it in
// the current directory, where the zone's textures and palette are, with the player at
// the map position under the pointer (the zone's start when the pointer is off the map)
// on the floor there, facing the heading of the setting test-heading (north unless the
// user chose another). In a window the engine opens its own beside the editor's, with
// --watch, and editing goes on; while that engine is open, F9 writes the copy again
// instead, and the engine shows it. Headless, the engine draws one frame into
// TESTPLAY.PNG and the editor waits for it. When the engine refuses the zone or cannot
// be started, the prompt box says why.
void test_play();
// Whether the engine of the last F9 in the window is still open. When it has ended, its
// copy is removed and a failure is shown in the prompt box (the main loop asks while it
// waits for input).
bool test_play_open();
// The editor ends: an engine still open is ended with it.
void test_play_end();

// The engine's program: korvane beside this program's own file, else on PATH. Empty
// when there is none.
std::string find_engine();
// The command line test play runs (for tests): the engine, then its arguments.
std::vector<std::string> test_play_arguments(const std::string& engine, const std::string& zone,
                                             int x, int y, int heading, bool headless);
