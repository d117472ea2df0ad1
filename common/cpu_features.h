// What the processor offers beyond the build's baseline, for the loops that have a faster
// form. Asked of the C library, which learnt it when the program started: the compiler's
// own way (__builtin_cpu_supports) asks the processor again, which costs some 50 us of
// every start on a virtual machine.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
// (The C library's header is C, which clang's C++ does not take; g++ does.)
#if __has_include(<sys/platform/x86.h>) && !(defined(__clang__) && defined(__cplusplus))
#include <sys/platform/x86.h>
#define KORVANE_CPU_HAS(feature, name) CPU_FEATURE_ACTIVE(feature)
#else
#define KORVANE_CPU_HAS(feature, name) __builtin_cpu_supports(name)
#endif

inline bool cpu_has_bmi2() {
    return KORVANE_CPU_HAS(BMI2, "bmi2");
}
inline bool cpu_has_avx2() {
    return KORVANE_CPU_HAS(AVX2, "avx2");
}
#undef KORVANE_CPU_HAS
#endif
