// Any bytes as an engine input script: the parser accepts them or refuses them with one
// line "SOURCE:LINE: ..."; what it accepts, written out again as --record writes it,
// reads back to the same script.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!script_parse(text, "in", &script, &error)) {
        if (error.rfind("in:", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    script_sort(&script);
    std::string once = script_format(script);
    Script again;
    if (!script_parse(once, "out", &again, &error)) __builtin_trap();
    script_sort(&again);
    if (script_format(again) != once) __builtin_trap();
    return 0;
}
