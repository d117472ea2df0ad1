// The engine's readers inside a fuzzer (or a replay of its inputs): the engine itself on
// the headless machine, through its own platform layer with a harness's hooks set. The
// files are on the disk in memory (platform.h), the heap is bounded and starts zeroed,
// the console's text is kept here, every wait for a key is answered with Escape, and
// sys_exit jumps back to the target instead of ending the process.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens the machine on the first call. Clears the disk in memory, the world, the keys,
// the console and the heap (heap_bytes usable, zeroed).
void harness_reset(int32_t heap_bytes);

// sys_exit jumps here with code + 1 (so a jump is never 0) while HarnessExitArmed; an
// exit at any other time is the target's fault and aborts.
extern std::jmp_buf HarnessExit;
extern bool HarnessExitArmed;
extern std::string HarnessConsole; // what the console printed since the reset

// Splits an input at every "--FILE--" line: the first part, then the rest in order.
std::vector<std::vector<uint8_t>> harness_split(const uint8_t* data, size_t size);
