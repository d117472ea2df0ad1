// Loading the sine and cosine table, 720 Fixed values, from its file.
#include <bit>

#include "core/fixed_math.h"
#include "platform/platform.h"

static_assert(std::endian::native == std::endian::little, "MATH.TBL is read as stored");

int16_t load_math_table(const char* name) {
    SinCos = static_cast<Fixed*>(heap_alloc(720 * 4));
    if (SinCos == nullptr) {
        text_print("Cannot allocate memory for SinCos!\n");
        sys_exit(1);
    }
    int32_t handle = file_open(name, 0);
    if (static_cast<int16_t>(handle) <= 0) {
        text_print("Cannot open MATH file\n");
        sys_exit(1);
    }
    // The file holds little-endian values, as this machine does; a short file leaves
    // the rest of the table as the heap held it.
    file_read(handle, SinCos, 720 * 4);
    file_close(handle);
    return 0;
}
