#pragma once

//==============================================================================
/** Marks a function whose loops are worth compiling twice: once for the
    baseline instruction set and once for x86-64-v3 (AVX2 and FMA), with the
    right one chosen once when the program loads. Where the toolchain cannot do
    that, the function is simply compiled once for the baseline.
*/
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(GLOOMWICK_NO_VECTOR_CLONES)
#define GLOOMWICK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
#define GLOOMWICK_VECTOR_CLONES
#endif
