// Any bytes as an editor input script: the reader accepts or refuses them, never more.
#include "script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!load_script_text(text, &error) && error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
}
