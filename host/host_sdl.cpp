// Loading SDL when the first window opens.
#include <dlfcn.h>

#include <SDL.h>

#include <string>

// The pointers' declarations without the call-by-name macros of host_sdl.h.
#define HOST_SDL_NO_NAMES
#include "host_sdl.h"

// Opens SDL at run time and publishes its functions in Sdl, which is all null until then.
// host_sdl_load sets Sdl and Library together, and only when no function is missing, so a failed
// load can be tried again.
HostSdl Sdl = {};

namespace {

void* Library = nullptr;

// The run-time name of SDL 2 (its soname), then the development link's.
const char* const Names[] = {"libSDL2-2.0.so.0", "libSDL2.so"};

} // namespace

bool host_sdl_loaded() {
    return Library != nullptr;
}

bool host_sdl_load(std::string* error) {
    if (Library != nullptr) return true;
    void* library = nullptr;
    for (const char* name : Names) {
        library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) break;
    }
    if (library == nullptr) {
        *error = std::string("SDL 2 is not installed (") + Names[0] + ")";
        return false;
    }
    // Filled apart from Sdl, so a library that lacks a function never leaves it half set.
    HostSdl loaded = {};
    bool complete = true;
#define HOST_SDL_RESOLVE(name)                                                                     \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                      \
    if (loaded.name == nullptr && complete) {                                                      \
        complete = false;                                                                          \
        *error = std::string("the installed SDL 2 has no ") + #name;                               \
    }
    // One lookup for each listed name; only the first missing one is reported.
    HOST_SDL_FUNCTIONS(HOST_SDL_RESOLVE)
#undef HOST_SDL_RESOLVE
    if (!complete) {
        // The addresses gathered so far die with the library.
        dlclose(library);
        return false;
    }
    Sdl = loaded;
    Library = library;
    return true;
}
