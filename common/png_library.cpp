// Loading libpng when the first PNG is read or written.
#include <dlfcn.h>

#include <mutex>
#include <string>

#define KORVANE_PNG_NO_NAMES
#include "common/png_library.h"

// Filled in one assignment, after every function was found.
PngLibrary Png = {};

namespace {

std::once_flag Once;
bool Loaded = false;
std::string Failure;

// The run-time name of the libpng the programs were built with (its soname), then the
// development link's.
#define KORVANE_PNG_TEXT(n) #n
// The extra level expands n before # turns it into text; with one level the macro's own name would
// end up in the string. With both numbers 16, the first name is "libpng16.so.16".
#define KORVANE_PNG_NUMBER(n) KORVANE_PNG_TEXT(n)
const char* const Names[] = {
    "libpng" KORVANE_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." KORVANE_PNG_NUMBER(
        PNG_LIBPNG_VER_SONUM),
    "libpng" KORVANE_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so"};

void load() {
    void* library = nullptr;
    for (const char* name : Names) {
        library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) break;
    }
    if (library == nullptr) {
        Failure = std::string("libpng is not installed (") + Names[0] + ")";
        return;
    }
    PngLibrary loaded = {};
// Only the first missing function is named in Failure, which also marks the whole load as failed.
#define KORVANE_PNG_RESOLVE(name)                                                                  \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                      \
    if (loaded.name == nullptr && Failure.empty())                                                 \
        Failure = std::string("the installed libpng has no ") + #name;
    KORVANE_PNG_FUNCTIONS(KORVANE_PNG_RESOLVE)
#undef KORVANE_PNG_RESOLVE
    if (!Failure.empty()) {
        // The addresses in loaded die with the library, so Png must stay null here.
        dlclose(library);
        return;
    }
    Png = loaded;
    Loaded = true;
}

} // namespace

// call_once also makes later callers wait for a load in progress, so Loaded and Failure are
// settled when read. A failure is kept, not retried.
bool png_library_load(std::string* error) {
    std::call_once(Once, load);
    if (!Loaded && error != nullptr) *error = Failure;
    return Loaded;
}
