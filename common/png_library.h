// libpng as the programs see it: the library is loaded when the first PNG is read or
// written, not when a program starts, so that a run that touches no PNG never maps it
// (nor zlib behind it). A file that includes this after png.h calls libpng's functions
// by their names, which lead to the loaded addresses.
#pragma once

#include <png.h>

#include <string>

// Every libpng function the programs use; a new one goes here too (the programs do not
// link libpng, so one left out is an undefined reference).
#define KORVANE_PNG_FUNCTIONS(F)                                                                   \
    F(png_create_info_struct)                                                                      \
    F(png_create_read_struct)                                                                      \
    F(png_create_write_struct)                                                                     \
    F(png_destroy_read_struct)                                                                     \
    F(png_destroy_write_struct)                                                                    \
    F(png_error)                                                                                   \
    F(png_get_IHDR)                                                                                \
    F(png_get_PLTE)                                                                                \
    F(png_get_error_ptr)                                                                           \
    F(png_get_io_ptr)                                                                              \
    F(png_get_rowbytes)                                                                            \
    F(png_get_tRNS)                                                                                \
    F(png_init_io)                                                                                 \
    F(png_longjmp)                                                                                 \
    F(png_read_end)                                                                                \
    F(png_read_image)                                                                              \
    F(png_read_info)                                                                               \
    F(png_read_update_info)                                                                        \
    F(png_set_IHDR)                                                                                \
    F(png_set_PLTE)                                                                                \
    F(png_set_expand)                                                                              \
    F(png_set_filler)                                                                              \
    F(png_set_gray_to_rgb)                                                                         \
    F(png_set_interlace_handling)                                                                  \
    F(png_set_longjmp_fn)                                                                          \
    F(png_set_packing)                                                                             \
    F(png_set_read_fn)                                                                             \
    F(png_set_scale_16)                                                                            \
    F(png_set_user_limits)                                                                         \
    F(png_set_write_fn)                                                                            \
    F(png_write_end)                                                                               \
    F(png_write_image)                                                                             \
    F(png_write_info)                                                                              \
    F(png_write_row)

struct PngLibrary {
#define KORVANE_PNG_POINTER(name) decltype(&::name) name;
    KORVANE_PNG_FUNCTIONS(KORVANE_PNG_POINTER)
#undef KORVANE_PNG_POINTER
};

// The functions once loaded; null before.
extern PngLibrary Png;

// Loads the library (once; later calls only say whether it is there). False with the
// reason when it is not installed or lacks a function. Safe to call from several threads.
bool png_library_load(std::string* error);

// From here on, a call of a libpng function goes through its loaded address.
#ifndef KORVANE_PNG_NO_NAMES
#define png_create_info_struct Png.png_create_info_struct
#define png_create_read_struct Png.png_create_read_struct
#define png_create_write_struct Png.png_create_write_struct
#define png_destroy_read_struct Png.png_destroy_read_struct
#define png_destroy_write_struct Png.png_destroy_write_struct
#define png_error Png.png_error
#define png_get_IHDR Png.png_get_IHDR
#define png_get_PLTE Png.png_get_PLTE
#define png_get_error_ptr Png.png_get_error_ptr
#define png_get_io_ptr Png.png_get_io_ptr
#define png_get_rowbytes Png.png_get_rowbytes
#define png_get_tRNS Png.png_get_tRNS
#define png_init_io Png.png_init_io
#define png_longjmp Png.png_longjmp
#define png_read_end Png.png_read_end
#define png_read_image Png.png_read_image
#define png_read_info Png.png_read_info
#define png_read_update_info Png.png_read_update_info
#define png_set_IHDR Png.png_set_IHDR
#define png_set_PLTE Png.png_set_PLTE
#define png_set_expand Png.png_set_expand
#define png_set_filler Png.png_set_filler
#define png_set_gray_to_rgb Png.png_set_gray_to_rgb
#define png_set_interlace_handling Png.png_set_interlace_handling
#define png_set_longjmp_fn Png.png_set_longjmp_fn
#define png_set_packing Png.png_set_packing
#define png_set_read_fn Png.png_set_read_fn
#define png_set_scale_16 Png.png_set_scale_16
#define png_set_user_limits Png.png_set_user_limits
#define png_set_write_fn Png.png_set_write_fn
#define png_write_end Png.png_write_end
#define png_write_image Png.png_write_image
#define png_write_info Png.png_write_info
#define png_write_row Png.png_write_row
#endif
