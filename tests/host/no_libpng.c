// Preloaded by a test to play a system without libpng: dlopen of any libpng fails, as it
// does where the library is not installed; every other library loads as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void* dlopen(const char* file, int mode) {
    static void* (*next)(const char*, int) = NULL;
    if (file != NULL && strncmp(file, "libpng", 6) == 0) return NULL;
    if (next == NULL) next = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    return next(file, mode);
}
