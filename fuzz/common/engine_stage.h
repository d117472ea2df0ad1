// A stage for the engine's readers inside a fuzzer: the platform layer's services over
// memory (files handed in by name, a bounded heap that starts zeroed, no screen), and a
// sys_exit that returns to the harness instead of ending the process.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files the engine may open, looked up by name as DOS would (case-insensitively).
// Files not in the list cannot be opened.
struct StageFile {
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// Clears the files, the world, the console and the heap (bytes usable, zeroed).
void stage_reset(int32_t heap_bytes);
void stage_add_file(const std::string& name, const uint8_t* bytes, size_t size);
// Files handed out in the order they are opened, whatever their names (the first open
// gets the first one). Used when a single input holds a zone and then its files.
void stage_add_anonymous(const uint8_t* bytes, size_t size);

// sys_exit jumps here with code + 1 (so a jump is never 0).
extern std::jmp_buf StageExit;
extern bool StageExitArmed;
extern std::string StageConsole; // what text_print wrote

// Splits an input at every "--FILE--" line: the first part, then the rest in order.
std::vector<std::vector<uint8_t>> stage_split(const uint8_t* data, size_t size);
