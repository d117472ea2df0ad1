// Helpers of the long-running tests (soak, monkey): run lengths from the environment and
// the process's resident memory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Under AddressSanitizer freed blocks wait in quarantine, so the resident size grows with
// any allocation at all; there the leak checker watches memory instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool RESIDENT_IS_MEANINGFUL = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool RESIDENT_IS_MEANINGFUL = false;
#else
constexpr bool RESIDENT_IS_MEANINGFUL = true;
#endif
#else
constexpr bool RESIDENT_IS_MEANINGFUL = true;
#endif

// A whole number from the environment, or the fallback when it is not set.
inline long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Resident memory of this process in kB (0 when it cannot be read).
inline long resident_kb() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
